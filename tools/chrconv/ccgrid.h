// Grids of cells as tile tools lay them out: a margin around all cells,
// a spacing between neighbours.
#pragma once
#include <cstdint>

// Where cell i starts along one axis.
inline int64_t ccgridat(int i, int cell, int margin, int spacing) {
    return margin + int64_t(i) * (int64_t(cell) + spacing);
}
// The extent n cells take, margins included (2 margins alone for none).
inline int64_t ccgridextent(int n, int cell, int margin, int spacing) {
    return 2 * int64_t(margin) + int64_t(n) * cell + (n > 0 ? int64_t(n - 1) * spacing : 0);
}
// How many cells fill an extent exactly; -1 when none or no whole number do.
inline int ccgridcount(int extent, int cell, int margin, int spacing) {
    const int64_t inner = int64_t(extent) - 2 * int64_t(margin) + spacing, step = int64_t(cell) + spacing;
    if (inner < step || inner % step) return -1;
    return int(inner / step);
}
