// Moving every frame into its new size: added columns and rows are 0,
// removed ones are dropped.
#include "celtrim.h"

#include <algorithm>
#include <cstring>

void ctresize(const uint8_t *src, uint32_t width, uint32_t height, uint32_t frames,
              uint8_t *dst, uint32_t nwidth, uint32_t nheight, int64_t ladd, int64_t tadd)
{
    // New column x takes source column x - ladd: the columns kept are
    // [x0, x1) of the new frame.
    int64_t x0 = std::max<int64_t>(0, ladd);
    int64_t x1 = std::min<int64_t>(nwidth, ladd + int64_t(width));
    int64_t y0 = std::max<int64_t>(0, tadd);
    int64_t y1 = std::min<int64_t>(nheight, tadd + int64_t(height));
    if (x0 >= x1 || y0 >= y1)
        return; // nothing of the old frames is left
    size_t framesize = size_t(width) * height;
    size_t nframesize = size_t(nwidth) * nheight;
    size_t count = size_t(x1 - x0);
    for (uint32_t f = 0; f < frames; f++) {
        const uint8_t *sf = src + f * framesize;
        uint8_t *df = dst + f * nframesize;
        for (int64_t y = y0; y < y1; y++) {
            const uint8_t *srow = sf + size_t(y - tadd) * width + size_t(x0 - ladd);
            memcpy(df + size_t(y) * nwidth + size_t(x0), srow, count);
        }
    }
}
