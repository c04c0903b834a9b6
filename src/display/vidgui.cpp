// Bevelled boxes (raised, sunken, disabled), the dimming stipple and the
// shadowed and centred text helpers. Colours are read from gcols at the
// moment of drawing.
#include "display/vidgui.h"

#include <cstring>

#include "display/font.h"
#include "display/video.h"
#include "display/waits.h"

using namespace gcol;

// The edges overlap at the corners, so the four corner pixels are set after them.
void guidrawb(int x1, int y1, int x2, int y2, const char* text) {
    box(x1, y1, x2, y2, gcols[FACE]);
    hline(x1, y1, x2, gcols[LIGH]);
    hline(x1, y2, x2, gcols[SHAD]);
    vline(x1, y1, y2, gcols[LIGH]);
    vline(x2, y1, y2, gcols[SHAD]);
    plot(x1, y1, gcols[FEAL]);
    plot(x2, y2, gcols[FEAS]);
    plot(x1, y2, gcols[FACE]);
    plot(x2, y1, gcols[FACE]);
    // The shadow, one pixel right and down, is drawn first so that the label covers it.
    blitfont(x1 + 3, y1 + 3, text, gcols[DTEX]);
    blitfont(x1 + 2, y1 + 2, text, gcols[TEXT]);
}

// The sunken face and edges shared by the sunken and the disabled box.
static void sunkenface(int x1, int y1, int x2, int y2) {
    box(x1, y1, x2, y2, gcols[DISB]);
    hline(x1, y1, x2, gcols[SHAD]);
    hline(x1, y2, x2, gcols[LIGH]);
    vline(x1, y1, y2, gcols[SHAD]);
    vline(x2, y1, y2, gcols[LIGH]);
    plot(x1, y1, gcols[FEAS]);
    plot(x2, y2, gcols[FEAL]);
    plot(x1, y2, gcols[FACE]);
    plot(x2, y1, gcols[FACE]);
}

// The label sits at +3, not guidrawb's +2, so a button redrawn sunken seems to shift by one pixel.
void guidrawbc(int x1, int y1, int x2, int y2, const char* text) {
    sunkenface(x1, y1, x2, y2);
    blitfont(x1 + 3, y1 + 3, text, gcols[TEXT]);
}

void guidrawbd(int x1, int y1, int x2, int y2, const char* text) {
    sunkenface(x1, y1, x2, y2);
    blitfont(x1 + 2, y1 + 2, text, gcols[DTEX]);
}

void guisysgrey() {
    const int c = gcols[DTEX];
    // Starting at y & 1 gives a checkerboard: row 0 sets x = 0, 2, 4, row 1 sets 1, 3, 5; the
    // pixels between keep their picture.
    for (int y = 0; y < int(sh); ++y)
        for (int x = y & 1; x < int(sw); x += 2) plot(x, y, c);
}

void gpasbfc(int x, int y, const char* strng, int col) {
    const int len = strng ? int(std::strlen(strng)) : 0;
    // Counts 6 pixels a character: 5 letters start 15 pixels left of x.
    blitfont(x - (len * 6) / 2, y, strng, col);
    vesabuffer();
}

void bfons(int x, int y, const char* c) {
    blitfont(x + 1, y + 1, c, gcols[DTEX]);
    blitfont(x, y, c, gcols[TEXT]);
}

void guimessage(const char* line1, const char* line2) {
    guidrawb(10, 10, int(sw) - 11, 20, line1);
    if (line2) guidrawb(10, 22, int(sw) - 11, 32, line2);
    // Presented before the key wait, or mode 3 would leave the boxes in the back buffer, unseen.
    vesabuffer();
    waitkey();
}
