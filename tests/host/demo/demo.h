// A small program on the emulated PC: sets a video mode, draws with the
// primitives and the palette, and echoes keys and clicks as pixels.
//
//  - row 0: the n-th console code read is pixel (n, 0) in colour code
//    (an extended key gives 0, then its scan code);
//  - row 1: pixel (0, 1) is the shift-flag byte, (1, 1) and (2, 1) the low
//    and high byte of the clock in units of 11931 ticks;
//  - a button press at (x, y) is pixel (x, y) in colour 16 + buttons;
//  - a filled box from (sw/4, sh/4) to (sw/2, sh/2) in colour 3, the bottom
//    row in colour 2 and the right column from row 2 down in colour 4;
//  - palette entry i is (i & 63, (i >> 2) & 63, 63 - (i & 63)).
// Esc (or F10, what closing the window sends) ends it with status 0.
#pragma once

int demo_main(int argc, char** argv);

// The demo's palette entry i (6-bit DAC values).
inline void demo_colour(int i, int& r, int& g, int& b) {
    r = i & 63;
    g = (i >> 2) & 63;
    b = 63 - (i & 63);
}
