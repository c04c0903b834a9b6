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
