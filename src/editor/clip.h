// The clipboard: copy a frame or a rectangle, paste plain or masked.
#pragma once

// Key versions (f, o, p, m, M). mask: -1 for a plain paste, else the
// transparent colour.
void clipframekey();
void clipshapekey();
void clippastekey(int mask);

// Button versions ("Frame", "Shape", "Paste", "Mask"), called once the
// button is drawn sunken and the screen flushed.
void clipframebutton();
void clipshapebutton();
void clippastebutton(int mask);

// Two corners picked on the view as "Shape" picks them, ordered; Esc or a
// click away from the view, the zoom box and the thumbs cancels (false) and
// other keys are passed over. Leaves the screen to the caller.
bool clippickrect(int& x1, int& y1, int& x2, int& y2);
