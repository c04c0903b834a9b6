// The PCX decoder for any machine: plain C++, eight bytes a word.
#include <algorithm>
#include <bit>
#include <cstring>
#include "image/pcxcodec.h"
#include "image/pcxwords.h"

using namespace pcxword;

namespace {

// Bit j set when p[j] is a run code, for j from 0 to 63.
inline uint64_t runcodes(const uint8_t* p) {
    uint64_t m = 0;
    for (size_t i = 0; i < 8; ++i) {
        uint64_t x = load64(p + 8 * i);
        m |= gather(x & (x << 1) & highs) << (8 * i);
    }
    return m;
}
// Pixels a code gives (a run code's count, or 1), and 16 bytes of each
// value: a code is a table load and a 16-byte store or two.
struct codetables {
    uint8_t count[256];
    alignas(16) uint8_t fill[256][16];
};
constexpr codetables tables = [] {
    codetables t{};
    for (int c = 0; c < 256; ++c) {
        t.count[c] = uint8_t(c >= 0xC0 ? c & 0x3F : 1);
        for (int i = 0; i < 16; ++i) t.fill[c][i] = uint8_t(c);
    }
    return t;
}();

// The code at i of p: fills at out and returns its count, cut to lim when
// asked; next is where the code after it begins.
template <bool cut>
inline size_t putcode(const uint8_t* p, size_t i, uint8_t* out, size_t lim, size_t& next) {
    uint8_t c = p[i];
    size_t run = c >= 0xC0;
    uint8_t v = p[i + run];
    size_t k = tables.count[c];
    if (cut) k = std::min(k, lim);
    std::memcpy(out, tables.fill[v], 16);
    if (k > 16) [[unlikely]]
        for (size_t f = 16; f < k; f += 16) std::memcpy(out + f, tables.fill[v], 16);
    next = i + 1 + run;
    return k;
}

// Whether the 64 bytes at p are 32 runs of one pixel each.
inline bool pairsofone(const uint8_t* p) {
    uint64_t bad = 0;
    for (size_t i = 0; i < 8; ++i) bad |= (load64(p + 8 * i) & evenbytes) ^ codesofone;
    return bad == 0;
}

// The values of the 32 runs of one at p.
inline void putpairs(const uint8_t* p, uint8_t* out) {
    for (size_t i = 0; i < 8; i += 2) {
        uint64_t a = (load64(p + 8 * i) >> 8) & evenbytes, b = (load64(p + 8 * i + 8) >> 8) & evenbytes;
        a = (a | a >> 8) & 0x0000FFFF0000FFFFULL;
        b = (b | b >> 8) & 0x0000FFFF0000FFFFULL;
        a = (a | a >> 16) & 0xFFFFFFFFULL;
        b = (b | b >> 16) & 0xFFFFFFFFULL;
        store64(out + 4 * i, a | b << 32);
    }
}

// 64 bytes at a time: where every code begins is known up front, so the
// codes are taken one after the other with no branch on the data and no
// load to find the next. Bytes that are all pixels, or all runs of one,
// go at once.
}  // namespace

size_t pcxplaindecode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl) {
    // Below safe no code can reach the end of the line.
    const size_t safe = bpl > 63 ? bpl - 63 : 0;
    const uint8_t* p = *in;
    while (p <= stop && n < bpl) {
        // Runs of one pixel each, as long as they last.
        while (n + 32 <= bpl && (load64(p) & evenbytes) == codesofone && pairsofone(p)) {
            putpairs(p, line + n);
            n += 32;
            p += 64;
            if (p > stop) break;
        }
        if (p > stop || n >= bpl) break;
        uint64_t rc = runcodes(p);
        if (n + 64 <= bpl) {
            if (rc == 0) {
                std::memcpy(line + n, p, 64);
                n += 64;
                p += 64;
                continue;
            }
        }
        uint64_t starts = ~runvalues(rc);
        size_t next = 0;
        for (; starts && n < safe; starts &= starts - 1)
            n += putcode<false>(p, unsigned(std::countr_zero(starts)), line + n, 0, next);
        for (; starts && n < bpl; starts &= starts - 1)
            n += putcode<true>(p, unsigned(std::countr_zero(starts)), line + n, bpl - n, next);
        p += next;
    }
    *in = p;
    return n;
}
