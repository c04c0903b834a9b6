// The hotspot on the picture (HOTSPOT = ON): its outline in the view, and
// key w, which sets it to a rectangle picked on the view.
#include "chr/chr.h"
#include "display/vidgui.h"
#include "display/video.h"
#include "editor/clip.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"

bool hotspotshown() { return hotspoton && chotw > 0 && choth > 0; }

void hotspotcell(int sx, int sy, int cell, int px, int py) {
    const int x0 = chotx, y0 = choty, x1 = chotx + chotw - 1, y1 = choty + choth - 1;
    if (px < x0 || px > x1 || py < y0 || py > y1) return;
    const uint8_t c = gcols[gcol::HIGH];
    // Dotted: every other screen pixel, so the cells show through.
    auto dot = [c](int x, int y) {
        if (((x + y) & 1) == 0) plot(x, y, c);
    };
    for (int k = 0; k < cell; k++) {
        if (py == y0) dot(sx + k, sy);
        if (py == y1) dot(sx + k, sy + cell - 1);
        if (px == x0) dot(sx, sy + k);
        if (px == x1) dot(sx + cell - 1, sy + k);
    }
}

void edpickhotspot() {
    int x1, y1, x2, y2;
    if (clippickrect(x1, y1, x2, y2) && (chotx != x1 || choty != y1 || chotw != x2 - x1 + 1 || choth != y2 - y1 + 1)) {
        histnumbers before;
        histtake(before);
        chotx = x1;
        choty = y1;
        chotw = x2 - x1 + 1;
        choth = y2 - y1 + 1;
        histframes(histframeop::none, edframe, before);
    }
    eddrwscr();
}
