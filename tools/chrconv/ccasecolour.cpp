#include "ccasecolour.h"
#include <cstring>
#include "ccpal.h"
#include "chrconv.h"

bool ccasekeepsindices(const uint8_t* pal, const bool* used, const uint8_t* rgb) {
    for (int i = 0; i < 256; ++i)
        if (used[i] && std::memcmp(pal + 4 * size_t(i), rgb + 3 * size_t(i), 3) != 0) return false;
    return true;
}

void ccasematch(const uint8_t* rgba, size_t n, const uint8_t* rgb, bool nearest, uint8_t* out, const std::string& file,
                const std::string& where, int width) {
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
