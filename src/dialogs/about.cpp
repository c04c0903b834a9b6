// The About box and the hidden picture behind it.
#include "app/clock/ctimer.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/font.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/edview.h"

namespace {

// Shows the About box, waits for input and redraws the editor. A click on one of two spots with
// bit 0x04 of shiftstats set leads to a Y/N question, and yes runs secret, which scrolls a picture
// up both sides of the screen under its own palette and then sets the old one again.
void secret();

struct aboutline {
    const char* text;
    int y;  // text row; the shadow is one lower
};

const aboutline kAbout[] = {
    {"About", 2}, {"K2 CHR Graphic Editor", 13}, {"v1.5", 21}, {"by the k2chr team", 29}, {"05/22/00", 37},
};

// Either the bottom left corner of the screen (x up to 9, and y from 196 when sh is 200) or the
// single pixel at the box's bottom left corner.
bool triggerclick(int tx, int ty) {
    return (mousex <= 9 && mousey > int(sh) - 5) || (mousex == tx && mousey == ty + 50);
}

// Draw rows 20 .. k-1 of the picture risen to the bottom edge.
void risen(int k) {
    // Row k-1 always lands on the last line: with sh 200 and k 21, row 20 is drawn at y 199. The
    // left copy is mirrored, column 0 at x 125 and column 124 at x 1.
    for (int j = 20; j < k; ++j) {
        int y = int(sh) - k + j;
        const uint8_t* row = secretp + j * kSecretW;
        for (int i = 0; i < kSecretW; ++i) {
            plot(int(sw) - 126 + i, y, row[i]);
            plot(125 - i, y, row[i]);
        }
    }
}

}  // namespace

void gpabout() {
    int tx = int(sw / 2) - 71, ty = int(sh / 2) - 25, txc = tx + 70;
    guisysgrey();
    guidrawb(tx, ty, tx + 140, ty + 50, "");
    for (const aboutline& l : kAbout) gpasbfc(txc + 1, ty + l.y + 1, l.text, gcols[gcol::DTEX]);
    for (const aboutline& l : kAbout) gpasbfc(txc, ty + l.y, l.text, gcols[gcol::TEXT]);

    dlgwait();
    if (mousek != 0) {
        // Taken before cehold, while mousex and mousey still belong to the click.
        bool trigger = triggerclick(tx, ty);
        cehold();
        if (trigger && (shiftstats() & 0x04)) {
            guisysgrey();
            guidrawb(10, 10, int(sw) - 11, 20, "Initiate the secret large breasted stuff? Y/N");
            vesabuffer();
            int k = waitkey();
            if (k == 'y' || k == 'Y') {
                secret();
                cls();
            }
        }
    }
    if (kbhit()) waitkey();
    eddrwscr();
}

namespace {

void secret() {
    uint8_t saved[768];
    cls();
    getpal(saved);
    setpal(secpal);
    blitfont(int(sw / 2) - 138, 1, "Hey hey all you mammophiles, the moment you've", 1);
    blitfont(int(sw / 2) - 99, 10, "all been waiting for has arrived!", 1);
    vesabuffer();

    int last = ctimer();
    for (int k = 20; k <= 199; ++k) {
        risen(k);
        vesabuffer();
        while (ctimer() - last <= 9) ctimerhint(last + 10);
        // The clock restarts after each step, so a slow draw delays the scroll instead of making
        // it skip rows.
        last = ctimer();
        if (kbhit()) break;
    }
    if (kbhit()) waitkey();
    blitfont(int(sw / 2) - 24, 130, "Breasts!", 1);
    blitfont(int(sw / 2) - 111, int(sh) - 11, "Show's over. Press a key to finish...", 1);
    vesabuffer();
    waitkey();
    cls();
    setpal(saved);
}

}  // namespace
