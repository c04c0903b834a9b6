#include "ccpngfilter.h"
#include <cstdlib>
#include <cstring>
#include <vector>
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

// K rows of Paeth at once, rows[k] the pixels of the row under
// rows[k - 1] (rows[0] under prev): row k runs k bytes behind row k - 1,
// so that what it needs of the row above is done, and the K chains of
// left bytes overlap.
template <int K>
void unpaethrows(uint8_t* const* rows, const uint8_t* prev, size_t n) {
    int a[K] = {}, c[K] = {};
    auto cell = [&](int k, size_t x) {
        const int b = k ? rows[k - 1][x] : prev[x], d = b - c[k], e = a[k] - c[k];
        const int pa = std::abs(d), pb = std::abs(e), pc = std::abs(d + e);
        const int bc = pb <= pc ? b : c[k];
        const int pred = ((pa <= pb) & (pa <= pc)) ? a[k] : bc;
        a[k] = rows[k][x] = uint8_t(rows[k][x] + pred);
        c[k] = b;
    };
    const size_t lag = K - 1;
    for (size_t i = 0; i < lag && i < n; ++i)
        for (int k = 0; size_t(k) <= i; ++k) cell(k, i - size_t(k));
    for (size_t i = lag; i < n; ++i)
        for (int k = 0; k < K; ++k) cell(k, i - size_t(k));
    for (size_t i = n; i < n + lag; ++i)
        for (int k = 0; k < K; ++k)
            if (i - size_t(k) < n && i >= size_t(k)) cell(k, i - size_t(k));
}

#if defined(__SSE2__)
// The 8 x 8 block of 16-bit values v, rows for columns.
void transpose8(__m128i* v) {
    __m128i t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm_unpacklo_epi16(v[k], v[k + 1]);
        t[k + 1] = _mm_unpackhi_epi16(v[k], v[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = _mm_unpacklo_epi32(t[k], t[k + 2]);
        u[k + 1] = _mm_unpackhi_epi32(t[k], t[k + 2]);
        u[k + 2] = _mm_unpacklo_epi32(t[k + 1], t[k + 3]);
        u[k + 3] = _mm_unpackhi_epi32(t[k + 1], t[k + 3]);
    }
    for (int k = 0; k < 4; ++k) {
        v[2 * k] = _mm_unpacklo_epi64(u[k], u[k + 4]);
        v[2 * k + 1] = _mm_unpackhi_epi64(u[k], u[k + 4]);
    }
}

// 8 * G rows of Paeth at once, row k in lane k % 8 of 16 bits of vector
// k / 8, k bytes behind row k - 1: each step takes every row a byte on,
// and the byte above row k is row k - 1's of the step before. The rows are
// undone in copies with zeros before and after them (the first bytes in,
// lanes ahead of their row's start, or past its end, read those zeros).
template <int G>
void unpaeth8(uint8_t* const* rows, const uint8_t* prev, size_t n) {
    constexpr int R = 8 * G;
    constexpr size_t pad = R;
    const size_t width = n + 3 * pad;
    thread_local std::vector<uint8_t> scratch;
    scratch.assign((R + 1) * width, 0);
    uint8_t* s[R + 1];
    for (int k = 0; k <= R; ++k) {
        s[k] = scratch.data() + size_t(k) * width + pad;
        std::memcpy(s[k], k < R ? rows[k] : prev, n);
    }
    const __m128i zero = _mm_setzero_si128(), low = _mm_set_epi16(0, 0, 0, 0, 0, 0, 0, -1),
                  bytes = _mm_set1_epi16(0xff);
    __m128i a[G], c[G];
    for (int g = 0; g < G; ++g) a[g] = c[g] = zero;
    for (size_t i = 0; i < n + R - 1; i += 8) {
        __m128i v[G][8];
        for (int g = 0; g < G; ++g) {
            for (int k = 0; k < 8; ++k) {
                const uint8_t* p = s[8 * g + k] + i - size_t(8 * g + k);
                v[g][k] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
            }
            transpose8(v[g]);
        }
        __m128i above = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s[R] + i)), zero);
        for (int j = 0; j < 8; ++j) {
            __m128i top = _mm_and_si128(above, low);
            above = _mm_srli_si128(above, 2);
            for (int g = 0; g < G; ++g) {
                const __m128i b = _mm_or_si128(_mm_slli_si128(a[g], 2), top);
                top = _mm_srli_si128(a[g], 14);
                const __m128i d = _mm_sub_epi16(b, c[g]), e = _mm_sub_epi16(a[g], c[g]), de = _mm_add_epi16(d, e);
                const __m128i pa = _mm_max_epi16(d, _mm_sub_epi16(zero, d)),
                              pb = _mm_max_epi16(e, _mm_sub_epi16(zero, e)),
                              pc = _mm_max_epi16(de, _mm_sub_epi16(zero, de));
                const __m128i notb = _mm_cmpgt_epi16(pb, pc);
                const __m128i bc = _mm_or_si128(_mm_and_si128(notb, c[g]), _mm_andnot_si128(notb, b));
                const __m128i nota = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
                const __m128i pred = _mm_or_si128(_mm_and_si128(nota, bc), _mm_andnot_si128(nota, a[g]));
                a[g] = v[g][j] = _mm_and_si128(_mm_add_epi16(v[g][j], pred), bytes);
                c[g] = b;
            }
        }
        for (int g = 0; g < G; ++g) {
            transpose8(v[g]);
            for (int k = 0; k < 8; ++k) {
                uint8_t* p = s[8 * g + k] + i - size_t(8 * g + k);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v[g][k], v[g][k]));
            }
        }
    }
    for (int k = 0; k < R; ++k) std::memcpy(rows[k], s[k], n);
}
#endif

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

size_t ccunfilterrows(uint8_t* row, const uint8_t* prev, size_t n, size_t stride, size_t count) {
    size_t y = 0;
    // The rows of Paeth from r on, up to k of them, made ready to be undone
    // together: as many as there are (k) or none.
    auto paeths = [&](uint8_t* r, size_t k, uint8_t** rows) {
        if (y + k > count) return false;
        for (size_t i = 0; i < k; ++i)
            if (r[i * stride] != 4) return false;
        for (size_t i = 0; i < k; ++i) {
            r[i * stride] = 0;
            rows[i] = r + i * stride + 1;
        }
        return true;
    };
    while (y < count) {
        uint8_t* r = row + y * stride;
        const uint8_t* above = y ? r - stride + 1 : prev;
        uint8_t* rows[16];
        if (above && n > 0) {
#if defined(__SSE2__)
            if (paeths(r, 16, rows)) {
                unpaeth8<2>(rows, above, n);
                y += 16;
                continue;
            }
            if (paeths(r, 8, rows)) {
                unpaeth8<1>(rows, above, n);
                y += 8;
                continue;
            }
#endif
            if (paeths(r, 4, rows)) {
                unpaethrows<4>(rows, above, n);
                y += 4;
                continue;
            }
        }
        if (!ccunfilterrow(r, above, n)) break;
        ++y;
    }
    return y;
}
