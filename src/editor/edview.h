// The editor's view state and the routines that lay out and draw the screen.
#pragma once
#include <cstdint>

extern int edframe;                                 // frame shown in the zoomed view
extern char edmode;                                 // 0 the preview is left of the view, 1 no preview (too large)
extern uint8_t zoom;                                // a frame pixel is 2^zoom screen pixels square, 0..3
extern char zoomcfg;                                // k2chr.cfg fixed the zoom: no automatic choice
extern char gridon;                                 // grid lines (at zoom 1 and more)
extern char scrollxon, scrollyon;                   // the view scrolls across, down
extern int scroffx, scroffy;                        // first frame column and row shown
extern int ecleft, ecxmax, ecymax;                  // screen column of the view's left edge; the column and row past it
extern int scrxmax, scrymax;                        // largest scroffx, scroffy
extern int scrbx1, scrbx2, scrby1, scrby2;          // the scroll thumbs' ends as last drawn
extern uint8_t ecoll, ecolr;                        // the left and the right button's colour
extern char drawmode;                               // 0 clicks draw, 1 they fill
extern char invon;                                  // colours 0 and 255 shown swapped
extern int8_t clipstats;                            // the clipboard: 0 empty, 1 a frame, 2 a rectangle
extern int clipwidth, clipheight;                   // the rectangle's size
extern int anion, anistr, aniprt, anifrm, anitime;  // the preview: playing, its script, next op,
                                                    // frame shown (cframes: none), wait left

// Extras that k2chr.cfg turns on (all off without their keys).
extern char onioncfg;         // ONION = ON: key n shows and hides the onion skin
extern char onionon;          // the onion skin is shown (while onioncfg is set)
extern char lineson;          // LINES = ON: a stroke joins its positions with lines
extern char frameopson;       // FRAMEOPS = ON: Del, c, "," and "." delete, duplicate and move frames
extern char shapeson;         // SHAPES = ON: key e steps the draw tool
extern char drawtool;         // the draw tool in Draw mode (edtool), Draw without SHAPES
extern char paleditcfg;       // PALEDIT = ON: key q edits the left colour, F9 writes the palette
extern char edpalfile[1024];  // the palette file k2chr.cfg named last; empty for none
extern char hotspoton;        // HOTSPOT = ON: the view outlines the hotspot, key w sets it

// The draw tools of SHAPES, in the order key e steps them.
enum edtool { tooldraw, toolline, toolrect, toolbox, tooloval, toolcount };

// Layout (compute only).
void viewreset();      // edframe 0, edmode, ecleft, automatic zoom, then viewfit
void viewfit();        // scrolling and extents for the current zoom
void zoomstep(int k);  // zoom in for bit 0 of k, else out for bit 1, within 0..3; then viewfit
void previewreset();   // preview starts again on script 0
// Whether script s holds a frame op before its end mark; the preview does
// not play one that does not.
bool scripthasframe(int s);
// The preview's wait: while anitime runs, counts it down by the clock
// ticks since anictime (then the clock now) and says true; false when no
// wait runs and the next op is due.
bool anicountdown(int& anictime);

// The frame column and row shown at screen column x and row y of the view.
int viewpx(int x);
int viewpy(int y);

// Drawing.
void eddrwscr();
void drawed();
void drawzoombox(bool pressed);  // the zoom digit, raised or pressed (sunken)
void drawpal();
void drawani();

// The position read-out: the empty box, then the frame pixel under (mx, my)
// when that is in the view. Its two parts: the empty box alone, and the
// pixel written over what the box holds. None of them flushes.
void drawreadout(int mx, int my);
void readoutclear();
void readouttext(int mx, int my);

// The cell of frame pixel (px, py), when the view shows it, in colour, with
// what the view draws over its cells (onion skin, grid, hotspot outline).
// Does not flush.
void drawcell(int px, int py, uint8_t colour);

// The hotspot outline of HOTSPOT = ON: dotted in the highlight colour
// along the outer edges of the hotspot's cells, on the screen only.
bool hotspotshown();
// The outline's part in the cell of frame pixel (px, py) at screen (sx, sy).
void hotspotcell(int sx, int sy, int cell, int px, int py);

// The onion skin: where the current frame has colour 0, the previous
// frame's pixel as a mark that cannot pass for the frame's own (a centred
// dot in a cell of 2 or more pixels, every other pixel at zoom 0).
bool onionshown();
// The mark of frame pixel (px, py) in its cell at screen (sx, sy), if any.
void onioncell(int sx, int sy, int cell, int px, int py);
