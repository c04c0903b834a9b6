// The PCX inner loops with 512-bit byte shuffles (AVX-512 VBMI2): 64 bytes
// of codes, or 64 or 128 pixels, a step, with no branch on each code.
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

// GCC 12's own shuffle and extract intrinsics leave an operand they never
// read uninitialized, and then warn about it where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define K2_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

namespace {

// Bits below n, for n from 0 to 64.
inline uint64_t below(unsigned n) { return n >= 64 ? ~0ULL : (1ULL << n) - 1; }

// Indexes of lanes, for shuffles of one vector or two (a and b).
struct lanes {
    alignas(64) uint8_t iota[64];     // 0 to 63
    alignas(64) uint8_t pairslo[64];  // (a0, b0, a1, b1, ... a31, b31) of two vectors
    alignas(64) uint8_t pairshi[64];  // (a32, b32, ... a63, b63)
    alignas(64) uint8_t back[64];     // (b0, a0, a1, ... a62)
};
constexpr lanes kLanes = [] {
    lanes l{};
    for (int i = 0; i < 64; ++i) {
        l.iota[i] = uint8_t(i);
        l.pairslo[i] = uint8_t((i & 1) * 64 + i / 2);
        l.pairshi[i] = uint8_t((i & 1) * 64 + 32 + i / 2);
        l.back[i] = uint8_t(i == 0 ? 64 : i - 1);
    }
    return l;
}();

K2_AVX512 inline __m512i iota() { return _mm512_load_si512(kLanes.iota); }

// Decoding goes in two passes over a stretch of a scan line. The first
// takes 64 bytes of codes a step, at fixed places: which bytes begin codes
// follows from the run codes and from whether the last code of the step
// before took the first byte as its value, so no step waits for the one
// before it. It gathers each code's count and value into a list, a run of
// more than 16 split into runs of 16 and the rest. The second pass gives
// every entry of the list a slot of as many bytes as the longest entry
// (1, 2, 4, 8 or 16) filled with its value, and squeezes out the bytes of
// each slot past its count, 64 bytes of slots at a time. The step in which
// the line ends takes its codes one at a time.

constexpr size_t kEntries = 4096;     // list entries of one first pass
constexpr size_t kStepEntries = 128;  // at most from a step: 32 runs split in 4
constexpr unsigned kSplit = 16;

struct entries {
    alignas(64) uint8_t count[kEntries + 64];
    alignas(64) uint8_t value[kEntries + 64];
};

// The first n entries of list, of at most 1 << sh pixels each, into out.
K2_AVX512 inline void expand(const entries& list, size_t n, int sh, uint8_t* out) {
    if (sh == 0) {
        for (size_t j = 0; j < n; j += 64) _mm512_storeu_si512(out + j, _mm512_load_si512(list.value + j));
        return;
    }
    const __m512i slot =
        _mm512_srl_epi16(_mm512_and_si512(iota(), _mm512_set1_epi8(char(0xFF << sh))), _mm_cvtsi32_si128(sh));
    const __m512i inslot = _mm512_and_si512(iota(), _mm512_set1_epi8(char((1 << sh) - 1)));
    const size_t per = size_t(64) >> sh;
    for (size_t first = 0; first < n; first += per) {
        __m512i c = _mm512_permutexvar_epi8(slot, _mm512_loadu_si512(list.count + first));
        __m512i v = _mm512_permutexvar_epi8(slot, _mm512_loadu_si512(list.value + first));
        uint64_t keep = _mm512_cmplt_epu8_mask(inslot, c);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, v));
        out += _mm_popcnt_u64(keep);
    }
}

// Adds k codes (counts c, values v) to list after its first n entries,
// splitting the runs of more than kSplit pixels. Returns the new n.
K2_AVX512 inline size_t addsplit(entries& list, size_t n, __m512i c, __m512i v, unsigned k) {
    const __m512i slot = _mm512_srl_epi16(_mm512_and_si512(iota(), _mm512_set1_epi8(char(0xFC))), _mm_cvtsi32_si128(2));
    const __m512i inslot = _mm512_and_si512(iota(), _mm512_set1_epi8(3));
    const __m512i piece = _mm512_set1_epi8(char(kSplit));
    // Pieces of each code: 0 to 4.
    __m512i pieces = _mm512_add_epi8(c, _mm512_set1_epi8(char(kSplit - 1)));
    pieces = _mm512_srl_epi16(_mm512_and_si512(pieces, _mm512_set1_epi8(char(0xF0))), _mm_cvtsi32_si128(4));
    const __m512i before = _mm512_slli_epi16(inslot, 4);  // pixels of the pieces before
    for (unsigned first = 0; first < k; first += 16) {
        __m512i which = _mm512_add_epi8(slot, _mm512_set1_epi8(char(first)));
        uint64_t keep = _mm512_cmplt_epu8_mask(inslot, _mm512_permutexvar_epi8(which, pieces));
        __m512i cnt = _mm512_min_epu8(_mm512_subs_epu8(_mm512_permutexvar_epi8(which, c), before), piece);
        _mm512_storeu_si512(list.count + n, _mm512_maskz_compress_epi8(keep, cnt));
        _mm512_storeu_si512(list.value + n, _mm512_maskz_compress_epi8(keep, _mm512_permutexvar_epi8(which, v)));
        n += _mm_popcnt_u64(keep);
    }
    return n;
}

inline size_t addone(entries& list, size_t n, size_t cnt, uint8_t v) {
    for (; cnt > kSplit; cnt -= kSplit) {
        list.count[n] = kSplit;
        list.value[n++] = v;
    }
    list.count[n] = uint8_t(cnt);
    list.value[n++] = v;
    return n;
}

K2_AVX512 size_t decode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl) {
    const __m512i top = _mm512_set1_epi8(char(0xC0)), low6 = _mm512_set1_epi8(63), one = _mm512_set1_epi8(1);
    entries list;
    const uint8_t* p = *in;
    uint64_t taken = 0;  // 1 when the first byte at p is the value of a run code
    while (p <= stop && n < bpl) {
        size_t e = 0;  // entries in list
        uint8_t* out = line + n;
        __m512i most = _mm512_setzero_si512();  // the longest entry in each lane
        while (p <= stop && n < bpl && e <= kEntries - kStepEntries) {
            __m512i x = _mm512_loadu_si512(p), x1 = _mm512_loadu_si512(p + 1);
            uint64_t rc = _mm512_cmpge_epu8_mask(x, top);
            // Both ways the step can begin: when its first byte is a value,
            // the codes of the leading stretch of run-code bytes, up to the
            // first other byte, begin one byte later; the rest is the same.
            // So only a choice of bits waits for the step before.
            const uint64_t st0 = ~runvalues(rc), flip = _blsmsk_u64(~rc);
            uint64_t st = st0 ^ (flip & (0 - taken));
            // Whether the next step begins with a value, either way.
            const uint64_t both = ((st0 & rc) >> 63) | ((((st0 ^ flip) & rc) >> 63) << 1);
            const uint64_t next = (both >> taken) & 1;
            unsigned k = unsigned(_mm_popcnt_u64(st));
            __m512i c = _mm512_maskz_compress_epi8(st, _mm512_mask_blend_epi8(rc, one, _mm512_and_si512(x, low6)));
            __m512i v = _mm512_maskz_compress_epi8(st, _mm512_mask_blend_epi8(rc, x, x1));
            size_t t = size_t(_mm512_reduce_add_epi64(_mm512_sad_epu8(c, _mm512_setzero_si512())));
            if (n + t > bpl) {
                // The line ends in this step: its codes one at a time, the
                // run that reaches the end cut there.
                while (n < bpl) {
                    unsigned i = unsigned(_tzcnt_u64(st));
                    st &= st - 1;
                    size_t run = (rc >> i) & 1, cnt = run ? p[i] & 63 : 1;
                    if (cnt > bpl - n) cnt = bpl - n;
                    e = addone(list, e, cnt, p[i + run]);
                    n += cnt;
                    if (n == bpl) p += i + 1 + run;
                }
                most = _mm512_max_epu8(most, _mm512_set1_epi8(char(kSplit)));
                taken = 0;
                break;
            }
            if (_mm512_cmpgt_epu8_mask(c, _mm512_set1_epi8(char(kSplit)))) {
                e = addsplit(list, e, c, v, k);
                most = _mm512_max_epu8(most, _mm512_set1_epi8(char(kSplit)));
            } else {
                _mm512_storeu_si512(list.count + e, c);
                _mm512_storeu_si512(list.value + e, v);
                e += k;
                most = _mm512_max_epu8(most, c);
            }
            n += t;
            p += 64;
            taken = next;
        }
        int sh = _mm512_cmpgt_epu8_mask(most, _mm512_set1_epi8(8))   ? 4
                 : _mm512_cmpgt_epu8_mask(most, _mm512_set1_epi8(4)) ? 3
                 : _mm512_cmpgt_epu8_mask(most, _mm512_set1_epi8(2)) ? 2
                 : _mm512_cmpgt_epu8_mask(most, one)                 ? 1
                 : size_t(line + n - out) != e                       ? 1  // runs of no pixels among them
                                                                     : 0;
        expand(list, e, sh, out);
    }
    *in = p + taken;
    return n;
}

// Writes k runs of lengths len and values val. The first is first pixels
// long, maybe more than 63, of value v0: its runs of 63 go out first, as
// the rules have them. Then each run becomes a code and a value,
// the code dropped for a lone pixel below 64, and the pairs are packed
// together. Returns the bytes written.
K2_AVX512 inline size_t putruns(__m512i len, __m512i val, unsigned k, long first, uint8_t v0, uint8_t* out) {
    const __m512i pairslo = _mm512_load_si512(kLanes.pairslo), pairshi = _mm512_load_si512(kLanes.pairshi);
    const uint64_t evens = 0x5555555555555555ULL, odds = ~evens;
    size_t o = 0;
    if (first > 63) {
        for (; first > 63; first -= 63) {
            out[o++] = 255;
            out[o++] = v0;
        }
        len = _mm512_mask_mov_epi8(len, 1, _mm512_set1_epi8(char(first)));
    }
    const uint64_t live = below(k);
    const uint64_t coded =
        (_mm512_cmpgt_epu8_mask(len, _mm512_set1_epi8(1)) | _mm512_cmpge_epu8_mask(val, _mm512_set1_epi8(64))) & live;
    const __m512i code = _mm512_add_epi8(len, _mm512_set1_epi8(char(192)));
    __m512i lo = _mm512_permutex2var_epi8(code, pairslo, val);
    uint64_t keeplo = _pdep_u64(coded, evens) | _pdep_u64(live, odds);
    _mm512_storeu_si512(out + o, _mm512_maskz_compress_epi8(keeplo, lo));
    o += _mm_popcnt_u64(keeplo);
    if (k > 32) {
        __m512i hi = _mm512_permutex2var_epi8(code, pairshi, val);
        uint64_t keephi = _pdep_u64(coded >> 32, evens) | _pdep_u64(live >> 32, odds);
        _mm512_storeu_si512(out + o, _mm512_maskz_compress_epi8(keephi, hi));
        o += _mm_popcnt_u64(keephi);
    }
    return o;
}

// Lengths of the runs ending at the lanes endat, the run before them
// ending at lane prev (negative for one before the step; only lane 0 is
// wrong when that is more than 63 before).
K2_AVX512 inline __m512i lengths(__m512i endat, long prev) {
    return _mm512_sub_epi8(
        endat, _mm512_permutex2var_epi8(endat, _mm512_load_si512(kLanes.back), _mm512_set1_epi8(char(prev))));
}

// Runs are found where a pixel differs from the next. The places where
// runs end, gathered into lanes, give each run's length and value. Two
// steps of 64 pixels go together when their runs fit in 64 lanes and none
// but the first is longer than 63; otherwise 64 pixels a step.
K2_AVX512 size_t encoderow(const uint8_t* p, int w, uint8_t* out) {
    const __m512i idx = iota(), idx64 = _mm512_add_epi8(idx, _mm512_set1_epi8(64));
    size_t o = 0;
    long start = 0;  // where the run that is still open began
    for (long x = 0; x < w;) {
        if (x + 128 < w) {
            const __m512i a1 = _mm512_loadu_si512(p + x), a2 = _mm512_loadu_si512(p + x + 64);
            uint64_t e1 = _mm512_cmpneq_epi8_mask(a1, _mm512_loadu_si512(p + x + 1));
            uint64_t e2 = _mm512_cmpneq_epi8_mask(a2, _mm512_loadu_si512(p + x + 65));
            if (!(e1 | e2)) {
                x += 128;
                continue;
            }
            const unsigned k1 = unsigned(_mm_popcnt_u64(e1)), k = k1 + unsigned(_mm_popcnt_u64(e2));
            if (k <= 64) {
                const long prev = start - x - 1;
                // The second step's runs behind the first's.
                const __m512i join = _mm512_mask_add_epi8(idx, _mm512_cmpge_epu8_mask(idx, _mm512_set1_epi8(char(k1))),
                                                          idx, _mm512_set1_epi8(char(64 - k1)));
                const __m512i endat = _mm512_permutex2var_epi8(_mm512_maskz_compress_epi8(e1, idx), join,
                                                               _mm512_maskz_compress_epi8(e2, idx64));
                const __m512i len = lengths(endat, prev);
                if (!(_mm512_cmpgt_epu8_mask(len, _mm512_set1_epi8(63)) & below(k) & ~1ULL)) {
                    const long e0 = e1 ? long(_tzcnt_u64(e1)) : 64 + long(_tzcnt_u64(e2));
                    o += putruns(len, _mm512_permutex2var_epi8(a1, endat, a2), k, e0 - prev, p[x + e0], out + o);
                    start = e2 ? x + 128 - long(_lzcnt_u64(e2)) : x + 64 - long(_lzcnt_u64(e1));
                    x += 128;
                    continue;
                }
            }
        }
        __m512i a;
        uint64_t ends;
        if (x + 64 < w) [[likely]] {
            a = _mm512_loadu_si512(p + x);
            ends = _mm512_cmpneq_epi8_mask(a, _mm512_loadu_si512(p + x + 1));
        } else {
            // The last pixels of the row, its last pixel the end of a run.
            const unsigned have = unsigned(w - x);
            a = _mm512_maskz_loadu_epi8(below(have), p + x);
            __m512i b = _mm512_maskz_loadu_epi8(below(have - 1), p + x + 1);
            ends = (_mm512_cmpneq_epi8_mask(a, b) & below(have)) | 1ULL << (have - 1);
        }
        if (ends) {
            const unsigned k = unsigned(_mm_popcnt_u64(ends));
            const long prev = start - x - 1, e0 = long(_tzcnt_u64(ends));
            o += putruns(lengths(_mm512_maskz_compress_epi8(ends, idx), prev), _mm512_maskz_compress_epi8(ends, a), k,
                         e0 - prev, p[x + e0], out + o);
            start = x + 64 - long(_lzcnt_u64(ends));
        }
        x += 64;
    }
    if (w & 1) out[o++] = 0;
    return o;
}

bool usable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

}  // namespace

const pcxcodec pcxavx512codec = {"avx512", usable, decode, encoderow};

#else

namespace {
bool never() { return false; }
}  // namespace

const pcxcodec pcxavx512codec = {"avx512", never, nullptr, nullptr};

#endif
