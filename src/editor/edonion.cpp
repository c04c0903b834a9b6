// The onion skin (ONION = ON): the previous frame shown through colour 0
// of the current one, never in a way that passes for the frame's own
// pixels. Only the screen shows it; the frames never hold it.
#include "chr/chr.h"
#include "display/video.h"
#include "editor/edview.h"

namespace {

// The centred dot of a cell: its first row and column and its size, for
// cells of 2, 4 and 8 pixels. It keeps clear of the grid lines, which
// take the cell's top row and left column.
struct dotrow {
    int cell, at, size;
};
const dotrow dots[] = {{2, 1, 1}, {4, 1, 2}, {8, 2, 4}};

}  // namespace

bool onionshown() { return onioncfg && onionon && cdata && edframe > 0 && edframe < cframes; }

void onioncell(int sx, int sy, int cell, int px, int py) {
    const size_t at = size_t(py) * size_t(cwidth) + size_t(px);
    const uint8_t* cur = cdata + size_t(edframe) * size_t(cfrmsize);
    const uint8_t prev = cur[at - size_t(cfrmsize)];
    if (cur[at] != 0 || prev == 0) return;
    if (cell == 1) {
        // Every other pixel, fixed to the frame's pixels as the view scrolls.
        if (((px + py) & 1) == 0) plot(sx, sy, prev);
        return;
    }
    for (const dotrow& d : dots)
        if (d.cell == cell) box(sx + d.at, sy + d.at, sx + d.at + d.size - 1, sy + d.at + d.size - 1, prev);
}
