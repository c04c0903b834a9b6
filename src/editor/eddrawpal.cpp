// The palette panel: 256 squares of 4x4, the two colour swatches with
// their numbers, and the markers of the two mouse colours.
#include <cstdio>

#include "display/font.h"
#include "display/vidgui.h"
#include "display/video.h"
#include "editor/edview.h"

using namespace gcol;

void drawpal() {
    const int top = int(sh) - 64;
    hline(0, top - 1, 64, gcols[LIGH]);
    vline(64, top - 1, int(sh) - 1, gcols[SHAD]);
    plot(64, top - 1, gcols[FACE]);

    for (int c = 0; c < 256; ++c) {
        const int x = 4 * (c % 16), y = top + 4 * (c / 16);
        box(x, y, x + 3, y + 3, c);
    }

    guidrawb(0, top - 12, 31, top - 2, "");
    guidrawb(33, top - 12, 64, top - 2, "");
    box(1, top - 11, 30, top - 3, ecoll);
    box(34, top - 11, 63, top - 3, ecolr);

    // Left colour: top and left edge in 255; right colour: bottom and
    // right edge in 0.
    const int lx = 4 * (ecoll % 16), ly = top + 4 * (ecoll / 16);
    hline(lx, ly, lx + 3, 255);
    vline(lx, ly, ly + 3, 255);
    const int rx = 4 * (ecolr % 16), ry = top + 4 * (ecolr / 16);
    hline(rx, ry + 3, rx + 3, 0);
    vline(rx + 3, ry, ry + 3, 0);

    char num[8];
    std::snprintf(num, sizeof num, "%d", ecoll);
    blitfont(2, top - 10, num, (ecoll + 4) & 255);
    std::snprintf(num, sizeof num, "%d", ecolr);
    blitfont(35, top - 10, num, (ecolr + 4) & 255);
}
