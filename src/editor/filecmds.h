// Loading and saving from the editor (keys and panel buttons alike).
#pragma once

void edload();       // F4, "Load": the selector, then loadchr
void edsave();       // F6, "Save": the selector, then savechr in the chosen format
bool edquicksave();  // F5, "QSv": the name shown (cfront) in K2; false after its failure box
// F9 of PALEDIT: the editor palette to the PALETTE file, or to k2chr.pal
// with a box that says how to use it.
void edsavepalette();

// A new frame size: the work block again, the clipboard emptied. Ends the
// program when there is no memory for it.
void edworkblock();
