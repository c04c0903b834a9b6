// The PCX encoder with 256-bit byte compares and shuffles (AVX2): runs
// are found 32 pixels at a time, their lengths in the same registers, and
// their codes and pixels go out 8 pairs to a shuffle, looked up by the 8
// pixels' states so that lone pixels below 64 lose their codes in it.
#include "image/pcxavx2.h"
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>
#include <bit>

namespace {

// For each 8 pixels' states s[j] (the sum of s[j] 3^j; 0 where no run
// ends, 1 where a lone pixel below 64 ends one, 2 where another run ends):
// the shuffle of their 8 (code, pixel) pairs, code first, to what they
// write: the code and the pixel where s[j] is 2, the pixel alone where it
// is 1. Then bytes 0 to 31 plus 1 and plus 64; 0xFF in bytes below 32,
// and in byte 32; 32 bytes of 63 and of 2.
struct tables {
    alignas(64) uint8_t put[6561][16];
    alignas(32) uint8_t next[32], at[32], below[64], one[64], low[32], two[32];
};
constexpr tables kT = [] {
    tables t{};
    for (int i = 0; i < 6561; ++i) {
        int k = 0;
        for (int b = 0, s = i; b < 8; ++b, s /= 3) {
            if (s % 3 == 2) t.put[i][k++] = uint8_t(2 * b);
            if (s % 3) t.put[i][k++] = uint8_t(2 * b + 1);
        }
        for (; k < 16; ++k) t.put[i][k] = 0x80;
    }
    for (int i = 0; i < 32; ++i) {
        t.next[i] = uint8_t(i + 1);
        t.at[i] = uint8_t(64 + i);
        t.below[i] = 0xFF;
        t.low[i] = 63;
        t.two[i] = 2;
    }
    t.one[32] = 0xFF;
    return t;
}();

K2_AVX2 inline __m256i lanes(const uint8_t* t) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(t)); }
K2_AVX2 inline __m256i lanesfrom(const uint8_t* t) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t)); }

// v shuffled by the 16 indexes at t.
K2_AVX2 inline __m128i shuffled(__m128i v, const uint8_t* t) {
    return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

// The runs that end in the 32 pixels a at p[x] (eq: 0xFF where a pixel is
// like the next, e: the bits where it is not, not 0; same: 0xFF where a
// pixel is like the one before, not in byte 0 when a run begins there),
// the one open having begun at x + rel, written at out (two: 2 in every
// byte). Each end's run
// begins at the latest start at or before it: a running maximum of the
// starts' places plus 64. Sets rel to where the run open after the block
// began, from x + 32, and returns the end of what it wrote.
[[gnu::always_inline]] K2_AVX2 inline uint8_t* putblock(const uint8_t* p, size_t x, __m256i a, __m256i eq, __m256i same,
                                                        unsigned e, long& rel, uint8_t* out, __m256i two) {
    // A run from long before longer than 63: written as it is.
    if (rel < -31) [[unlikely]] {
        const unsigned f = _tzcnt_u32(e);
        if (long(f) + 1 - rel > 63) {
            out += pcxputrun(out, p[long(x) + rel], size_t(long(f) + 1 - rel));
            rel = long(f) + 1;
            e &= e - 1;
            if (!e) {
                rel -= 32;
                return out;
            }
            eq = _mm256_or_si256(eq, lanesfrom(kT.one + 32 - f));
        }
    }
    __m256i m = _mm256_andnot_si256(same, lanes(kT.at));
    m = _mm256_max_epu8(m, _mm256_castsi128_si256(_mm_cvtsi32_si128(int(64 + rel))));
    m = _mm256_max_epu8(m, _mm256_slli_si256(m, 1));
    m = _mm256_max_epu8(m, _mm256_slli_si256(m, 2));
    m = _mm256_max_epu8(m, _mm256_slli_si256(m, 4));
    m = _mm256_max_epu8(m, _mm256_slli_si256(m, 8));
    m = _mm256_max_epu8(m, _mm256_shuffle_epi8(_mm256_permute2x128_si256(m, m, 0x08), _mm256_set1_epi8(15)));
    // 192 plus the length, in byte j: j + 1 - m.
    const __m256i code = _mm256_sub_epi8(lanes(kT.next), m);
    // Each pixel's state, which is also the bytes it writes: 1 (2 less 1)
    // at an end after an end, below 64.
    const __m256i lone = _mm256_andnot_si256(same, _mm256_cmpeq_epi8(_mm256_min_epu8(a, lanes(kT.low)), a));
    const __m256i s = _mm256_andnot_si256(eq, _mm256_add_epi8(lone, two));
    // Each 8 pixels' entry, times 16: pairs of states, then fours, then
    // eights (in dwords 0 and 1 of each lane).
    __m256i ix = _mm256_madd_epi16(_mm256_maddubs_epi16(s, _mm256_set1_epi16(0x0301)), _mm256_set1_epi32(0x90001));
    ix = _mm256_packs_epi32(ix, ix);
    ix = _mm256_madd_epi16(ix, _mm256_set1_epi32(1296 << 16 | 16));
    // The bytes each 8 pixels write, in qwords.
    const __m256i n = _mm256_sad_epu8(s, _mm256_setzero_si256());
    alignas(32) uint32_t iv[8];
    alignas(32) uint64_t nv[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(iv), ix);
    _mm256_store_si256(reinterpret_cast<__m256i*>(nv), n);
    // Pairs 0-7 and 16-23 in lo, 8-15 and 24-31 in hi.
    const __m256i lo = _mm256_unpacklo_epi8(code, a), hi = _mm256_unpackhi_epi8(code, a);
    const uint8_t* const put = &kT.put[0][0];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(_mm256_castsi256_si128(lo), put + iv[0]));
    out += nv[0];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(_mm256_castsi256_si128(hi), put + iv[1]));
    out += nv[1];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(_mm256_extracti128_si256(lo, 1), put + iv[4]));
    out += nv[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(_mm256_extracti128_si256(hi, 1), put + iv[5]));
    out += nv[3];
    rel = long(31 - __builtin_clz(e)) - 31;
    return out;
}

// same for the 32 pixels a at p[x]: at the row's start, eq moved one
// byte on.
K2_AVX2 inline __m256i likeprev(const uint8_t* p, __m256i a, __m256i eq, size_t x) {
    if (x) return _mm256_cmpeq_epi8(a, lanesfrom(p + x - 1));
    return _mm256_alignr_epi8(eq, _mm256_permute2x128_si256(eq, eq, 0x08), 15);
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
    const size_t wz = size_t(std::max(w, 0));
    if (wz < 32) return pcxendrow(p, wz, 0, 0, out, 0);
    uint8_t* q = out;
    // The 2s in a register the compiler cannot see into, so that it keeps
    // them there instead of making them again for every block.
    __m256i two = lanes(kT.two);
    asm("" : "+x"(two));
    // Where the run open at x began, from x.
    long rel = 0;
    size_t x = 0;
    // Blocks whose next pixel is in the row; no end, no work.
    const size_t xb = wz - 32;
    for (; x < xb; x += 32) {
        const __m256i a = lanesfrom(p + x);
        const __m256i eq = _mm256_cmpeq_epi8(a, lanesfrom(p + x + 1));
        const unsigned e = ~unsigned(_mm256_movemask_epi8(eq));
        if (!e) {
            rel -= 32;
            continue;
        }
        if (e == ~0u && rel == 0 && putones(a, q)) {
            q += 64;
            continue;
        }
        q = putblock(p, x, a, eq, likeprev(p, a, eq, x), e, rel, q, two);
    }
    // The last 32 pixels, those before x taken as like their next, and the
    // last one the end of a run.
    const __m256i a = lanesfrom(p + xb);
    const __m256i b = _mm256_alignr_epi8(_mm256_permute2x128_si256(a, a, 0x81), a, 1);
    const __m256i last = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, -1);
    const __m256i eq =
        _mm256_andnot_si256(last, _mm256_or_si256(_mm256_cmpeq_epi8(a, b), lanesfrom(kT.below + 32 - (x - xb))));
    const unsigned e = ~unsigned(_mm256_movemask_epi8(eq));
    rel += long(x - xb);
    q = putblock(p, xb, a, eq, likeprev(p, a, eq, xb), e, rel, q, two);
    if (w & 1) *q++ = 0;
    return size_t(q - out);
}

#endif
