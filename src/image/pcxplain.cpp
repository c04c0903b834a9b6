// The PCX inner loops for any machine (with SSE2 where there is one).
#include <algorithm>
#include <cstring>
#include "image/pcxcodec.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

#ifdef __SSE2__
// Bit j set when p[j] is a run code, for j from 0 to 63.
uint64_t runcodes(const uint8_t* p) {
    const __m128i top = _mm_set1_epi8(char(0xC0));
    uint64_t m = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), top);
        m |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, top)))) << (16 * i);
    }
    return m;
}
#else
uint64_t runcodes(const uint8_t* p) {
    uint64_t m = 0;
    for (int j = 0; j < 64; ++j) m |= uint64_t((p[j] & 0xC0) == 0xC0) << j;
    return m;
}
#endif

// Pixels a code gives (a run code's count, or 1), and 16 bytes of each
// value: a code is a table load and four 16-byte stores, whatever its count.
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

// Of 64 bytes that begin with a code, whose run codes are the bits of rc:
// the bytes that are the values of run codes. A value can itself look like
// a run code, so in a stretch of such bytes every second one is a value;
// the stretches are found with one addition, as an escape character and
// the character it escapes are found in text.
inline uint64_t runvalues(uint64_t rc) {
    const uint64_t even = 0x5555555555555555ULL;
    uint64_t follows = rc << 1;
    uint64_t oddstarts = rc & ~even & ~follows;
    uint64_t evenstarts = oddstarts + rc;
    return (even ^ (evenstarts << 1)) & follows;
}

// The code at i of p: fills at out and returns its count, cut to lim when
// asked; next is where the code after it begins.
template <bool cut>
inline size_t putcode(const uint8_t* p, size_t i, uint8_t* out, size_t lim, size_t& next) {
    uint8_t c = p[i];
    size_t run = c >= 0xC0;
    uint8_t v = p[i + run];
    size_t k = tables.count[c];
    if (cut) k = std::min(k, lim);
    for (size_t f = 0; f < 64; f += 16) std::memcpy(out + f, tables.fill[v], 16);
    next = i + 1 + run;
    return k;
}

// 64 bytes at a time: where every code begins is known up front, so the
// codes are taken one after the other with no branch on the data and no
// load to find the next.
size_t decode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl) {
    // Below safe no code can reach the end of the line.
    const size_t safe = bpl > 63 ? bpl - 63 : 0;
    const uint8_t* p = *in;
    while (p <= stop && n < bpl) {
        uint64_t rc = runcodes(p);
        uint64_t starts = ~runvalues(rc);
        size_t next = 0;
        while (starts && n < safe) {
            size_t i = size_t(__builtin_ctzll(starts));
            starts &= starts - 1;
            n += putcode<false>(p, i, line + n, 0, next);
        }
        while (starts && n < bpl) {
            size_t i = size_t(__builtin_ctzll(starts));
            starts &= starts - 1;
            n += putcode<true>(p, i, line + n, bpl - n, next);
        }
        p += next;
    }
    *in = p;
    return n;
}

// Writes a run of len pixels of v: runs of 63 while it is longer, then
// the rest as a run, or as the pixel itself when it is one pixel below 64.
// Each code goes out as one 2-byte store; a lone pixel's second byte is
// overwritten by what follows (out has a byte to spare).
inline size_t putrun(uint8_t* out, uint8_t v, int len) {
    size_t o = 0;
    if (len > 63) [[unlikely]] {
        const uint16_t full = uint16_t(255 | (v << 8));
        for (; len > 63; len -= 63, o += 2) std::memcpy(out + o, &full, 2);
    }
    size_t code = len > 1 || v >= 64;
    unsigned mask = 0u - unsigned(code);
    uint16_t t = uint16_t(((v & ~mask) | ((192 + len) & mask)) | (v << 8));
    std::memcpy(out + o, &t, 2);
    return o + 1 + code;
}

// Runs are found from the places where a pixel differs from the one
// before it, 64 pixels at a time.
size_t encoderow(const uint8_t* p, int w, uint8_t* out) {
    size_t o = 0;
    int start = 0, x = 1;
#ifdef __SSE2__
    for (; x + 64 <= w; x += 64) {
        uint64_t m = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t* q = p + x + 16 * i;
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
            m |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))) << (16 * i);
        }
        m = ~m;
        while (m) {
            int e = x + __builtin_ctzll(m);
            m &= m - 1;
            o += putrun(out + o, p[start], e - start);
            start = e;
        }
    }
#endif
    for (; x < w; ++x)
        if (p[x] != p[x - 1]) {
            o += putrun(out + o, p[start], x - start);
            start = x;
        }
    if (w > 0) o += putrun(out + o, p[start], w - start);
    if (w & 1) out[o++] = 0;
    return o;
}

bool always() { return true; }

}  // namespace

const pcxcodec pcxplaincodec = {"plain", always, decode, encoderow};
