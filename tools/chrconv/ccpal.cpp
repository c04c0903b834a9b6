/*
 * Loads the target palette and translates pixels into its indices. ccmatcher answers colour
 * lookups from a hash map or by distance, and ccmapindexed builds on it through ccpixmap to bring
 * blocks of indexed pixels into line with the target palette.
 */
#include "ccpal.h"
#include <cstdlib>
#include <cstring>
#include "ccpalfile.h"
#include "cfg/palette.h"
#include "chrconv.h"

void ccpal8(const uint8_t* pal6, uint8_t* rgb) {
    for (int i = 0; i < 768; ++i) {
        // The added v / 16 stretches the range to both ends: 63 gives 252 + 3 = 255, and 32 gives
        // 128 + 2 = 130.
        unsigned v = pal6[i] & 63u;
        rgb[i] = uint8_t(4 * v + v / 16);
    }
}

void ccloadpalette(const std::string& file, uint8_t* rgb) {
    if (file.empty()) {
        uint8_t pal6[768];
        startpalette(pal6);
        ccpal8(pal6, rgb);
        return;
    }
    const ccpalette p = ccreadpalette(file);
    std::memcpy(rgb, p.rgb, 768);
}

// Keeps the pointer, not a copy, so rgb must outlive the matcher. Counting down lets the lowest
// index win: a colour at 5 and 9 ends as 5, one at 0 and 9 as 9.
ccmatcher::ccmatcher(const uint8_t* rgb) : pal(rgb) {
    for (int i = 255; i >= 0; --i) {
        uint32_t c = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        // Lower indices overwrite higher ones; 0 only where no other is.
        if (i > 0 || !index.count(c)) index[c] = uint8_t(i);
    }
}

int ccmatcher::exact(uint32_t rgb24) const {
    auto it = index.find(rgb24);
    return it == index.end() ? -1 : it->second;
}

int ccmatcher::nearest(uint32_t rgb24) const {
    const int r = int(rgb24 >> 16 & 255), g = int(rgb24 >> 8 & 255), b = int(rgb24 & 255);
    // Larger than the greatest possible distance, 3 * 255 = 765, so the first entry tried replaces
    // it.
    int best = 1, bestd = 1 << 30;
    for (int i = 1; i < 256; ++i) {
        int d = std::abs(r - pal[3 * i]) + std::abs(g - pal[3 * i + 1]) + std::abs(b - pal[3 * i + 2]);
        if (d < bestd) {
            bestd = d;
            best = i;
        }
    }
    int d0 = std::abs(r - pal[0]) + std::abs(g - pal[1]) + std::abs(b - pal[2]);
    return d0 < bestd ? 0 : best;
}

bool ccpalagrees(const ccimagepal& pal, const uint8_t* rgb, int i) {
    if (i < 0 || i >= pal.count) return false;
    const uint8_t* e = pal.rgba + size_t(4) * size_t(i);
    const uint8_t* t = rgb + size_t(3) * size_t(i);
    if (i == 0 && e[3] == 0) return true;
    return e[3] == 255 && e[0] == t[0] && e[1] == t[1] && e[2] == t[2];
}

ccindexed ccmapindexed(const ccimagepal& pal, const uint8_t* rgb, bool nearest, bool keep, const ccindexrows* rows,
                       size_t n, ccbadindex& bad) {
    if (keep) return ccindexed::kept;
    bool used[256] = {};
    for (size_t b = 0; b < n; ++b)
        for (int y = 0; y < rows[b].h; ++y) {
            const uint8_t* p = rows[b].px + size_t(y) * rows[b].stride;
            for (int x = 0; x < rows[b].w; ++x) used[p[x]] = true;
        }
    bool agree = true;
    // Only indices that occur in the pixels are compared; one that disagrees sends all blocks
    // through the table below.
    for (int i = 0; i < 256 && agree; ++i) agree = !used[i] || ccpalagrees(pal, rgb, i);
    if (agree) return ccindexed::kept;

    // Each entry's index by its colour; -1 where there is none.
    int lut[256];
    ccpixmap map(rgb, nearest);
    // The 0 for an unused index is never read. A -1 is reported only when its pixel is reached, so
    // bad names the first such pixel in block and row order.
    for (int i = 0; i < 256; ++i)
        lut[i] = !used[i] ? 0 : i < pal.count ? map.index(pal.rgba + size_t(4) * size_t(i)) : -1;
    for (size_t b = 0; b < n; ++b)
        for (int y = 0; y < rows[b].h; ++y) {
            uint8_t* p = rows[b].px + size_t(y) * rows[b].stride;
            for (int x = 0; x < rows[b].w; ++x) {
                // Each pixel passes through the table once, so with 1 to 2 and 2 to 3 in it, a
                // pixel of 1 ends as 2.
                const int to = lut[p[x]];
                if (to < 0) {
                    bad = ccbadindex{b, x, y, p[x], p[x] >= pal.count, {}};
                    if (!bad.nocolour) std::memcpy(bad.rgb, pal.rgba + size_t(4) * p[x], 3);
                    return ccindexed::refused;
                }
                p[x] = uint8_t(to);
            }
        }
    return ccindexed::matched;
}
