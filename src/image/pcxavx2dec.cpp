// The PCX decoder with 256-bit byte compares and shuffles (AVX2): where
// codes begin is found 64 bytes at a time, a block ahead; windows of 32
// bytes are planned (each 16-byte lane's running totals of pixels and its
// values) while their pixels fit the line, then written 16 pixels a lane
// at a time through a binary search over the totals. Windows of longer
// runs go one code at a time, the one that reaches the line's end is
// written aside and cut, and runs of one pixel go through one shuffle.
#include "image/pcxavx2.h"
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <algorithm>

using namespace pcxavx2;

namespace {

// The values of the 32 runs of one at p, at out.
K2_AVX2 inline void putpairs(__m256i a, __m256i b, uint8_t* out) {
    const __m256i odd = _mm256_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1, 1, 3, 5, 7, 9, 11,
                                         13, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    a = _mm256_shuffle_epi8(a, odd);
    b = _mm256_shuffle_epi8(b, odd);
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

// The codes of starts at p one at a time, each two 32-byte stores, at out.
K2_AVX2 inline void putlong(const uint8_t* p, uint32_t starts, uint8_t* out) {
    for (; starts; starts &= starts - 1) {
        const unsigned i = unsigned(_tzcnt_u32(starts));
        const uint8_t c = p[i];
        const unsigned run = c >= 0xC0;
        const __m256i v = _mm256_set1_epi8(char(p[i + run]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), v);
        out += kCount.count[c];
    }
}

// Whether the 32 bytes at p are one pair of bytes over and over.
K2_AVX2 inline bool uniform(const uint8_t* p) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(x, _mm256_set1_epi16(int16_t(p[0] | p[1] << 8))))) ==
           0xFFFFFFFFu;
}

// Where the codes of the 64 bytes at q begin, the first at q + carry,
// and whether the last is a run code (its value in the next 64). Both ways
// of beginning are worked out, so that from one block to the next there is
// only a choice.
struct block {
    uint64_t starts, carry;
};
K2_AVX2 inline block startsof(const __m256i top, const uint8_t* q, uint64_t carry) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
    const uint64_t rc = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(a, top), a))) |
                        uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(b, top), b)))) << 32;
    const uint64_t s0 = ~runvalues(rc), s1 = ~((runvalues(rc >> 1) << 1) | 1);
    const uint64_t s = s0 ^ ((s0 ^ s1) & (0 - carry));
    return {s, (s & rc) >> 63};
}

// Constants of the loop, held where the compiler cannot rebuild them from
// their values (it would, at every use).
struct loopconsts {
    __m256i top, low6, one, bits, spread, b7, b8, b4, b2, at[8];
};
K2_AVX2 inline loopconsts makeconsts() {
    loopconsts k;
    k.top = _mm256_set1_epi8(char(0xC0));
    k.low6 = _mm256_set1_epi8(63);
    k.one = _mm256_set1_epi8(1);
    k.bits = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,
                              1, 2, 4, 8, 16, 32, 64, -128);
    k.spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3,
                                3, 3, 3);
    k.b7 = _mm256_set1_epi8(7);
    k.b8 = _mm256_set1_epi8(8);
    k.b4 = _mm256_set1_epi8(4);
    k.b2 = _mm256_set1_epi8(2);
    k.at[0] = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                               12, 13, 14, 15, 16);
    for (int i = 1; i < 8; ++i) k.at[i] = _mm256_add_epi8(k.at[i - 1], _mm256_set1_epi8(16));
    for (__m256i* v = &k.top; v <= &k.at[7]; ++v) asm("" : "+x"(*v));
    return k;
}

// What the search of a window's lanes looks in: the running totals of
// pixels in each lane (sums), each lane's eighth in every byte (s7), the
// sums moved down by 3 and 1 bytes (s3, s1), and the values.
struct lanes {
    __m256i sums, s7, s3, s1, vals;
};

// 16 pixels from place 16 i of each lane's codes' output: each takes the
// value of the code it falls in, the first whose running total passes its
// place. A binary search in every byte at once, over the lane's 16 sums.
K2_AVX2 inline __m256i expand16(const loopconsts& k, const lanes& l, int i) {
    const __m256i at = k.at[i];
    __m256i pos = _mm256_and_si256(_mm256_cmpgt_epi8(at, l.s7), k.b8);
    pos = _mm256_blendv_epi8(pos, _mm256_or_si256(pos, k.b4), _mm256_cmpgt_epi8(at, _mm256_shuffle_epi8(l.s3, pos)));
    pos = _mm256_blendv_epi8(pos, _mm256_or_si256(pos, k.b2), _mm256_cmpgt_epi8(at, _mm256_shuffle_epi8(l.s1, pos)));
    pos = _mm256_sub_epi8(pos, _mm256_cmpgt_epi8(at, _mm256_shuffle_epi8(l.sums, pos)));
    return _mm256_shuffle_epi8(l.vals, pos);
}

// Of the 32 bytes x at p whose codes begin at the bits of s (rc: which
// bytes are run codes): for each byte, its code's pixels (0 where no code
// begins) summed in each 16-byte lane (capped at 127), its value, and the
// pixels of each 8 bytes in full (in the low bytes of each 64 bits).
struct window {
    __m256i sums, vals, totals;
};
K2_AVX2 inline window prepare(const loopconsts& k, const uint8_t* p, __m256i x, __m256i rc, uint32_t s) {
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i m = _mm256_shuffle_epi8(_mm256_set1_epi32(int(s)), k.spread);
    const __m256i cnt = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(m, k.bits), k.bits),
                                         _mm256_blendv_epi8(k.one, _mm256_and_si256(x, k.low6), rc));
    __m256i sums = _mm256_adds_epi8(cnt, _mm256_bslli_epi128(cnt, 1));
    sums = _mm256_adds_epi8(sums, _mm256_bslli_epi128(sums, 2));
    sums = _mm256_adds_epi8(sums, _mm256_bslli_epi128(sums, 4));
    sums = _mm256_adds_epi8(sums, _mm256_bslli_epi128(sums, 8));
    return {sums, _mm256_blendv_epi8(x, x1, rc), _mm256_sad_epu8(cnt, _mm256_setzero_si256())};
}

// The pixels of a window whose lanes give t0 and t1 pixels, at most 16
// steps each, written at out (up to 64 bytes past them may be written,
// and 128 from out): each lane's one after the other, the second's written
// over what the first leaves past its own.
template <int steps, bool first = true>
K2_AVX2 inline void putsteps(const loopconsts& k, const window& w, size_t t0, size_t t1, uint8_t* out) {
    const lanes l = {w.sums, _mm256_shuffle_epi8(w.sums, k.b7), _mm256_bsrli_epi128(w.sums, 3),
                     _mm256_bsrli_epi128(w.sums, 1), w.vals};
    __m256i o[steps];
    for (int i = 0; i < steps; ++i) o[i] = expand16(k, l, i);
    for (size_t i = 0; first && i + 1 < steps; i += 2)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * i), _mm256_permute2x128_si256(o[i], o[i + 1], 0x20));
    constexpr size_t last = steps - 1;
    if (first && (steps & 1))
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * last), _mm256_castsi256_si128(o[last]));
    // The second lane's, past 64 only when there are more: nothing is
    // written more than 64 bytes past the window's pixels.
    for (size_t i = 0; i + 1 < steps && (i < 4 || t1 > 64); i += 2)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + t0 + 16 * i),
                            _mm256_permute2x128_si256(o[i], o[i + 1], 0x31));
    if (steps & 1)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t0 + 16 * last), _mm256_extracti128_si256(o[last], 1));
}

// Windows planned before any is written: their sums and values, where
// their codes begin, and each lane's pixels.
constexpr size_t planmax = 64;
// The pixels of a window of 16 runs of 63.
constexpr size_t longest = size_t(16) * 63;
struct plan {
    window w[planmax];
    uint32_t t[planmax][2];
    size_t total[planmax];
    uint32_t starts[planmax];
};

// Plans the window at q, whose codes begin at the bits of s, as window i.
// Returns its pixels.
K2_AVX2 inline size_t plan1(const loopconsts& k, plan& pl, size_t i, const uint8_t* q, uint32_t s) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i rcv = _mm256_cmpeq_epi8(_mm256_max_epu8(x, k.top), x);
    pl.w[i] = prepare(k, q, x, rcv, s);
    pl.starts[i] = s;
    // Each lane's pixels, kept out of memory: a store of all four read
    // back in parts would wait for the store to finish.
    const __m256i tl = _mm256_add_epi64(pl.w[i].totals, _mm256_bsrli_epi128(pl.w[i].totals, 8));
    pl.t[i][0] = uint32_t(_mm256_cvtsi256_si32(tl));
    pl.t[i][1] = uint32_t(_mm256_extract_epi32(tl, 4));
    return pl.total[i] = size_t(pl.t[i][0]) + pl.t[i][1];
}

}  // namespace

K2_AVX2 size_t pcxavx2decode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl) {
    const uint8_t* p = *in;
    const loopconsts k = makeconsts();
    const __m256i onecodes = _mm256_setr_epi8(-63, 0, -63, 0, -63, 0, -63, 0, -63, 0, -63, 0, -63, 0, -63, 0, -63, 0,
                                              -63, 0, -63, 0, -63, 0, -63, 0, -63, 0, -63, 0, -63, 0);
    const __m256i codebytes = _mm256_setr_epi8(-1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1,
                                               0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0);
    plan pl;
    while (n < bpl) {
        // 64 bytes of runs of one pixel each, as long as they last.
        while (p + 63 <= stop && n + 32 <= bpl) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
            const __m256i notones = _mm256_or_si256(_mm256_xor_si256(a, onecodes), _mm256_xor_si256(b, onecodes));
            if (!_mm256_testz_si256(notones, codebytes)) break;
            putpairs(a, b, line + n);
            n += 32;
            p += 64;
        }
        if (n >= bpl) break;
        // The windows of 32 bytes whose pixels all fit, planned: where their
        // codes begin (a run code last has its value in the next) and
        // their pixels.
        size_t left = bpl - n, w = 0;
        uint32_t s = 0;
        uint64_t carry = 0;
        const uint8_t* q = p;
        // Where codes begin is found a block ahead, so that a window's
        // pixels do not wait for it.
        block cur{}, ahead{};
        bool full = false;
        if (q + 63 <= stop) {
            cur = startsof(k.top, q, 0);
            ahead = startsof(k.top, q + 64, cur.carry);
        }
        for (; w < planmax && q + 63 <= stop; w += 2, q += 64) {
            const block b = cur;
            cur = ahead;
            // Two blocks on, or where reading stays before the read-ahead's
            // end (a block that is then not used).
            ahead = startsof(k.top, q + std::min<size_t>(128, size_t(stop + 2 - q)), cur.carry);
            s = uint32_t(b.starts);
            if (plan1(k, pl, w, q, s) >= left) {
                full = true;
                break;
            }
            left -= pl.total[w];
            // A run code last has its value in the next window.
            carry = ~(b.starts >> 32) & 1;
            s = uint32_t(b.starts >> 32);
            if (plan1(k, pl, w + 1, q + 32, s) >= left) {
                ++w;
                full = true;
                break;
            }
            left -= pl.total[w + 1];
            carry = b.carry;
        }
        for (size_t i = 0; i < w; ++i) {
            const size_t t0 = pl.t[i][0], t1 = pl.t[i][1];
            const size_t most = std::max(t0, t1);
            if (most <= 48) [[likely]] {
                putsteps<3>(k, pl.w[i], t0, t1, line + n);
            } else if (most <= 64) {
                putsteps<4>(k, pl.w[i], t0, t1, line + n);
            } else if (most < 127) {
                putsteps<8>(k, pl.w[i], t0, t1, line + n);
            } else if (t0 + t1 == longest && (pl.starts[i] == 0x55555555 || pl.starts[i] == 0xAAAAAAAA) &&
                       uniform(p + 32 * i + (~pl.starts[i] & 1))) {
                // 16 runs of 63 of one value, from the window's first byte
                // or its second.
                const __m256i v = _mm256_set1_epi8(char(p[32 * i + (~pl.starts[i] & 1) + 1]));
                for (size_t o = 0; o < longest; o += 32)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + n + o), v);
            } else if (t0 <= 64) {
                // The short lane through the shuffles, the long one a code
                // at a time, in order.
                putsteps<4>(k, pl.w[i], t0, 0, line + n);
                putlong(p + 32 * i, pl.starts[i] & 0xFFFF0000, line + n + t0);
            } else if (t1 <= 64) {
                putlong(p + 32 * i, pl.starts[i] & 0xFFFF, line + n);
                putsteps<4, false>(k, pl.w[i], t0, t1, line + n);
            } else {
                putlong(p + 32 * i, pl.starts[i], line + n);
            }
            n += t0 + t1;
        }
        p += 32 * w;
        if (!full) {
            p += carry;
            if (w == planmax) continue;
            // The last codes before stop, one at a time.
            while (p <= stop && n < bpl) {
                const uint8_t c = p[0];
                const unsigned run = c >= 0xC0;
                const __m256i v = _mm256_set1_epi8(char(p[run]));
                const size_t len = std::min(size_t(kCount.count[c]), bpl - n);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + n), v);
                if (len > 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + n + 32), v);
                n += len;
                p += 1 + run;
            }
            break;
        }
        // The window that reaches the line's end: its pixels expanded aside
        // and as many as fit copied, or its codes one at a time.
        const size_t t0 = pl.t[w][0], t1 = pl.t[w][1];
        if (std::max(t0, t1) > 64) {
            size_t next = 0;
            n = putcodes(p, s, line, n, bpl, next);
            p += next;
            break;
        }
        alignas(32) uint8_t aside[160];
        putsteps<4>(k, pl.w[w], t0, t1, aside);
        const size_t cut = bpl - n;
        for (size_t o = 0; o < cut; o += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + n + o),
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(aside + o)));
        n = bpl;
        // The code the line ends in: the first whose running total (the
        // second lane's after the first's) reaches the cut.
        const __m256i sums =
            _mm256_add_epi8(pl.w[w].sums, _mm256_inserti128_si256(_mm256_setzero_si256(), _mm_set1_epi8(char(t0)), 1));
        const __m256i c = _mm256_set1_epi8(char(cut));
        const uint32_t reach = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(sums, c), sums)));
        const unsigned j = _tzcnt_u32(reach & s);
        p += j + 1 + (p[j] >= 0xC0);
        break;
    }
    *in = p;
    return n;
}

#endif
