// The PCX encoder with 256-bit byte compares and shuffles (AVX2): runs
// are found 64 pixels at a time and written 16 pixels at a time from where
// they end.
#include "image/pcxavx2.h"
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>

using namespace pcxavx2;

namespace {

// The runs that end in the 16 pixels at p (bit i of e: p[i] differs from
// p[i + 1]), the one still open having begun at rel (0 or below) as code
// and pixel pairs, the codes of lone pixels below 64 left out. Each end's
// run begins at the latest start at or before it: a running maximum of the
// starts' places. Returns the bytes written, or -1 (nothing written) when
// a run is longer than 63; rel becomes where the run open after the 16
// pixels began, from the next 16.
K2_AVX2 inline long putends(const uint8_t* p, unsigned e, long& rel, uint8_t* out) {
    if (rel < -64) return -1;
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i ends = bytemask(e), starts = bytemask(e << 1);
    const __m128i at = _mm_setr_epi8(64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79);
    __m128i m = _mm_and_si128(starts, at);
    m = _mm_max_epu8(m, _mm_slli_si128(m, 1));
    m = _mm_max_epu8(m, _mm_slli_si128(m, 2));
    m = _mm_max_epu8(m, _mm_slli_si128(m, 4));
    m = _mm_max_epu8(m, _mm_slli_si128(m, 8));
    // The run still open, last: what passes from one call to the next
    // stays in plain registers.
    m = _mm_max_epu8(m, _mm_set1_epi8(char(64 + rel)));
    const __m128i len = _mm_sub_epi8(_mm_add_epi8(at, _mm_set1_epi8(1)), m);
    if (_mm_movemask_epi8(_mm_and_si128(ends, _mm_cmpgt_epi8(len, _mm_set1_epi8(63))))) return -1;
    const __m128i low = _mm_set1_epi8(63);
    const __m128i lone = _mm_and_si128(_mm_cmpeq_epi8(len, _mm_set1_epi8(1)), _mm_cmpeq_epi8(_mm_min_epu8(x, low), x));
    const __m128i code = _mm_add_epi8(len, _mm_set1_epi8(char(192)));
    const __m128i keepcode = _mm_andnot_si128(lone, ends);
    const unsigned klo = unsigned(_mm_movemask_epi8(_mm_unpacklo_epi8(keepcode, ends)));
    const unsigned khi = unsigned(_mm_movemask_epi8(_mm_unpackhi_epi8(keepcode, ends)));
    size_t o = compress(_mm_unpacklo_epi8(code, x), klo, out);
    o += compress(_mm_unpackhi_epi8(code, x), khi, out + o);
    const unsigned st = (e << 1) & 0xFFFF;
    rel = (e & 0x8000) ? 0 : st ? long(31 - __builtin_clz(st)) - 16 : rel - 16;
    return long(o);
}

// Runs end where a pixel differs from the next, found 64 pixels at a time.
// Pixels that are each a run of one go through shuffles: each a run code
// of one and the pixel, the code left out below 64; other runs 16 pixels
// at a time as the ends of runs, or one at a time where a run is long.
}  // namespace

K2_AVX2 size_t pcxavx2encoderow(const uint8_t* p, int w, uint8_t* out) {
    size_t o = 0, start = 0, x = 0;
    const size_t wz = size_t(std::max(w, 0));
    const __m256i one = _mm256_set1_epi8(char(0xC1)), low = _mm256_set1_epi8(63);
    // The last 64 pixels of the row too: their ends from 31 on come from
    // the 32 pixels before b, and the row's end ends a run.
    for (; x + 64 <= wz; x += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + 32));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + 1));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + 31));
        const uint64_t same = uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, a1)))) |
                              uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b0, b)))) << 31;
        const uint64_t last = x + 64 < wz ? uint64_t(p[x + 63] != p[x + 64]) : 1;
        uint64_t e = (~same & ~(1ULL << 63)) | last << 63;
        if (!e) continue;
        if (e == ~0ULL && start == x) {
            for (size_t h = 0; h < 2; ++h) {
                const __m256i px = h ? b : a;
                // In lane order: pairs of code and pixel for 8 pixels each.
                const __m256i lo = _mm256_unpacklo_epi8(one, px), hi = _mm256_unpackhi_epi8(one, px);
                const __m256i r0 = _mm256_permute2x128_si256(lo, hi, 0x20),
                              r1 = _mm256_permute2x128_si256(lo, hi, 0x31);
                // Codes kept for pixels of 64 and above; every pixel kept.
                const __m256i small = _mm256_cmpeq_epi8(_mm256_min_epu8(px, low), px);
                if (_mm256_testz_si256(small, small)) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), r0);
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o + 32), r1);
                    o += 64;
                    continue;
                }
                const __m256i all = _mm256_set1_epi8(-1), big = _mm256_xor_si256(small, all);
                const __m256i klo = _mm256_unpacklo_epi8(big, all), khi = _mm256_unpackhi_epi8(big, all);
                const uint64_t keep =
                    unsigned(_mm256_movemask_epi8(_mm256_permute2x128_si256(klo, khi, 0x20))) |
                    uint64_t(unsigned(_mm256_movemask_epi8(_mm256_permute2x128_si256(klo, khi, 0x31)))) << 32;
                alignas(32) uint8_t pairs[64];
                _mm256_store_si256(reinterpret_cast<__m256i*>(pairs), r0);
                _mm256_store_si256(reinterpret_cast<__m256i*>(pairs + 32), r1);
                for (size_t q = 0; q < 4; ++q) o += compress16(pairs + 16 * q, unsigned(keep >> (16 * q)), out + o);
            }
            start = x + 64;
            continue;
        }
        for (size_t q = 0; q < 64; q += 16) {
            unsigned eq = unsigned(e >> q) & 0xFFFF;
            if (!eq) continue;
            long rel = long(start) - long(x + q);
            const long k = putends(p + x + q, eq, rel, out + o);
            if (k >= 0) {
                o += size_t(k);
                start = size_t(long(x + q + 16) + rel);
                continue;
            }
            for (; eq; eq &= eq - 1) {
                const size_t end = x + q + size_t(_tzcnt_u32(eq)) + 1;
                o += pcxputrun(out + o, p[start], end - start);
                start = end;
            }
        }
    }
    return pcxendrow(p, wz, x, start, out, o);
}

#endif
