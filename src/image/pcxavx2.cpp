// The PCX inner loops with 256-bit byte compares and shuffles (AVX2):
// bytes that are all pixels, or all runs of one, go through shuffles;
// other codes expand 16 at a time through their running totals, and runs
// are written 16 pixels at a time from where they end.
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#include <algorithm>
#include <cstring>

#define K2_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace {

constexpr uint64_t evens = 0x5555555555555555ULL;

// For each 8-bit mask: the indexes of its set bits, in order, then 0x80.
struct compresstable {
    alignas(8) uint8_t idx[256][8];
};
constexpr compresstable kCompress = [] {
    compresstable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int b = 0; b < 8; ++b)
            if (m & (1 << b)) t.idx[m][k++] = uint8_t(b);
        for (; k < 8; ++k) t.idx[m][k] = 0x80;
    }
    return t;
}();

// Bit j set when p[j] is a run code, for j from 0 to 63.
K2_AVX2 inline uint64_t runcodes(const uint8_t* p) {
    const __m256i top = _mm256_set1_epi8(char(0xC0));
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    uint64_t lo = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(a, top), a)));
    uint64_t hi = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(b, top), b)));
    return lo | hi << 32;
}

// Bytes of 0xFF where bits 0 to 15 of m are set, of 0 elsewhere.
K2_AVX2 inline __m128i bytemask(unsigned m) {
    const __m128i bits = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i b = _mm_shuffle_epi8(_mm_cvtsi32_si128(int(m)), spread);
    return _mm_cmpeq_epi8(_mm_and_si128(b, bits), bits);
}

// The 16 bytes of v with the bytes whose bits of m are clear left out,
// written at out (16 bytes may be written). Returns how many are kept.
K2_AVX2 inline size_t compress(__m128i v, unsigned m, uint8_t* out) {
    const unsigned lo = m & 0xFF, hi = (m >> 8) & 0xFF;
    uint64_t a, b;
    std::memcpy(&a, kCompress.idx[lo], 8);
    std::memcpy(&b, kCompress.idx[hi], 8);
    v = _mm_shuffle_epi8(v, _mm_set_epi64x(int64_t(b | 0x0808080808080808ULL), int64_t(a)));
    const size_t k = size_t(_mm_popcnt_u32(lo));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_unpackhi_epi64(v, v));
    return k + size_t(_mm_popcnt_u32(hi));
}

K2_AVX2 inline size_t compress16(const uint8_t* p, unsigned m, uint8_t* out) {
    return compress(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), m, out);
}

// The values of the 32 runs of one at p, at out.
K2_AVX2 inline void putpairs(const uint8_t* p, uint8_t* out) {
    const __m256i odd = _mm256_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1, 1, 3, 5, 7, 9, 11,
                                         13, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), odd);
    __m256i b = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), odd);
    // Lanes a0 a1 b0 b1 hold 8 values each in their low halves.
    __m256i ab = _mm256_unpacklo_epi64(a, b);  // a0 b0 | a1 b1
    ab = _mm256_permute4x64_epi64(ab, 0xD8);   // a0 a1 b0 b1
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), ab);
}

// Pixels a code gives (a run code's count, or 1).
struct counttable {
    uint8_t count[256];
};
constexpr counttable kCount = [] {
    counttable t{};
    for (int c = 0; c < 256; ++c) t.count[c] = uint8_t(c >= 0xC0 ? c & 0x3F : 1);
    return t;
}();

// The codes of starts at p one at a time, each a 32-byte store or two,
// cut at bpl. Returns the new n; next is where the code after the last
// one taken begins.
K2_AVX2 inline size_t putcodes(const uint8_t* p, uint64_t starts, uint8_t* line, size_t n, size_t bpl, size_t& next) {
    for (; starts && n < bpl; starts &= starts - 1) {
        const unsigned i = unsigned(_tzcnt_u64(starts));
        const uint8_t c = p[i];
        const unsigned run = c >= 0xC0;
        const __m256i v = _mm256_set1_epi8(char(p[i + run]));
        size_t k = kCount.count[c];
        k = std::min(k, bpl - n);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + n), v);
        if (k > 32) [[unlikely]]
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + n + 32), v);
        n += k;
        next = i + 1 + run;
    }
    return n;
}

// Lanes 0 to 31, plus one.
struct lanetable {
    alignas(32) uint8_t next[32];
};
constexpr lanetable kLanes = [] {
    lanetable t{};
    for (int i = 0; i < 32; ++i) t.next[i] = uint8_t(i + 1);
    return t;
}();

// Of the codes that begin at the bits of s in the 16 bytes at p: for each
// byte, its code's pixels (0 where no code begins) and value.
K2_AVX2 inline void codesof(const uint8_t* p, unsigned s, __m128i& cnt, __m128i& val) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i rc = _mm_cmpeq_epi8(_mm_max_epu8(x, top), x);
    cnt = _mm_and_si128(bytemask(s), _mm_blendv_epi8(_mm_set1_epi8(1), _mm_and_si128(x, _mm_set1_epi8(63)), rc));
    val = _mm_blendv_epi8(x, x1, rc);
}

// 32 pixels from place `from` of the codes' output: each takes the value of
// the code it falls in, the first whose running total of pixels (sums,
// capped at 127) passes its place: found by a binary search in every lane
// at once, over the 16 sums, then one shuffle of the values.
K2_AVX2 inline __m256i expand32(__m256i sums, __m256i vals, __m256i placep1) {
    const __m256i seven = _mm256_set1_epi8(7);
    __m256i pos = _mm256_and_si256(_mm256_cmpgt_epi8(placep1, _mm256_shuffle_epi8(sums, seven)), _mm256_set1_epi8(8));
    __m256i g = _mm256_shuffle_epi8(sums, _mm256_add_epi8(pos, _mm256_set1_epi8(3)));
    pos = _mm256_add_epi8(pos, _mm256_and_si256(_mm256_cmpgt_epi8(placep1, g), _mm256_set1_epi8(4)));
    g = _mm256_shuffle_epi8(sums, _mm256_add_epi8(pos, _mm256_set1_epi8(1)));
    pos = _mm256_add_epi8(pos, _mm256_and_si256(_mm256_cmpgt_epi8(placep1, g), _mm256_set1_epi8(2)));
    g = _mm256_shuffle_epi8(sums, pos);
    pos = _mm256_sub_epi8(pos, _mm256_cmpgt_epi8(placep1, g));
    return _mm256_shuffle_epi8(vals, pos);
}

// The codes that begin at the bits of s in the 16 bytes at p, written at
// out when they give at most room pixels (63 bytes past them may be
// written): up to 127 pixels through expand32 (the running totals are
// capped at 127), longer runs one code at a time. Returns the pixels, or 0
// (nothing written) when they would pass room.
K2_AVX2 inline size_t putshort(const uint8_t* p, unsigned s, uint8_t* out, size_t room) {
    __m128i cnt, val;
    codesof(p, s, cnt, val);
    const __m128i t = _mm_sad_epu8(cnt, _mm_setzero_si128());
    const size_t total = size_t(_mm_cvtsi128_si32(t)) + size_t(_mm_extract_epi16(t, 4));
    if (total > room || total == 0) return 0;
    if (total <= 127) {
        __m128i sums = _mm_adds_epi8(cnt, _mm_slli_si128(cnt, 1));
        sums = _mm_adds_epi8(sums, _mm_slli_si128(sums, 2));
        sums = _mm_adds_epi8(sums, _mm_slli_si128(sums, 4));
        sums = _mm_adds_epi8(sums, _mm_slli_si128(sums, 8));
        const __m256i s2 = _mm256_broadcastsi128_si256(sums), v2 = _mm256_broadcastsi128_si256(val);
        const __m256i placep1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes.next));
        // Both halves always: a branch on the total would be mispredicted
        // as often as not.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), expand32(s2, v2, placep1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                            expand32(s2, v2, _mm256_add_epi8(placep1, _mm256_set1_epi8(32))));
        if (total > 64) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64),
                                expand32(s2, v2, _mm256_add_epi8(placep1, _mm256_set1_epi8(64))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 96),
                                expand32(s2, v2, _mm256_add_epi8(placep1, _mm256_set1_epi8(96))));
        }
        return total;
    }
    alignas(16) uint8_t c[16], v[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(c), cnt);
    _mm_store_si128(reinterpret_cast<__m128i*>(v), val);
    size_t o = 0;
    for (; s; s &= s - 1) {
        const unsigned j = unsigned(__builtin_ctz(s));
        const __m256i f = _mm256_set1_epi8(char(v[j]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), f);
        if (c[j] > 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o + 32), f);
        o += c[j];
    }
    return total;
}

K2_AVX2 size_t decode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl) {
    const uint8_t* p = *in;
    const __m256i one = _mm256_set1_epi8(char(0xC1));
    while (p <= stop && n < bpl) {
        // 64 bytes of runs of one pixel each, as long as they last.
        while (n + 32 <= bpl) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            const uint64_t ones = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, one))) |
                                  uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, one)))) << 32;
            if ((ones & evens) != evens) break;
            putpairs(p, line + n);
            n += 32;
            p += 64;
            if (p > stop) break;
        }
        if (p > stop || n >= bpl) break;
        const uint64_t rc = runcodes(p);
        if (n + 64 <= bpl) {
            if (rc == 0) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + n),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + n + 32),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
                n += 64;
                p += 64;
                continue;
            }
            // Every byte a run code of one pixel or a pixel, the codes'
            // values with them: the pixels are the bytes that are not
            // run codes of one, of the first 63 (a run code at 63 has its
            // value beyond).
            const uint64_t starts = ~runvalues(rc);
            const uint64_t ones = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), one))) |
                                  uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
                                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), one))))
                                      << 32;
            if (((starts & rc) & ~ones) == 0) {
                const uint64_t last = starts & rc & (1ULL << 63);
                const uint64_t keep = ~(starts & rc) & ~last;
                uint8_t* out = line + n;
                for (size_t q = 0; q < 4; ++q) out += compress16(p + 16 * q, unsigned(keep >> (16 * q)), out);
                n = size_t(out - line);
                p += last ? 63 : 64;
                continue;
            }
        }
        uint64_t starts = ~runvalues(rc);
        size_t next = 0;
        // 16 bytes at a time while the line has room for their pixels.
        size_t q = 0;
        for (; q < 4; ++q) {
            const size_t k = putshort(p + 16 * q, unsigned(starts >> (16 * q)) & 0xFFFF, line + n, bpl - n);
            if (!k) break;
            n += k;
        }
        const uint64_t done = q == 4 ? starts : starts & ((1ULL << (16 * q)) - 1);
        if (done) {
            const size_t i = 63 - size_t(__builtin_clzll(done));
            next = i + 1 + ((rc >> i) & 1);
        }
        starts &= ~done;
        n = putcodes(p, starts, line, n, bpl, next);
        p += next;
    }
    *in = p;
    return n;
}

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
K2_AVX2 size_t encoderow(const uint8_t* p, int w, uint8_t* out) {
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

bool usable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

}  // namespace

const pcxcodec pcxavx2codec = {"avx2", usable, decode, encoderow};

#else

namespace {
bool never() { return false; }
}  // namespace

const pcxcodec pcxavx2codec = {"avx2", never, nullptr, nullptr};

#endif
