// The zoomed view: cells, grid, border, the two scroll bars with their
// thumbs, and the zoom box.
#include <cstdio>

#include "chr/chr.h"
#include "display/vidgui.h"
#include "display/video.h"
#include "editor/edview.h"

using namespace gcol;

// Cell (i, j) of the view shows frame pixel (i + offx, j + offy) when
// that pixel lies inside the frame.
static void drawcells(int cell, int xfw, int yfw, int offx, int offy) {
    if (!cdata || edframe < 0 || edframe >= cframes) return;
    const uint8_t* f = cdata + size_t(edframe) * size_t(cfrmsize);
    for (int j = 0; j < yfw; ++j) {
        const int py = j + offy;
        if (py < 0 || py >= cheight) continue;
        const uint8_t* row = f + size_t(py) * size_t(cwidth);
        const int y = j * cell;
        // Only the columns that lie inside the frame.
        const int i0 = offx < 0 ? -offx : 0;
        // One past the last column to draw: with cwidth 40, offx 30 and xfw 20 the frame ends
        // before the view does, so i1 is 10.
        const int i1 = xfw < cwidth - offx ? xfw : cwidth - offx;
        if (cell == 1) {
            // A cell of one pixel is the same box drawn as a single plot.
            for (int i = i0; i < i1; ++i) plot(ecleft + i, y, row[i + offx]);
            continue;
        }
        for (int i = i0; i < i1; ++i) {
            const int x = ecleft + i * cell;
            box(x, y, x + cell - 1, y + cell - 1, row[i + offx]);
        }
    }
}

// The onion skin over the cells drawn by drawcells.
static void drawonion(int cell, int xfw, int yfw, int offx, int offy) {
    for (int j = 0; j < yfw; ++j) {
        const int py = j + offy;
        if (py < 0 || py >= cheight) continue;
        const int i0 = offx < 0 ? -offx : 0;
        const int i1 = xfw < cwidth - offx ? xfw : cwidth - offx;
        for (int i = i0; i < i1; ++i) onioncell(ecleft + i * cell, j * cell, cell, i + offx, py);
    }
}

// The hotspot outline over the cells on its edges that the view shows.
static void drawhotspot(int cell, int xfw, int yfw, int offx, int offy) {
    const int x0 = chotx, y0 = choty, x1 = chotx + chotw - 1, y1 = choty + choth - 1;
    auto at = [&](int px, int py) {
        const int i = px - offx, j = py - offy;
        // Skips edge pixels outside the frame as well as those scrolled out of view, so the
        // hotspot may lie partly beyond either.
        if (px < 0 || py < 0 || px >= cwidth || py >= cheight || i < 0 || j < 0 || i >= xfw || j >= yfw) return;
        hotspotcell(ecleft + i * cell, j * cell, cell, px, py);
    };
    // The top and bottom rows take the corners; a hotspot one pixel high has a single row, which
    // is painted once.
    for (int px = x0; px <= x1; ++px) {
        at(px, y0);
        if (y1 != y0) at(px, y1);
    }
    for (int py = y0 + 1; py < y1; ++py) {
        at(x0, py);
        if (x1 != x0) at(x1, py);
    }
}

// Thumb position and length are the offset and the visible columns scaled to the track. With sw
// 320, ecleft 100, cwidth 100, xfw 50 and scroffx 50, the track is 189, the length 94 and the
// thumb runs from 203 to 297. onhthumb tests clicks against these limits.
static void drawhscroll(int xfw) {
    const int w = int(sw), h = int(sh);
    guidrawbc(ecleft + 8, h - 11, w - 22, h - 1, "");
    guidrawb(ecleft - 1, h - 11, ecleft + 8, h - 1, "\xDC");
    guidrawb(w - 22, h - 11, w - 12, h - 1, "\xDD");
    const int track = w - ecleft - 31;
    const int len = cwidth > 0 ? xfw * track / cwidth : 0;
    scrbx1 = ecleft + 9 + (cwidth > 0 ? scroffx * track / cwidth : 0);
    scrbx2 = scrbx1 + len;
    guidrawb(scrbx1, h - 11, scrbx2, h - 1, "");
    // The largest offset that still fills the view with frame columns.
    scrxmax = cwidth - xfw;
}

// Works on rows as drawhscroll does on columns: with sh 200, cheight 100, yfw 40 and scroffy 60
// the track is 167 and the thumb runs from 111 to 177.
static void drawvscroll(int yfw) {
    const int w = int(sw), h = int(sh);
    guidrawbc(w - 11, 10, w - 1, h - 22, "");
    guidrawb(w - 11, 0, w - 1, 10, "\xDE");
    guidrawb(w - 11, h - 22, w - 1, h - 12, "\xDF");
    const int track = h - 33;
    const int len = cheight > 0 ? yfw * track / cheight : 0;
    scrby1 = 11 + (cheight > 0 ? scroffy * track / cheight : 0);
    scrby2 = scrby1 + len;
    guidrawb(w - 11, scrby1, w - 1, scrby2, "");
    scrymax = cheight - yfw;
}

// Paints from back to front, so the order matters: cells, onion skin, grid, hotspot, then border,
// scroll bars and zoom box.
void drawed() {
    const int cell = 1 << zoom;
    int xfw = cwidth, yfw = cheight, offx = 0, offy = 0;
    // One bar is enough to size both directions by the view; the direction without a bar goes back
    // to offset 0, and drawcells clips surplus columns or rows.
    if (scrollxon || scrollyon) {
        if (!scrollxon) scroffx = 0;
        if (!scrollyon) scroffy = 0;
        xfw = (ecxmax - ecleft) / cell;
        yfw = ecymax / cell;
        offx = scroffx;
        offy = scroffy;
    }
    drawcells(cell, xfw, yfw, offx, offy);
    if (onionshown()) drawonion(cell, xfw, yfw, offx, offy);

    // At zoom 0 the grid lines would cover every pixel.
    if (cell > 1 && gridon) {
        for (int j = 0; j < yfw; ++j) hline(ecleft, j * cell, ecxmax, gcols[TEXT]);
        for (int i = 0; i < xfw; ++i) vline(ecleft + i * cell, 0, ecymax, gcols[TEXT]);
    }
    if (hotspotshown()) drawhotspot(cell, xfw, yfw, offx, offy);

    vline(ecleft - 1, 0, ecymax, gcols[LIGH]);
    vline(ecxmax, 0, ecymax, gcols[SHAD]);
    hline(ecleft, ecymax, ecxmax, gcols[SHAD]);
    plot(ecxmax, ecymax, gcols[FEAS]);
    plot(ecleft - 1, ecymax, gcols[FACE]);

    if (scrollxon) drawhscroll(xfw);
    if (scrollyon) drawvscroll(yfw);

    drawzoombox(false);
}

void drawzoombox(bool pressed) {
    char z[8];
    std::snprintf(z, sizeof z, "%d", zoom);
    const int w = int(sw), h = int(sh);
    if (pressed)
        guidrawbc(w - 11, h - 11, w - 1, h - 1, z);
    else
        guidrawb(w - 11, h - 11, w - 1, h - 1, z);
}

// Repaints one frame pixel in the layer order of drawed, without redrawing the view.
void drawcell(int px, int py, uint8_t colour) {
    const int cell = 1 << zoom;
    const int i = px - (scrollxon ? scroffx : 0), j = py - (scrollyon ? scroffy : 0);
    const int sx = ecleft + i * cell, sy = j * cell;
    // A cell cut by the right or lower edge is left out, as in the scrolled view, which counts
    // whole cells.
    if (i < 0 || j < 0 || sx + cell > ecxmax || sy + cell > ecymax) return;
    box(sx, sy, sx + cell - 1, sy + cell - 1, colour);
    if (colour == 0 && onionshown()) onioncell(sx, sy, cell, px, py);
    if (cell > 1 && gridon) {
        // Only the left and top lines belong to this cell; the right and lower ones are those of
        // its neighbours.
        vline(sx, sy, sy + cell - 1, gcols[TEXT]);
        hline(sx, sy, sx + cell - 1, gcols[TEXT]);
    }
    if (hotspotshown()) hotspotcell(sx, sy, cell, px, py);
}
