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

// Frame pixel (px, py), shown in the view, takes the colour; its cell is
// drawn again with its grid lines.
void paint(uint8_t* f, int px, int py, uint8_t colour) {
    const int cell = 1 << zoom;
    f[py * cwidth + px] = colour;
    const int sx = ecleft + (px - (scrollxon ? scroffx : 0)) * cell;
    const int sy = (py - (scrollyon ? scroffy : 0)) * cell;
    box(sx, sy, sx + cell - 1, sy + cell - 1, colour);
    if (colour == 0 && onionshown()) onioncell(sx, sy, cell, px, py);
    if (cell > 1 && gridon) {
        vline(sx, sy, sy + cell - 1, gcols[gcol::TEXT]);
        hline(sx, sy, sx + cell - 1, gcols[gcol::TEXT]);
    }
}

// The pixels of a straight line from (x0, y0) to (x1, y1), ends included.
void paintline(uint8_t* f, int x0, int y0, int x1, int y1, uint8_t colour) {
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    const int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        paint(f, x0, y0, colour);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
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
    // With LINES each position is joined to the last one painted.
    int lx = -1, ly = -1;
    while (mousek != 0 && onview(mousex, mousey)) {
        if (viewpixel(mousex, mousey, tx, ty, px, py)) {
            drawreadout(mousex, mousey);
            if (lineson && lx >= 0)
                paintline(f, lx, ly, px, py, colour);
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
