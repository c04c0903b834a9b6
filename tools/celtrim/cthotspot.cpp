// The hotspot with --move-hotspot, and the editor's limits on a result.
#include "celtrim.h"

#include <algorithm>
#include <cstdio>

// Each axis: [pos, pos + len) moved by the amount at the left or top and
// clipped to [0, new size]; a negative length is only moved.
void ctmovehotspot(int16_t hot[4], const ctamounts& a, uint32_t nwidth, uint32_t nheight) {
    const int64_t add[2] = {a.ladd, a.tadd};
    const int64_t size[2] = {nwidth, nheight};
    for (int k = 0; k < 2; k++) {
        int16_t& pos = hot[k];
        int16_t& len = hot[k + 2];
        int64_t lo = int64_t(pos) + add[k];
        int64_t hi = lo + std::max<int64_t>(len, 0);
        int64_t clo = std::clamp<int64_t>(lo, 0, size[k]), chi = std::clamp<int64_t>(hi, 0, size[k]);
        pos = int16_t(clo);
        if (len >= 0) len = int16_t(chi - clo);
    }
}

bool cteditorcanopen(const uint8_t* header, char* buf, size_t n) {
    int w = int16_t(ctget16(header + 1)), h = int16_t(ctget16(header + 3));
    int frames = int16_t(ctget16(header + 13));
    bool hotok = true;
    for (size_t k = 0; k < 4; k++) {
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
