// The PCX inner loops for any machine: plain C++, eight bytes a word.
#include <algorithm>
#include <bit>
#include <cstring>
#include "image/pcxcodec.h"

namespace {

constexpr uint64_t bytes = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
constexpr uint64_t evenbytes = 0x00FF00FF00FF00FFULL;
// Run codes of one in the even bytes.
constexpr uint64_t codesofone = 0xC1 * (bytes & evenbytes);

[[maybe_unused]] constexpr uint64_t byteswap(uint64_t v) {
    uint64_t r = 0;
    for (size_t i = 0; i < 8; ++i) r |= ((v >> (8 * i)) & 0xFF) << (56 - 8 * i);
    return r;
}

// Eight bytes as a word, the first in the low byte.
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = byteswap(v);
    return v;
}

inline void store64(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = byteswap(v);
    std::memcpy(p, &v, 8);
}

// Two bytes, the first in the low byte.
inline void store16(uint8_t* p, uint16_t v) {
    if constexpr (std::endian::native == std::endian::big) v = uint16_t(v << 8 | v >> 8);
    std::memcpy(p, &v, 2);
}

// The top bits of the eight bytes of t (nothing else set) as bits 0 to 7:
// one multiplication moves each to its place in the top byte.
inline uint64_t gather(uint64_t t) { return (t * 0x0002040810204081ULL) >> 56; }

// Bit j set when p[j] is a run code, for j from 0 to 63.
inline uint64_t runcodes(const uint8_t* p) {
    uint64_t m = 0;
    for (size_t i = 0; i < 8; ++i) {
        uint64_t x = load64(p + 8 * i);
        m |= gather(x & (x << 1) & highs) << (8 * i);
    }
    return m;
}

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
size_t decode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl) {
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
size_t encoderow(const uint8_t* p, int w, uint8_t* out) {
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

bool always() { return true; }

}  // namespace

const pcxcodec pcxplaincodec = {"plain", always, decode, encoderow};
