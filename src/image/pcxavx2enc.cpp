// The PCX encoder with 256-bit byte compares and shuffles (AVX2): runs
// are found 32 pixels at a time, their lengths in the same registers, and
// their codes and pixels go out 8 pairs to a shuffle.
#include "image/pcxavx2.h"
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>
#include <bit>

namespace {

// A shuffle of 8 pairs of pixel and code (2-byte elements, the pixel
// first), and the bytes of the pairs it takes.
struct shuffle {
    uint8_t idx[16];
    uint64_t bytes, pad;
};
// For each 8-bit mask: the pairs of its set bits, in order, then zeros,
// as they are (pack) and code first (put); all 8 pairs code first, the
// codes of its set bits left out (drop). Bytes 0 to 31 plus 1 and plus 64;
// 0xFF in bytes below 32, and in byte 32.
struct tables {
    alignas(32) uint8_t next[32], at[32], below[64], one[64];
    shuffle pack[256], put[256], drop[256];
};
constexpr void makeshuffles(shuffle* t, int kind) {
    for (int m = 0; m < 256; ++m) {
        int k = 0, n = 0;
        for (int b = 0; b < 8; ++b) {
            const bool set = m & (1 << b);
            n += set;
            if (kind == 0 && set) t[m].idx[k++] = uint8_t(2 * b);
            if (kind < 2 ? set : !set) t[m].idx[k++] = uint8_t(2 * b + 1);
            if (kind != 0 && (kind == 2 || set)) t[m].idx[k++] = uint8_t(2 * b);
        }
        for (; k < 16; ++k) t[m].idx[k] = 0x80;
        t[m].bytes = uint64_t(kind == 2 ? 0 : 2 * n);
    }
}
constexpr tables kT = [] {
    tables t{};
    for (int i = 0; i < 32; ++i) {
        t.next[i] = uint8_t(i + 1);
        t.at[i] = uint8_t(64 + i);
        t.below[i] = 0xFF;
    }
    t.one[32] = 0xFF;
    makeshuffles(t.pack, 0);
    makeshuffles(t.put, 1);
    makeshuffles(t.drop, 2);
    return t;
}();

K2_AVX2 inline __m256i lanes(const uint8_t* t) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(t)); }
K2_AVX2 inline __m256i lanesfrom(const uint8_t* t) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t)); }

// The entry of t at byte i (an 8-bit mask times 32).
inline const shuffle& entry(const shuffle* t, unsigned i) {
    return *reinterpret_cast<const shuffle*>(reinterpret_cast<const uint8_t*>(t) + i);
}
K2_AVX2 inline __m128i shuffled(__m128i v, const shuffle& s) {
    return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.idx)));
}

// Packed pairs v0 and v1, their codes below 128 (those of lone pixels
// below 64, and the zeros after the pairs) left out, at out0 and out1.
K2_AVX2 inline void putdropped(__m128i v0, __m128i v1, uint8_t* out0, uint8_t* out1) {
    const unsigned d = ~unsigned(_mm_movemask_epi8(_mm_packs_epi16(v0, v1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out0), shuffled(v0, entry(kT.drop, (d << 5) & 0x1FE0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out1), shuffled(v1, entry(kT.drop, (d >> 3) & 0x1FE0)));
}

// The runs that end in the 32 pixels a at p[x] (eq: 0xFF where a pixel is
// like the next, e: the bits where it is not, not 0; same: 0xFF where a
// pixel is like the one before, not in byte 0 when a run begins there),
// the one open having begun at x + rel, written at out. Each end's run
// begins at the latest start at or before it: a running maximum of the
// starts' places plus 64. Sets rel to where the run open after the block
// began, from x + 32, and returns the end of what it wrote.
[[gnu::always_inline]] K2_AVX2 inline uint8_t* putblock(const uint8_t* p, size_t x, __m256i a, __m256i eq, __m256i same,
                                                        unsigned e, long& rel, uint8_t* out) {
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
    // Lone pixels below 64: an end after an end; their codes are left out.
    const __m256i low = _mm256_set1_epi8(63);
    const __m256i lone =
        _mm256_andnot_si256(eq, _mm256_andnot_si256(same, _mm256_cmpeq_epi8(_mm256_max_epu8(a, low), low)));
    // Pairs 0-7 and 16-23 in lo, 8-15 and 24-31 in hi; m times 32 for each.
    const unsigned m0 = std::rotr(e, 27) & 0x1FE0, m1 = std::rotr(e, 3) & 0x1FE0, m2 = std::rotr(e, 11) & 0x1FE0,
                   m3 = std::rotr(e, 19) & 0x1FE0;
    const unsigned l = unsigned(_mm256_movemask_epi8(lone));
    if (!l) {
        const __m256i lo = _mm256_unpacklo_epi8(a, code), hi = _mm256_unpackhi_epi8(a, code);
        const shuffle &s0 = entry(kT.put, m0), &s1 = entry(kT.put, m1), &s2 = entry(kT.put, m2),
                      &s3 = entry(kT.put, m3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(_mm256_castsi256_si128(lo), s0));
        out += s0.bytes;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(_mm256_castsi256_si128(hi), s1));
        out += s1.bytes;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(_mm256_extracti128_si256(lo, 1), s2));
        out += s2.bytes;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(_mm256_extracti128_si256(hi, 1), s3));
        out += s3.bytes;
    } else {
        const __m256i marked = _mm256_andnot_si256(lone, code);
        const __m256i lo = _mm256_unpacklo_epi8(a, marked), hi = _mm256_unpackhi_epi8(a, marked);
        const shuffle &s0 = entry(kT.pack, m0), &s1 = entry(kT.pack, m1), &s2 = entry(kT.pack, m2),
                      &s3 = entry(kT.pack, m3);
        // Two bytes for each pair, one less for each lone pixel.
        uint8_t* const out1 = out + s0.bytes - _mm_popcnt_u32(l & 0xFF);
        uint8_t* const out2 = out1 + s1.bytes - _mm_popcnt_u32(l & 0xFF00);
        uint8_t* const out3 = out2 + s2.bytes - _mm_popcnt_u32(l & 0xFF0000);
        putdropped(shuffled(_mm256_castsi256_si128(lo), s0), shuffled(_mm256_castsi256_si128(hi), s1), out, out1);
        putdropped(shuffled(_mm256_extracti128_si256(lo, 1), s2), shuffled(_mm256_extracti128_si256(hi, 1), s3), out2,
                   out3);
        out = out3 + s3.bytes - _mm_popcnt_u32(l >> 24);
    }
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
        q = putblock(p, x, a, eq, likeprev(p, a, eq, x), e, rel, q);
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
    q = putblock(p, xb, a, eq, likeprev(p, a, eq, xb), e, rel, q);
    if (w & 1) *q++ = 0;
    return size_t(q - out);
}

#endif
