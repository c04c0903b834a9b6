// The PCX encoder with 256-bit byte compares and shuffles (AVX2): runs
// are found 32 pixels at a time, their lengths in the same registers, and
// their codes and pixels go out 8 pairs to a shuffle.
#include "image/pcxavx2.h"
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>

using namespace pcxavx2;

namespace {

// For each 8-bit mask: the 2-byte elements of its set bits, in order,
// then zeros.
struct pairtable {
    alignas(16) uint8_t idx[256 * 16];
};
constexpr pairtable kPairs = [] {
    pairtable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int b = 0; b < 8; ++b)
            if (m & (1 << b)) {
                t.idx[16 * m + k++] = uint8_t(2 * b);
                t.idx[16 * m + k++] = uint8_t(2 * b + 1);
            }
        for (; k < 16; ++k) t.idx[16 * m + k] = 0x80;
    }
    return t;
}();

// For each 8-bit mask of 8 code and pixel pairs: the bytes kept when the
// codes of its set bits are left out.
constexpr pairtable kDrops = [] {
    pairtable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int b = 0; b < 8; ++b) {
            if (!(m & (1 << b))) t.idx[16 * m + k++] = uint8_t(2 * b);
            t.idx[16 * m + k++] = uint8_t(2 * b + 1);
        }
        for (; k < 16; ++k) t.idx[16 * m + k] = 0x80;
    }
    return t;
}();

// Bytes 0 to 31 plus 1 and plus 64; 0xFF in bytes below 32, 0 after.
struct lanetable {
    alignas(32) uint8_t next[32], at[32], below[64];
};
constexpr lanetable kLanes = [] {
    lanetable t{};
    for (int i = 0; i < 32; ++i) {
        t.next[i] = uint8_t(i + 1);
        t.at[i] = uint8_t(64 + i);
        t.below[i] = 0xFF;
    }
    return t;
}();

K2_AVX2 inline __m256i lanes(const uint8_t* t) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(t)); }

// The pairs of v whose bits of m are set, m times 16: at most 16 bytes.
K2_AVX2 [[gnu::always_inline]] inline __m128i packpairs(__m128i v, unsigned m16) {
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(kPairs.idx + m16)));
}

// Packed pairs v0 and v1 written at out from o on, the codes below 128
// (lone pixels below 64, and the zeros after the pairs) left out; k0 and
// k1 are their pairs. Returns o moved past them.
K2_AVX2 [[gnu::always_inline]] inline size_t putdropped(__m128i v0, __m128i v1, unsigned k0, unsigned k1, uint8_t* out,
                                                        size_t o) {
    const unsigned d = ~unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_slli_epi16(v0, 8), _mm_slli_epi16(v1, 8))));
    const unsigned d0 = d & 0xFF, d1 = (d >> 8) & 0xFF;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                     _mm_shuffle_epi8(v0, _mm_load_si128(reinterpret_cast<const __m128i*>(kDrops.idx + 16 * d0))));
    o += k0 + 8 - _mm_popcnt_u32(d0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o),
                     _mm_shuffle_epi8(v1, _mm_load_si128(reinterpret_cast<const __m128i*>(kDrops.idx + 16 * d1))));
    return o + k1 + 8 - _mm_popcnt_u32(d1);
}

// The runs that end in the 32 pixels a at p[x] (eq: 0xFF where a pixel is
// like the next, e: the bits where it is not, not 0), the one open having
// begun at start. Each end's run begins at the latest start at or before
// it: a running maximum of the starts' places, plus 64. Moves start past
// the last end and returns the bytes written.
K2_AVX2 [[gnu::always_inline]] inline size_t putblock(const uint8_t* p, __m256i a, __m256i eq, unsigned e, size_t x,
                                                      size_t& start, uint8_t* out) {
    size_t o = 0;
    // A run open from long before: its runs of 63 until what is left ends
    // at most 63 pixels on.
    if (start + 31 < x) [[unlikely]] {
        const size_t first = x + _tzcnt_u32(e) + 1;
        for (; first - start > 63; start += 63, o += 2) {
            out[o] = 255;
            out[o + 1] = p[start];
        }
    }
    const __m256i ones = _mm256_set1_epi8(-1);
    // Starts: a pixel after an end, byte 0 only through the run open.
    const __m256i sh = _mm256_alignr_epi8(eq, _mm256_permute2x128_si256(eq, ones, 0x02), 15);
    __m256i m = _mm256_andnot_si256(sh, lanes(kLanes.at));
    m = _mm256_max_epu8(m, _mm256_castsi128_si256(_mm_cvtsi32_si128(int(64 + start - x))));
    m = _mm256_max_epu8(m, _mm256_slli_si256(m, 1));
    m = _mm256_max_epu8(m, _mm256_slli_si256(m, 2));
    m = _mm256_max_epu8(m, _mm256_slli_si256(m, 4));
    m = _mm256_max_epu8(m, _mm256_slli_si256(m, 8));
    m = _mm256_max_epu8(m, _mm256_shuffle_epi8(_mm256_permute2x128_si256(m, m, 0x08), _mm256_set1_epi8(15)));
    // 192 plus the length: 193 + x - m.
    __m256i code = _mm256_sub_epi8(lanes(kLanes.next), m);
    const __m256i low = _mm256_set1_epi8(63);
    const __m256i lone = _mm256_and_si256(_mm256_cmpeq_epi8(code, _mm256_set1_epi8(char(193))),
                                          _mm256_cmpeq_epi8(_mm256_max_epu8(a, low), low));
    const bool drop = (unsigned(_mm256_movemask_epi8(lone)) & e) != 0;
    code = _mm256_andnot_si256(lone, code);
    const __m256i lo = _mm256_unpacklo_epi8(code, a), hi = _mm256_unpackhi_epi8(code, a);
    // Pairs 0-7 and 16-23 in lo, 8-15 and 24-31 in hi; m times 16 for each.
    const unsigned m0 = (e << 4) & 0xFF0, m1 = (e >> 4) & 0xFF0, m2 = (e >> 12) & 0xFF0, m3 = (e >> 20) & 0xFF0;
    const __m128i v0 = packpairs(_mm256_castsi256_si128(lo), m0), v1 = packpairs(_mm256_castsi256_si128(hi), m1);
    const __m128i v2 = packpairs(_mm256_extracti128_si256(lo, 1), m2);
    const __m128i v3 = packpairs(_mm256_extracti128_si256(hi, 1), m3);
    const unsigned k0 = _mm_popcnt_u32(m0), k1 = _mm_popcnt_u32(m1), k2 = _mm_popcnt_u32(m2), k3 = _mm_popcnt_u32(m3);
    if (drop) {
        o = putdropped(v0, v1, k0, k1, out, o);
        o = putdropped(v2, v3, k2, k3, out, o);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v0);
        o += 2 * k0;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v1);
        o += 2 * k1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v2);
        o += 2 * k2;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), v3);
        o += 2 * k3;
    }
    start = x + 32 - size_t(__builtin_clz(e));
    return o;
}

// 32 pixels each a run of one, all 64 and above, as their pairs.
K2_AVX2 inline bool putones(__m256i a, uint8_t* out) {
    const __m256i low = _mm256_set1_epi8(63);
    const __m256i small = _mm256_cmpeq_epi8(_mm256_max_epu8(a, low), low);
    if (!_mm256_testz_si256(small, small)) return false;
    const __m256i one = _mm256_set1_epi8(char(193));
    const __m256i lo = _mm256_unpacklo_epi8(one, a), hi = _mm256_unpackhi_epi8(one, a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
    return true;
}

}  // namespace

K2_AVX2 size_t pcxavx2encoderow(const uint8_t* p, int w, uint8_t* out) {
    size_t o = 0, start = 0, x = 0;
    const size_t wz = size_t(std::max(w, 0));
    if (wz < 32) return pcxendrow(p, wz, 0, 0, out, 0);
    // Blocks whose next pixel is in the row; no end, no work.
    for (; x + 32 < wz; x += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + 1));
        const __m256i eq = _mm256_cmpeq_epi8(a, b);
        const unsigned e = ~unsigned(_mm256_movemask_epi8(eq));
        if (!e) continue;
        if (e == ~0u && start == x && putones(a, out + o)) {
            o += 64;
            start = x + 32;
            continue;
        }
        o += putblock(p, a, eq, e, x, start, out + o);
    }
    // The last 32 pixels, those before x taken as like their next, and the
    // last one the end of a run.
    const size_t xb = wz - 32;
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + xb));
    const __m256i b = _mm256_alignr_epi8(_mm256_permute2x128_si256(a, a, 0x81), a, 1);
    const __m256i done = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLanes.below + 32 - (x - xb)));
    const __m256i last = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, -1);
    const __m256i eq = _mm256_andnot_si256(last, _mm256_or_si256(_mm256_cmpeq_epi8(a, b), done));
    const unsigned e = ~unsigned(_mm256_movemask_epi8(eq));
    o += putblock(p, a, eq, e, xb, start, out + o);
    if (w & 1) out[o++] = 0;
    return o;
}

#endif
