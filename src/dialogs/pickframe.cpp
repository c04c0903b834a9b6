// The frame picker: every frame at full size, one click picks.
#include <cstdio>

#include "chr/chr.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/edview.h"

namespace {

// Lays the frames out in a grid, top to bottom and then column by column, and lets a click set
// edframe. pickframe computes the grid once; redraw maps frames to cells and hit maps a point
// back, so the two formulas must stay in step. Paging moves doff, the first frame shown, and
// redraws. Escape leaves edframe as it was.
struct picker {
    int dw, dh, dcol, drow, dsx, dsy, dfx, dfy, doff;
};

void redraw(const picker& p) {
    cls();
    guidrawb(0, 0, 40, 10, "0");
    guidrawb(42, 0, 52, 10, "<");
    if (p.doff < cframes - 1)
        guidrawb(int(sw) - 11, 0, int(sw) - 1, 10, ">");
    else
        guidrawbd(int(sw) - 11, 0, int(sw) - 1, 10, ">");
    guidrawb(0, 12, p.dcol * p.dw + 1, p.drow * p.dh + 13, "");
    for (int j = 0; j < p.dcol; ++j)
        for (int i = 0; i < p.drow; ++i) {
            int f = j * p.drow + i + p.doff;
            if (f >= cframes) continue;
            const uint8_t* px = cdata + size_t(f) * size_t(cfrmsize);
            // With 32 by 32 frames, five rows and doff 0, frame 7 is column 1, row 2, starting at
            // (34, 79); hit turns that point back into 7.
            int x0 = j * p.dw + 1, y0 = i * p.dh + 13;
            for (int y = 0; y < cheight; ++y)
                for (int x = 0; x < cwidth; ++x) plot(x0 + x, y0 + y, px[y * cwidth + x]);
        }
}

// The frame under (x, y), or -1 for a gap, an empty cell or outside.
int hit(const picker& p, int x, int y) {
    if (x < p.dsx || x > p.dfx || y < p.dsy || y > p.dfy) return -1;
    // The last line of each cell is the one-pixel gap that dw and dh include.
    if ((x - 1) % p.dw == p.dw - 1 || (y - 13) % p.dh == p.dh - 1) return -1;
    int f = ((x - 1) / p.dw) * p.drow + (y - 13) / p.dh + p.doff;
    return f < cframes ? f : -1;
}

const picker* shown;  // the picker whose label follows the pointer

void label(const picker& p, int x, int y) {
    guidrawb(0, 0, 40, 10, "");
    int f = hit(p, x, y);
    if (f >= 0) {
        char strc[12];
        std::snprintf(strc, sizeof strc, "%d", f);
        guidrawb(0, 0, 40, 10, strc);
        vesabuffer();
    }
}

void labelhere() { label(*shown, mousex, mousey); }

void waitinput(const picker& p) {
    vesabuffer();
    // labelhere takes no arguments, so the picker is left here for it before each wait. It is
    // pickframe's local, so the pointer is good only while that function runs.
    shown = &p;
    ptrwait(labelhere);
}

}  // namespace

void pickframe() {
    picker p{};
    p.dw = cwidth + 1;
    p.dh = cheight + 1;
    p.dcol = (int(sw) - 5) / p.dw;
    p.drow = (int(sh) - 15) / p.dh;
    p.dsx = 1;
    p.dsy = 13;
    p.dfx = p.dcol * p.dw - 1;
    p.dfy = p.drow * p.dh + 11;
    p.doff = 0;
    if (p.dcol < 1 || p.drow < 1) return;  // the caller only opens it when a cell fits
    redraw(p);

    for (;;) {
        waitinput(p);
        if (mousek != 0) {
            // Kept now because the pointer may move on during cehold.
            int x = mousex, y = mousey;
            if (42 < x && x <= 51 && 0 < y && y <= 9) {
                guidrawbc(42, 0, 52, 10, "<");
                vesabuffer();
                cehold();
                if (p.doff != 0) {
                    p.doff -= p.drow;
                    if (p.doff < 0) p.doff = 0;
                }
                redraw(p);
                continue;
            }
            if (int(sw) - 11 < x && x < int(sw) - 1 && 0 < y && y <= 9 && p.doff < cframes - 1) {
                guidrawbc(int(sw) - 11, 0, int(sw) - 1, 10, ">");
                vesabuffer();
                cehold();
                p.doff += p.drow;
                // Past the end, go to the start of the last column: 12 frames in rows of five give
                // 12 - 2 = 10. doff thus stays a multiple of drow.
                if (p.doff >= cframes) p.doff = cframes - ((cframes - 1) % p.drow + 1);
                redraw(p);
                continue;
            }
            cehold();
            int f = hit(p, x, y);
            if (f >= 0) {
                edframe = f;
                return;
            }
            vesabuffer();
        }
        if (kbhit() && waitkey() == 27) return;
    }
}
