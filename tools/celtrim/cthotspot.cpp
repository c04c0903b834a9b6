// The hotspot with --move-hotspot, and the editor's limits on a result.
#include "celtrim.h"

#include <algorithm>
#include <cstdio>

// One side of the hotspot: [pos, pos + len) moved by add and clipped to
// [0, n]; a negative length is only moved.
static void clipside(int16_t* pos, int16_t* len, int64_t add, uint32_t n) {
    int64_t lo = int64_t(*pos) + add;
    int64_t hi = lo + std::max<int64_t>(*len, 0);
    int64_t clo = std::clamp<int64_t>(lo, 0, n), chi = std::clamp<int64_t>(hi, 0, n);
    *pos = int16_t(clo);
    if (*len >= 0) *len = int16_t(chi - clo);
}

void ctmovehotspot(int16_t hot[4], const ctamounts& a, uint32_t nwidth, uint32_t nheight) {
    clipside(&hot[0], &hot[2], a.ladd, nwidth);
    clipside(&hot[1], &hot[3], a.tadd, nheight);
}

bool cteditorcanopen(const uint8_t* header, char* buf, size_t n) {
    int w = int16_t(ctget16(header + 1)), h = int16_t(ctget16(header + 3));
    int frames = int16_t(ctget16(header + 13));
    bool hotok = true;
    for (int k = 0; k < 4; k++) {
        int v = int16_t(ctget16(header + 5 + 2 * k));
        hotok = hotok && v >= -999 && v <= 9999;
    }
    bool ok = w >= 0 && w <= 500 && h >= 0 && h <= 500 && frames >= 0 && frames <= 1024 && hotok;
    if (!ok)
        snprintf(buf, n,
                 "the editor cannot open the result, %u frames of %u x %u pixels (it takes frames of at most "
                 "500 x 500 pixels, at most 1024 of them, and hotspot values of -999 to 9999); the engine may take it",
                 unsigned(ctget16(header + 13)), unsigned(ctget16(header + 1)), unsigned(ctget16(header + 3)));
    return ok;
}
