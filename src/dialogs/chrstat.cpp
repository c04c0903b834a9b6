// "CHR Statistics": the idle frames and the hotspot, edited in place.
#include "chr/chr.h"
#include "dialogs/dlgfield.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"

namespace {

struct statfield {
    // Points at the editor's own variable, so an edit takes effect at once and closing the dialog
    // has nothing to store.
    int* value;
    bool idle;  // idle frames clamp to the frames in use
    dlgfield f;
};

// The last two numbers of a row are its range. Idle rows hold 0 and 0 here because their upper
// limit depends on cframes; statclick fills it in at the click.
statfield kStatFields[] = {
    {&cfup, true, {40, 25, 90, 35, 4, 0, 0}},           {&cfdown, true, {40, 37, 90, 47, 4, 0, 0}},
    {&cfleft, true, {132, 25, 182, 35, 4, 0, 0}},       {&cfright, true, {132, 37, 182, 47, 4, 0, 0}},
    {&chotx, false, {40, 64, 90, 74, 4, -999, 9999}},   {&choty, false, {40, 76, 90, 86, 4, -999, 9999}},
    {&chotw, false, {132, 64, 182, 74, 4, -999, 9999}}, {&choth, false, {132, 76, 182, 86, 4, -999, 9999}},
};

struct statlabel {
    int x, y;
    const char* text;
};

const statlabel kStatLabels[] = {
    {8, 27, "   Up"}, {8, 39, " Down"}, {100, 27, " Left"}, {100, 39, "Right"},
    {32, 66, "X"},    {32, 78, "Y"},    {100, 66, "Width"}, {94, 78, "Height"},
};

void drawstat(int tx, int ty) {
    guisysgrey();
    guidrawb(tx, ty, tx + 200, ty + 110, "CHR Statistics");
    guidrawb(tx + 169, ty + 96, tx + 196, ty + 106, "Okay");
    guidrawb(tx + 4, ty + 14, tx + 196, ty + 50, "Idle Frames");
    guidrawb(tx + 4, ty + 53, tx + 196, ty + 92, "Hotspot");
    for (const statlabel& l : kStatLabels) bfons(tx + l.x, ty + l.y, l.text);
    for (const statfield& s : kStatFields) dlgshownum(tx, ty, s.f, *s.value);
}

// The click region of a value box: inside its border.
bool inbox(const dlgfield& f, int mx, int my) { return f.x1 < mx && mx <= f.x2 - 1 && f.y1 < my && my <= f.y2 - 1; }

// One click; true when "Okay" closes the dialog.
bool statclick(int tx, int ty) {
    int mx = mousex - tx, my = mousey - ty;
    // Clicks outside the dialog are swallowed, not taken as a way to close it.
    if (mx < 0 || my < 0 || mx > 200 || my > 110) {
        cehold();
        return false;
    }
    for (statfield& s : kStatFields) {
        // The border does not count: the Up box from 40 to 90 reacts at 41 to 89.
        if (!inbox(s.f, mx, my)) continue;
        // A copy gets the range, so the table keeps its entries; with 8 frames in use the idle
        // range becomes 0 to 7.
        dlgfield f = s.f;
        if (s.idle) {
            f.lo = 0;
            f.hi = cframes - 1;
        }
        dlgeditnum(tx, ty, f, *s.value);
        return false;
    }
    int bx = tx + 200, by = ty + 110;
    // Counted from the dialog's bottom right corner, this reacts at tx+170 to tx+195 and ty+96 to
    // ty+105, so the top border line of the button counts too.
    if (bx - 31 < mousex && mousex < bx - 4 && by - 15 < mousey && mousey < by - 4) {
        guidrawbc(tx + 169, ty + 96, tx + 196, ty + 106, "Okay");
        vesabuffer();
        cehold();
        guidrawb(tx + 169, ty + 96, tx + 196, ty + 106, "Okay");
        vesabuffer();
        return true;
    }
    cehold();
    return false;
}

}  // namespace

void gpchrstat() {
    int tx = int(sw / 2) - 100, ty = int(sh / 2) - 55;
    drawstat(tx, ty);
    for (;;) {
        dlgwait();
        if (kbhit()) {
            int k = waitkey();
            // Enter and Escape both just close; neither undoes edits already made.
            if (k == 13 || k == 27) return;
        }
        if (mousek != 0 && statclick(tx, ty)) return;
        vesabuffer();
    }
}
