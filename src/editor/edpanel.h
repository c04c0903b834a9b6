// The button panel at the top left of the editor screen: one table gives
// every button's box, hit area, label and style, for the drawing, the
// clicks and the redraws of single buttons.
#pragma once

// The buttons in drawing order.
enum panelbutton {
    pbclose,
    pbabout,
    pbnew,
    pbmode,
    pbload,
    pbsave,
    pbqsv,
    pbname,
    pbstats,
    pbundo,
    pbframe,
    pbshape,
    pbpaste,
    pbmask,
    pbcounter,
    pbprev,
    pbnext,
    pbscripts,
    pbreadout,
    pbcount
};

struct panelrect {
    int x1, y1, x2, y2;  // inclusive
};

// The box a button is drawn in.
const panelrect& panelbox(panelbutton b);

// Its label as it stands now: fixed text, the draw mode, the file name or
// "edframe/cframes".
const char* panellabel(panelbutton b);

// Whether the name box shows other than it should now (NOTICES).
bool panelnamestale();

// The region of the screen that belongs to the panel's clicks.
bool onpanel(int x, int y);

// The button whose hit area holds (x, y); pbcount for none. The file name
// and the read-out take no clicks, "Paste" and "Mask" none while the
// clipboard is empty.
panelbutton panelhit(int x, int y);

// Every button in its style: raised, sunken (the display-only boxes) or,
// for "Paste" and "Mask" while the clipboard is empty, disabled.
void drawpanel();

// One button raised or sunken with text in place of its label (its own
// label when text is null). Neither flushes.
void panelraised(panelbutton b, const char* text = nullptr);
void panelsunken(panelbutton b, const char* text = nullptr);
