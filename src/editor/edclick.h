// The mouse commands of the screen outside the button panel.
#pragma once

void edzoombox(int k, int x, int y);  // zoom in (left) or out (right alone)
// The zoom box pressed with buttons k, in the editor and the clipboard
// modes alike: drawn sunken, the zoom step, a flush and the release wait.
void zoompress(int k);
void edpalpick(int k, int x, int y);     // pick the colours from the palette
void edpixel(int k, int x, int y);       // draw, fill or pick in the zoomed view
void edhthumb(int k, int x, int y);      // drag the horizontal scroll thumb
void edvthumb(int k, int x, int y);      // drag the vertical scroll thumb
void edprevchoice(int k, int x, int y);  // choose the script the preview plays

// Regions of the screen outside the panel (strict where a box's border
// does not count).
bool onzoombox(int x, int y);
bool onview(int x, int y);
bool onhthumb(int x, int y);
bool onvthumb(int x, int y);
