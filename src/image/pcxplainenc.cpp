// The PCX encoder for any machine: plain C++, 64 pixels a block.
#include <algorithm>
#include <bit>
#include <cstring>
#include "image/pcxcodec.h"
#include "image/pcxwords.h"

using namespace pcxword;

namespace {

// Bit j set when p[j] differs from p[j + 1], for j from 0 to 63 (p[64]
// is read): compares a byte at a time, which compilers do 16 at a time,
// then each eight of them gathered to bits.
inline uint64_t runends(const uint8_t* p) {
    uint8_t d[64];
    for (size_t j = 0; j < 64; ++j) d[j] = uint8_t(p[j] != p[j + 1] ? 0x80 : 0);
    uint64_t m = 0;
    for (size_t i = 0; i < 8; ++i) m |= gather(load64(d + 8 * i)) << (8 * i);
    return m;
}
// The same for the row's last 64 pixels, which end a run at their last.
inline uint64_t lastrunends(const uint8_t* p) {
    uint8_t c[65];
    std::memcpy(c, p, 64);
    c[64] = uint8_t(~p[63]);
    return runends(c);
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

// What a run of len pixels of v (len from 1 to 63) writes, at 64 v + len:
// the code (or v itself, for a lone pixel below 64) and v in the low 16
// bits, the bytes written above.
struct pairtable {
    uint32_t pair[256 * 64];
};
constexpr pairtable runpairs = [] {
    pairtable t{};
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t len = 1; len < 64; ++len)
            t.pair[64 * v + len] = len == 1 && v < 64 ? (1u << 16 | v << 8 | v) : (2u << 16 | v << 8 | (0xC0 + len));
    return t;
}();

// Writes the runs, each of at most 63 pixels, that end at the bits of e in
// the 64 pixels at b, the run before them having ended at prev (below 0,
// wrapped, when it ended before b): each one table look-up, at 64 times
// the pixel plus its place (the block's 64 made at once) less the last
// end's place, and one 2-byte store, with no branch but the loop's.
// Returns the end of what it wrote and the last end.
struct ends {
    uint8_t* q;
    uint64_t last;
};
inline ends putends(const uint8_t* b, uint64_t e, uint64_t prev, uint8_t* q) {
    const uint32_t* pairs = runpairs.pair;
    uint16_t at[64];
    for (size_t j = 0; j < 64; ++j) at[j] = uint16_t(b[j] << 6 | j);
    uint64_t last = prev;
    for (; e; e &= e - 1) {
        const uint64_t i = unsigned(std::countr_zero(e));
        const uint32_t t = pairs[at[i] - last];
        last = i;
        store16(q, uint16_t(t));
        q += t >> 16;
    }
    return {q, last};
}

// Runs end where a pixel differs from the next, found 64 pixels at a time;
// 64 pixels that are each a run of one above 63 go at once, and a first
// run longer than 63 pixels through pcxputrun.
}  // namespace

size_t pcxplainencoderow(const uint8_t* p, int w, uint8_t* out) {
    size_t o = 0, start = 0, x = 0;
    const size_t wz = size_t(std::max(w, 0));
    // The row's last 64 pixels too: a byte unlike the last ends the row.
    for (; x + 64 <= wz; x += 64) {
        uint64_t e = x + 64 < wz ? runends(p + x) : lastrunends(p + x);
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
        uint64_t prev = start - x - 1;
        if (uint64_t(std::countr_zero(e)) - prev > 63) {
            prev = unsigned(std::countr_zero(e));
            e &= e - 1;
            o += pcxputrun(out + o, p[x + prev], x + prev + 1 - start);
        }
        const ends r = putends(p + x, e, prev, out + o);
        o = size_t(r.q - out);
        start = x + r.last + 1;
    }
    return pcxendrow(p, wz, x, start, out, o);
}
