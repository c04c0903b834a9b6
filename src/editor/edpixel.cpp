// Clicks on the zoomed view, the palette, the zoom box and the preview.
#include <cstdio>

#include "app/clock/ctimer.h"
#include "chr/chr.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "editor/edclick.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edpanel.h"
#include "editor/edshape.h"
#include "editor/edview.h"
#include "editor/fill.h"

void zoompress(int k) {
    drawzoombox(true);
    zoomstep(k);
    vesabuffer();
    cehold();
}

void edzoombox(int k, int, int) {
    zoompress(k);
    eddrwscr();
}

void edpalpick(int k, int x, int y) {
    const int top = int(sh) - 64;
    const uint8_t c = uint8_t(x / 4 + 16 * ((y - top) / 4));
    if (k & 1) ecoll = c;
    if (k & 2) ecolr = c;
    // drawpal puts back the squares under the old markers and draws the
    // markers, swatches and numbers anew.
    drawpal();
    vesabuffer();
    ceoff();
}

namespace {

// The frame pixel under screen point (x, y) of the view; false when the
// cell shows no pixel of the frame.
bool viewpixel(int x, int y, int& tx, int& ty, int& px, int& py) {
    tx = (x - ecleft) >> zoom;
    ty = y >> zoom;
    px = tx + (scrollxon ? scroffx : 0);
    py = ty + (scrollyon ? scroffy : 0);
    return px >= 0 && py >= 0 && px < cwidth && py < cheight;
}

// Frame pixel (px, py) takes the colour; its cell is drawn again.
void paint(uint8_t* f, int px, int py, uint8_t colour) {
    f[py * cwidth + px] = colour;
    drawcell(px, py, colour);
}

}  // namespace

void edpixel(int k, int x, int y) {
    int tx, ty, px, py;
    if (!viewpixel(x, y, tx, ty, px, py)) {
        cehold();
        return;
    }
    uint8_t* f = edcur();
    if (shiftstats() & 2) {
        const uint8_t c = f[py * cwidth + px];
        if (k & 1) ecoll = c;
        if (k & 2) ecolr = c;
        drawpal();
        vesabuffer();
        ceoff();
        return;
    }
    const uint8_t colour = (k & 1) ? ecoll : ecolr;
    edundosnap();
    if (drawmode != 0) {
        fill(f, px, py, cwidth, cheight, colour, f[py * cwidth + px]);
        histpixels();
        eddrwscr();
        cehold();
        return;
    }
    if (drawtool != tooldraw) {
        edshape(px, py, colour);
        return;
    }
    // With LINES each position is joined to the last one painted.
    int lx = -1, ly = -1;
    while (mousek != 0 && onview(mousex, mousey)) {
        if (viewpixel(mousex, mousey, tx, ty, px, py)) {
            drawreadout(mousex, mousey);
            if (lineson && lx >= 0)
                lineplot(lx, ly, px, py, [f, colour](int x, int y) { paint(f, x, y, colour); });
            else
                paint(f, px, py, colour);
            lx = px;
            ly = py;
            vesabuffer();
        }
        ceoff();
    }
    histpixels();
}

void edprevchoice(int k, int, int) {
    if (k & 1) {
        anistr--;
        if (anistr < 0) anistr = 3;
    }
    if (k & 2) {
        anistr++;
        if (anistr > 3) anistr = 0;
    }
    char label[30];
    std::snprintf(label, sizeof label, "Scr: %d", anistr);
    panelraised(pbscripts, label);
    anion = 1;
    anirestart();
    // A script without a frame turned the preview off: blank it, and show
    // the label.
    if (anion == 0) drawani();
    cehold();
}
