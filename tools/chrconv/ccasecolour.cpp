/*
 * Brings a sprite's pixels onto the target palette, refusing colours it lacks unless the options
 * allow them. Indexed pixels are rewritten in place in c.pix: by index alone when each 0 means an
 * empty pixel, otherwise by way of RGBA, because a drawn 0 and an empty one then share an index
 * but not a meaning.
 */
#include "ccasecolour.h"
#include <algorithm>
#include <cstring>
#include "chrconv.h"

// The pixel position in the message comes from the running index: with a width of 16, pixel 35 is
// (3, 2).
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

void ccaseindexed(chrchar& c, const ccimagepal& pal, const std::vector<std::vector<uint8_t>>& opaque0,
                  const uint8_t* rgb, bool nearest, bool keep, const std::vector<int>& first, const std::string& file) {
    uint8_t* px = c.pix.get();
    const size_t n = size_t(c.frames), frame = c.frmsize();
    const int w = c.width, h = c.height;
    // opaque0 has one entry per frame: empty when the frame has no drawn 0, otherwise a flag for
    // each pixel.
    const bool drawn0 = std::any_of(opaque0.begin(), opaque0.end(), [](const auto& z) { return !z.empty(); });
    if (!drawn0) {
        // Every 0 is where nothing was drawn: index 0 fully transparent.
        ccimagepal p = pal;
        // Changed in a copy, since pal belongs to the caller.
        p.rgba[3] = 0;
        std::vector<ccindexrows> rows;
        for (size_t i = 0; i < n; ++i) rows.push_back({px + i * frame, w, h, size_t(w)});
        ccbadindex bad;
        if (ccmapindexed(p, rgb, nearest, keep, rows.data(), rows.size(), bad) != ccindexed::refused) return;
        // There is one rows entry per frame, so bad.rows picks the frame, and first turns it into
        // the number shown to the user.
        const std::string where = ccfmt("frame %d: pixel (%d, %d)", first[bad.rows], bad.x, bad.y);
        if (bad.nocolour)
            ccthrow(cccontent, file,
                    ccfmt("%s has index %d, which the sprite's palette does not hold (--keep-indices takes the "
                          "indices as they are)",
                          where.c_str(), bad.index));
        ccthrow(cccontent, file,
                ccfmt("%s has colour #%02x%02x%02x, which is not in the palette (--nearest takes the nearest, "
                      "--keep-indices the indices as they are)",
                      where.c_str(), bad.rgb[0], bad.rgb[1], bad.rgb[2]));
    }
    // A drawn 0 (a background layer, or another transparent index) is a
    // colour of its own: the same rule, told apart pixel by pixel.
    if (keep) return;
    bool used[256] = {};
    for (size_t k = 0; k < n * frame; ++k) used[px[k]] = true;
    used[0] = drawn0;
    bool agree = true;
    for (int i = 0; i < 256 && agree; ++i) agree = !used[i] || ccpalagrees(pal, rgb, i);
    // When each index in use already means the same colour in both palettes, the pixels can stay
    // as they are.
    if (agree) return;
    std::vector<uint8_t> col(frame * 4);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* q = px + i * frame;
        // Pixels not copied below stay all zero, alpha included, so an empty 0 is told apart from
        // a drawn one.
        std::fill(col.begin(), col.end(), 0);
        for (size_t k = 0; k < frame; ++k)
            if (q[k] != 0 || (!opaque0[i].empty() && opaque0[i][k]))
                std::memcpy(&col[4 * k], pal.rgba + 4 * size_t(q[k]), 4);
        ccasematch(col.data(), frame, rgb, nearest, q, file, ccfmt("frame %d", first[i]), w);
    }
}
