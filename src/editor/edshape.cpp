// Line, rectangle, box and oval (SHAPES = ON): the pixels of each, and the
// press, move and release that draws one.
#include "editor/edshape.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "chr/chr.h"
#include "display/video.h"
#include "display/vidmouse.h"
#include "editor/edclick.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"

// Bresenham's line in any direction, both ends included. dy is held negative so that one error
// term serves both axes. From (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0),
// (2,1), (3,1).
void lineplot(int x0, int y0, int x1, int y1, const pixelfn& put) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        put(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        // Both tests need this copy, as the x step changes err before the y test.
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

namespace {

// Needs ordered corners, as shapeplot gives them; the sides skip the corner rows, so no pixel
// comes twice.
void rectplot(int x0, int y0, int x1, int y1, const pixelfn& put) {
    for (int x = x0; x <= x1; x++) {
        put(x, y0);
        if (y1 != y0) put(x, y1);
    }
    for (int y = y0 + 1; y < y1; y++) {
        put(x0, y);
        if (x1 != x0) put(x1, y);
    }
}

void boxplot(int x0, int y0, int x1, int y1, const pixelfn& put) {
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) put(x, y);
}

// The ellipse inscribed in the rectangle, stepped by its error term over
// the four quadrants at once; wide sizes in 64 bits. A pixel may come
// twice where quadrants meet.
void ovalplot(int x0, int y0, int x1, int y1, const pixelfn& put) {
    int64_t a = x1 - x0, b = y1 - y0, b1 = b & 1;
    int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (b1 + 1) * a * a;
    int64_t err = dx + dy + b1 * a * a;
    // Starts at the middle: rows 0 to 3 give ya 2 and yb 1, rows 0 to 4 give 2 for both.
    int64_t ya = y0 + (b + 1) / 2, yb = ya - b1;
    int64_t xa = x0, xb = x1;
    // From here a and b1 hold the error increments; the parity in b1 had to be used before.
    a *= 8 * a;
    b1 = 8 * b * b;
    do {
        put(int(xb), int(ya));
        put(int(xa), int(ya));
        put(int(xa), int(yb));
        put(int(xb), int(yb));
        const int64_t e2 = 2 * err;
        if (e2 <= dy) {
            ya++;
            yb--;
            err += dy += a;
        }
        if (e2 >= dx || 2 * err > dy) {
            xa++;
            xb--;
            err += dx += b1;
        }
    } while (xa <= xb);
    // A flat ellipse ends early: its tips.
    while (ya - yb <= b) {
        // xa and xb have stepped one too far, hence the offsets. For a single column the loop
        // above puts just the middle row, and this one the rest.
        put(int(xa - 1), int(ya));
        put(int(xb + 1), int(ya++));
        put(int(xa - 1), int(yb));
        put(int(xb + 1), int(yb--));
    }
}

}  // namespace

void shapeplot(int t, int x0, int y0, int x1, int y1, const pixelfn& put) {
    // A line must go before the swaps: ordering each axis by itself would turn (0,5)-(5,0) into
    // (0,0)-(5,5).
    if (t == toolline) {
        lineplot(x0, y0, x1, y1, put);
        return;
    }
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (t == toolrect) rectplot(x0, y0, x1, y1, put);
    if (t == toolbox) boxplot(x0, y0, x1, y1, put);
    if (t == tooloval) ovalplot(x0, y0, x1, y1, put);
}

void edshape(int px, int py, uint8_t colour) {
    const int x0 = px, y0 = py;
    int x1 = px, y1 = py;
    // Over the view only: the frame takes the shape on release.
    auto show = [&] {
        drawed();
        shapeplot(drawtool, x0, y0, x1, y1, [colour](int x, int y) { drawcell(x, y, colour); });
        vesabuffer();
    };
    drawreadout(mousex, mousey);
    show();
    while (mousek != 0) {
        ceoff();
        if (mousek == 0 || !onview(mousex, mousey)) continue;
        const int nx = viewpx(mousex), ny = viewpy(mousey);
        if (nx < 0 || ny < 0 || nx >= cwidth || ny >= cheight) continue;
        drawreadout(mousex, mousey);
        if (nx == x1 && ny == y1) {
            // The shape is unchanged, but the read-out drawn above still has to be flushed.
            vesabuffer();
            continue;
        }
        x1 = nx;
        y1 = ny;
        show();
    }
    uint8_t* f = edcur();
    shapeplot(drawtool, x0, y0, x1, y1, [f, colour](int x, int y) {
        if (x >= 0 && y >= 0 && x < cwidth && y < cheight) f[y * cwidth + x] = colour;
    });
    // Records against the undo frame, which edpixel took before calling here.
    histpixels();
    drawed();
    vesabuffer();
}
