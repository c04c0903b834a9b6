// The PCX encoder for any machine: plain C++, eight bytes a word.
#include <algorithm>
#include <bit>
#include <cstring>
#include "image/pcxcodec.h"
#include "image/pcxwords.h"

using namespace pcxword;

namespace {

// Bit j set when p[j] differs from p[j + 1], for j from 0 to 63.
// The byte after the 64 is after, so that the 64 may end the row.
inline uint64_t runends(const uint8_t* p, uint8_t after) {
    uint64_t m = 0;
    for (size_t i = 0; i < 8; ++i) {
        const uint64_t v = load64(p + 8 * i);
        const uint64_t next = i < 7 ? load64(p + 8 * i + 1) : v >> 8 | uint64_t(after) << 56;
        const uint64_t d = v ^ next;
        m |= gather((((d & ~highs) + ~highs) | d) & highs) << (8 * i);
    }
    return m;
}
// Whether all eight pixels of x are 64 or above.
inline bool allcoded(uint64_t x) { return ((x | x << 1) & highs) == highs; }

// Eight lone pixels of 64 and above, x, as eight runs of one.
inline void putones(uint8_t* out, uint64_t x) {
    for (size_t h = 0; h < 2; ++h) {
        uint64_t y = (x >> (32 * h)) & 0xFFFFFFFFULL;
        y = (y | y << 16) & 0x0000FFFF0000FFFFULL;
        y = (y | y << 8) & evenbytes;
        store64(out + 8 * h, y << 8 | codesofone);
    }
}

// The first byte a lone pixel is written with: itself below 64, else the
// run code of one.
struct lonetable {
    uint8_t first[256];
};
constexpr lonetable lone = [] {
    lonetable t{};
    for (int v = 0; v < 256; ++v) t.first[v] = uint8_t(v < 64 ? v : 193);
    return t;
}();

// A run of at most 63 pixels as pcxputrun writes it, with no branch: its
// first byte is a run code exactly when its top bit is set.
inline size_t putshortrun(uint8_t* out, uint8_t v, size_t len) {
    const unsigned l = lone.first[v], many = 0u - unsigned(len > 1);
    const unsigned first = l ^ ((l ^ unsigned(192 + len)) & many);
    store16(out, uint16_t(first | unsigned(v) << 8));
    return 1 + (first >> 7);
}

// Runs end where a pixel differs from the next, found 64 pixels at a time;
// 64 pixels that are each a run of one above 63 go at once.
}  // namespace

size_t pcxplainencoderow(const uint8_t* p, int w, uint8_t* out) {
    size_t o = 0, start = 0, x = 0;
    const size_t wz = size_t(std::max(w, 0));
    // The row's last 64 pixels too: a byte unlike the last ends the row.
    for (; x + 64 <= wz; x += 64) {
        uint64_t e = runends(p + x, x + 64 < wz ? p[x + 64] : uint8_t(~p[x + 63]));
        if (e == ~0ULL && start == x) {
            bool all = true;
            for (size_t i = 0; i < 8 && all; ++i) all = allcoded(load64(p + x + 8 * i));
            if (all) {
                for (size_t i = 0; i < 8; ++i) putones(out + o + 16 * i, load64(p + x + 8 * i));
                o += 128;
                start = x + 64;
                continue;
            }
        }
        if (!e) continue;
        // Only the first run to end here can be longer than 63 pixels.
        size_t end = x + size_t(std::countr_zero(e)) + 1;
        e &= e - 1;
        o += pcxputrun(out + o, p[start], end - start);
        start = end;
        for (; e; e &= e - 1) {
            end = x + size_t(std::countr_zero(e)) + 1;
            o += putshortrun(out + o, p[start], end - start);
            start = end;
        }
    }
    return pcxendrow(p, wz, x, start, out, o);
}
