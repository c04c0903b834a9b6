#include "ccasecolour.h"
#include "ccpal.h"
#include "chrconv.h"

bool ccasekeepsindices(const uint8_t* pal, const bool* used, const uint8_t* rgb) {
    for (int i = 0; i < 256; ++i)
        if (used[i] &&
            (pal[4 * i] != rgb[3 * i] || pal[4 * i + 1] != rgb[3 * i + 1] || pal[4 * i + 2] != rgb[3 * i + 2]))
            return false;
    return true;
}

void ccasematch(const uint8_t* rgba, size_t n, int width, const uint8_t* rgb, bool nearest, uint8_t* out,
                const std::string& file, const std::string& where) {
    ccpixmap map(rgb, nearest);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgba + 4 * i;
        const int k = map.index(p);
        if (k < 0)
            ccthrow(cccontent, file,
                    ccfmt("%s: pixel (%zu, %zu) has colour #%02x%02x%02x, which is not in the palette "
                          "(--nearest takes the nearest)",
                          where.c_str(), i % size_t(width), i / size_t(width), p[0], p[1], p[2]));
        out[i] = uint8_t(k);
    }
}
