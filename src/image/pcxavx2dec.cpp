// The PCX decoder with 256-bit byte compares and shuffles (AVX2): bytes
// that are all pixels, or all runs of one, go through shuffles; other
// codes expand 16 at a time through their running totals.
#include "image/pcxavx2.h"
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>

using namespace pcxavx2;

namespace {

constexpr uint64_t evens = 0x5555555555555555ULL;

// Bit j set when p[j] is a run code, for j from 0 to 63.
K2_AVX2 inline uint64_t runcodes(const uint8_t* p) {
    const __m256i top = _mm256_set1_epi8(char(0xC0));
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    uint64_t lo = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(a, top), a)));
    uint64_t hi = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(b, top), b)));
    return lo | hi << 32;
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

// Bit j set when p[j] is the run code of one pixel, for j from 0 to 63.
K2_AVX2 inline uint64_t runsofone(const uint8_t* p) {
    const __m256i one = _mm256_set1_epi8(char(0xC1));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, one))) |
           uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, one)))) << 32;
}

}  // namespace

K2_AVX2 size_t pcxavx2decode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl) {
    const uint8_t* p = *in;
    while (p <= stop && n < bpl) {
        // 64 bytes of runs of one pixel each, as long as they last.
        uint64_t ones = runsofone(p);
        while (n + 32 <= bpl && (ones & evens) == evens) {
            putpairs(p, line + n);
            n += 32;
            p += 64;
            if (p > stop) break;
            ones = runsofone(p);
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

#endif
