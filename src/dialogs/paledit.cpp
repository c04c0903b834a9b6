// "Colour N" (PALEDIT = ON): the left colour's red, green and blue edited
// in place, shown at once; Cancel or Esc puts the colour back.
#include <cstdio>
#include <cstring>

#include "chr/chr.h"
#include "dialogs/dlgfield.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/edview.h"

namespace {

// Edits the three components of colour ecoll directly in edpal. gppaledit copies them before the
// dialog opens, so Cancel or Esc puts that copy back, while Okay or Enter just returns because the
// edits are already in place. showcolour passes each change to the display, and the swatch,
// painted with that colour number, follows without being redrawn.
constexpr int kW = 120, kH = 66;  // the dialog's size

// The index is also the byte's offset within a palette entry, so the order must stay red, green,
// blue.
const dlgfield kRGB[3] = {
    {30, 14, 70, 24, 4, 0, 63},
    {30, 26, 70, 36, 4, 0, 63},
    {30, 38, 70, 48, 4, 0, 63},
};
const char* const kRGBLabels[3] = {"R", "G", "B"};

struct dlgbutton {
    int x1, y1, x2, y2;
    const char* label;
};
const dlgbutton kOkay = {8, 52, 48, 62, "Okay"};
const dlgbutton kCancel = {72, 52, 112, 62, "Cancel"};

// Colour c as the hardware shows it: edpal's, but for black and white
// swapped by key s.
void showcolour(int c) {
    // While invon is set, the display's entries 0 and 255 do not come from edpal, so they are left
    // alone; edpal itself still takes the edit.
    if (invon && (c == 0 || c == 255)) return;
    const uint8_t* e = edpal + size_t(c) * 3;
    setcol(c, e[0], e[1], e[2]);
}

void drawdialog(int tx, int ty, int c) {
    char title[16];
    std::snprintf(title, sizeof title, "Colour %d", c);
    guisysgrey();
    guidrawb(tx, ty, tx + kW, ty + kH, title);
    for (int i = 0; i < 3; i++) {
        bfons(tx + 20, ty + kRGB[i].y1 + 2, kRGBLabels[i]);
        dlgshownum(tx, ty, kRGB[i], edpal[c * 3 + i]);
    }
    // The swatch: a sunken frame around the colour itself.
    guidrawbc(tx + 80, ty + 14, tx + 112, ty + 48, "");
    box(tx + 81, ty + 15, tx + 111, ty + 47, uint8_t(c));
    guidrawb(tx + kOkay.x1, ty + kOkay.y1, tx + kOkay.x2, ty + kOkay.y2, kOkay.label);
    guidrawb(tx + kCancel.x1, ty + kCancel.y1, tx + kCancel.x2, ty + kCancel.y2, kCancel.label);
}

// The border does not count: Okay, drawn from 8 to 48, takes 9 to 47.
bool inside(int x1, int y1, int x2, int y2, int mx, int my) { return x1 < mx && mx < x2 && y1 < my && my < y2; }

bool pressed(int tx, int ty, const dlgbutton& b) {
    // A miss returns without cehold, so the caller can try the next button with the same click.
    if (!inside(b.x1, b.y1, b.x2, b.y2, mousex - tx, mousey - ty)) return false;
    guidrawbc(tx + b.x1, ty + b.y1, tx + b.x2, ty + b.y2, b.label);
    vesabuffer();
    cehold();
    return true;
}

}  // namespace

void gppaledit() {
    const int c = ecoll;
    uint8_t kept[3];
    std::memcpy(kept, edpal + size_t(c) * 3, 3);
    const int tx = int(sw / 2) - kW / 2, ty = int(sh / 2) - kH / 2;
    drawdialog(tx, ty, c);
    for (;;) {
        dlgwait();
        bool cancel = false, okay = false;
        if (kbhit()) {
            const int k = waitkey();
            okay = k == 13;
            cancel = k == 27;
        }
        // Enter or Esc wins over a click that arrives in the same pass.
        if (!okay && !cancel && mousek != 0) {
            int edited = -1;
            for (int i = 0; i < 3; i++)
                if (inside(kRGB[i].x1, kRGB[i].y1, kRGB[i].x2, kRGB[i].y2, mousex - tx, mousey - ty)) edited = i;
            if (edited >= 0) {
                int v = edpal[c * 3 + edited];
                dlgeditnum(tx, ty, kRGB[edited], v);
                // The field's clamp to 0..63 keeps this cast from losing anything.
                edpal[c * 3 + edited] = uint8_t(v);
                showcolour(c);
            } else {
                okay = pressed(tx, ty, kOkay);
                // Cancel is tried only when Okay was missed. A click on neither is used up by
                // cehold.
                cancel = !okay && pressed(tx, ty, kCancel);
                if (!okay && !cancel) cehold();
            }
        }
        if (cancel) {
            std::memcpy(edpal + size_t(c) * 3, kept, 3);
            showcolour(c);
        }
        if (okay || cancel) return;
        vesabuffer();
    }
}
