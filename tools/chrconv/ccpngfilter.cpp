#include "ccpngfilter.h"
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

size_t nonzero(const uint8_t* p, size_t n) {
    size_t k = 0;
    for (size_t x = 0; x < n; ++x) k += p[x] != 0;
    return k;
}

// Each byte plus the one before it, as it comes out: a running sum.
void unsub(uint8_t* p, size_t n) {
    size_t x = 0;
    uint8_t left = 0;
#if defined(__SSE2__)
    __m128i carry = _mm_setzero_si128();
    for (; x + 16 <= n; x += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi8(v, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), v);
        // The last byte in every lane.
        const __m128i hi = _mm_srli_epi16(_mm_unpackhi_epi64(_mm_shufflehi_epi16(v, 0xff), v), 8);
        carry = _mm_shuffle_epi32(_mm_or_si128(hi, _mm_slli_epi16(hi, 8)), 0);
    }
    if (x) left = p[x - 1];
#endif
    for (; x < n; ++x) left = p[x] = uint8_t(p[x] + left);
}

void unup(uint8_t* __restrict p, const uint8_t* __restrict prev, size_t n) {
    for (size_t x = 0; x < n; ++x) p[x] = uint8_t(p[x] + prev[x]);
}

void unavg(uint8_t* __restrict p, const uint8_t* __restrict prev, size_t n) {
    unsigned left = 0;
    for (size_t x = 0; x < n; ++x) left = p[x] = uint8_t(p[x] + ((left + prev[x]) >> 1));
}

// Paeth's predictor without branches: with b - c known ahead, the left
// byte a decides between a, b and c.
void unpaeth(uint8_t* __restrict p, const uint8_t* __restrict prev, size_t n) {
    int a = 0, c = 0;
    for (size_t x = 0; x < n; ++x) {
        const int b = prev[x], d = b - c, e = a - c;
        const int pa = std::abs(d), pb = std::abs(e), pc = std::abs(d + e);
        const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        a = p[x] = uint8_t(p[x] + pred);
        c = b;
    }
}

}  // namespace

void ccfilterrow(const uint8_t* px, size_t n, uint8_t* out) {
    uint8_t* d = out + 1;
    if (n) d[0] = px[0];
    for (size_t x = 1; x < n; ++x) d[x] = uint8_t(px[x] - px[x - 1]);
    out[0] = 1;
    if (nonzero(d, n) < nonzero(px, n)) return;
    out[0] = 0;
    std::memcpy(d, px, n);
}

bool ccunfilterrow(uint8_t* row, const uint8_t* prev, size_t n) {
    uint8_t* p = row + 1;
    const int type = row[0];
    if (type > 4) return false;
    row[0] = 0;
    if (!prev) {
        // Above the first row is a row of zeros: up is none, avg half a
        // sub, Paeth a sub.
        if (type == 1 || type == 4) unsub(p, n);
        if (type == 3) {
            unsigned left = 0;
            for (size_t x = 0; x < n; ++x) left = p[x] = uint8_t(p[x] + (left >> 1));
        }
        return true;
    }
    switch (type) {
    case 1: unsub(p, n); break;
    case 2: unup(p, prev, n); break;
    case 3: unavg(p, prev, n); break;
    case 4: unpaeth(p, prev, n); break;
    default: break;
    }
    return true;
}
