// The editor's view state and the routines that lay out and draw the screen.
#pragma once
#include <cstdint>

extern int edframe;
extern char edmode;
extern uint8_t zoom;
extern char zoomcfg;
extern char gridon;
extern char scrollxon, scrollyon;
extern int scroffx, scroffy;
extern int ecleft, ecxmax, ecymax;
extern int scrxmax, scrymax;
extern int scrbx1, scrbx2, scrby1, scrby2;
extern uint8_t ecoll, ecolr;
extern char drawmode;
extern char invon;
extern int8_t clipstats;
extern int clipwidth, clipheight;
extern int anion, anistr, aniprt, anifrm, anitime;

// Extras that k2chr.cfg turns on (all off without their keys).
extern char onioncfg;  // ONION = ON: key n shows and hides the onion skin
extern char onionon;   // the onion skin is shown (while onioncfg is set)
extern char lineson;   // LINES = ON: a stroke joins its positions with lines

// Layout (compute only).
void viewreset();     // edframe 0, edmode, ecleft, automatic zoom, then viewfit
void viewfit();       // scrolling and extents for the current zoom
void previewreset();  // preview starts again on script 0

// Drawing.
void eddrwscr();
void drawed();
void drawpal();
void drawani();
void drawreadout(int mx, int my);  // position read-out for the pointer at (mx, my)

// The onion skin: where the current frame has colour 0, the previous
// frame's pixel as a mark that cannot pass for the frame's own (a centred
// dot in a cell of 2 or more pixels, every other pixel at zoom 0).
bool onionshown();
// The mark of frame pixel (px, py) in its cell at screen (sx, sy), if any.
void onioncell(int sx, int sy, int cell, int px, int py);
