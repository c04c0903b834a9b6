// Run-length pixel stream of K2 version 2 files.
//
// Both directions work on 16 pixels (or stream bytes) at a time: a bit
// mask tells which pixels equal their right neighbour and which are 255,
// and the runs between are emitted without looking at single bytes.
#include <cstring>
#include "chr/chrcodec.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit k of eq: p[k] == p[k + 1]; bit k of ff: p[k] == 255 (k = 0..15).
// Reads p[0..16].
inline void masks16(const uint8_t* p, unsigned& eq, unsigned& ff) {
#if defined(__SSE2__)
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    eq = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    ff = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(char(-1)))));
#else
    eq = ff = 0;
    for (unsigned k = 0; k < 16; k++) {
        eq |= unsigned(p[k] == p[k + 1]) << k;
        ff |= unsigned(p[k] == 255) << k;
    }
#endif
}

// Bit k: p[k] == 255 (k = 0..15). Reads p[0..15].
inline unsigned mask255(const uint8_t* p) {
#if defined(__SSE2__)
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8(char(-1)))));
#else
    unsigned m = 0;
    for (unsigned k = 0; k < 16; k++) m |= unsigned(p[k] == 255) << k;
    return m;
#endif
}

inline unsigned ctz(unsigned m) { return unsigned(__builtin_ctz(m)); }

// Length of the run of p[0] from p[0] on, at most lim (lim >= 1).
inline size_t runlen(const uint8_t* p, size_t lim) {
    const uint8_t v = p[0];
    size_t n = 1;
    while (n + 16 <= lim) {
        unsigned eq, ff;
        masks16(p + n - 1, eq, ff);  // p[n-1] == v, so eq bits follow the run
        unsigned stop = ~eq & 0xFFFF;
        if (stop) return n + ctz(stop);
        n += 16;
    }
    while (n < lim && p[n] == v) n++;
    return n;
}

// One run of 1 to 254 pixels: literals for 1 to 3 pixels other than 255,
// else the code 255 n v. Stores four bytes whatever it emits.
inline uint8_t* emit(uint8_t* o, uint8_t v, unsigned len) {
    bool lit = v != 255 && len <= 3;
    uint32_t word = lit ? v * 0x01010101u : (0xFFu | len << 8 | uint32_t(v) << 16);
    // little-endian byte order of the word is the order in the stream
    uint8_t b[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    std::memcpy(o, b, 4);
    return o + (lit ? len : 3);
}

// A run of any length, cut into runs of at most 254.
inline uint8_t* emitlong(uint8_t* o, uint8_t v, size_t len) {
    while (len > 254) {
        o = emit(o, v, 254);
        len -= 254;
    }
    return emit(o, v, unsigned(len));
}

}  // namespace

size_t chrencode(const uint8_t* src, size_t n, uint8_t* dst) {
    uint8_t* o = dst;
    if (n == 0) return size_t(emit(o, src[0], 1) - dst);
    size_t i = 0;  // always the start of a run
    // Windows of 32 pixels (reading up to 64 ahead). The output is the
    // pixels themselves except where a run needs a code (four or more
    // equal pixels, or 255): only those are looked at one by one.
    while (i + 65 <= n) {
        unsigned eqlo, fflo, eqhi, ffhi;
        masks16(src + i, eqlo, fflo);
        masks16(src + i + 16, eqhi, ffhi);
        const uint32_t eq = eqlo | eqhi << 16, ff = fflo | ffhi << 16;
        const uint32_t starts = ~(eq << 1);  // a run starts at pixel k
        const uint32_t ends = ~eq;           // a run ends at pixel k
        uint32_t stops = starts & ((eq & eq >> 1 & eq >> 2) | ff);
        if (eq >> 31) stops |= 1u << (31 - __builtin_clz(starts));  // last run goes on
        unsigned pos = 0;
        std::memcpy(o, src + i, 32);
        for (;;) {
            uint32_t cand = stops & (~0u << pos);
            if (!cand) {
                o += 32 - pos;
                i += 32;
                break;
            }
            unsigned k = ctz(cand);
            o += k - pos;
            uint32_t rest = ends >> k;
            size_t len;
            if (rest) {
                len = ctz(rest) + 1;
            } else {
                size_t left = n - i - k;
                len = runlen(src + i + k, left < 254 ? left : 254);
            }
            o = emit(o, src[i + k], unsigned(len));
            size_t next = k + len;
            if (next >= 32) {
                i += next;
                break;
            }
            pos = unsigned(next);
            std::memcpy(o, src + i + pos, 32);
        }
    }
    while (i < n) {
        size_t lim = n - i < 254 ? n - i : 254;
        size_t len = runlen(src + i, lim);
        o = emitlong(o, src[i], len);
        i += len;
    }
    return size_t(o - dst);
}

size_t chrdecode(const uint8_t* s, size_t c, uint8_t* dst, size_t total) {
    size_t sp = 0, dp = 0;
    // Windows of 32 stream bytes (reading up to 64 ahead), while a window
    // of literals and a whole run (written in 16-byte pieces) still fit:
    // literals are copied 32 at a time, and each run code in the window is
    // found from one mask.
    while (sp + 64 <= c && dp + 32 + 256 <= total) {
        const size_t wb = sp;
        const uint32_t m = mask255(s + wb) | mask255(s + wb + 16) << 16;
        std::memcpy(dst + dp, s + wb, 32);
        if (!m) {
            sp += 32;
            dp += 32;
            continue;
        }
        unsigned pos = 0;
        for (;;) {
            uint32_t cand = m & (~0u << pos);
            if (!cand) {
                dp += 32 - pos;
                sp = wb + 32;
                break;
            }
            unsigned k = ctz(cand);
            dp += k - pos;
            sp = wb + k;
            if (dp + 32 + 256 > total) break;  // the careful loop goes on from here
            unsigned cnt = s[sp + 1];
            uint8_t v = s[sp + 2];
            for (unsigned j = 0; j < cnt; j += 16) std::memset(dst + dp + j, v, 16);
            dp += cnt;
            pos = k + 3;
            sp = wb + pos;
            if (pos >= 32) break;
            std::memcpy(dst + dp, s + sp, 32);
        }
    }
    while (sp < c && dp < total) {
        // Literals up to the next run code, copied in one piece.
        const void* hit = std::memchr(s + sp, 255, c - sp);
        size_t lit = (hit ? size_t(static_cast<const uint8_t*>(hit) - s) : c) - sp;
        size_t take = lit < total - dp ? lit : total - dp;
        std::memcpy(dst + dp, s + sp, take);
        dp += take;
        sp += lit;
        if (!hit || dp >= total) break;
        // A run code 255 n v; one cut off by the end of the stream is dropped.
        if (c - sp < 3) break;
        size_t cnt = s[sp + 1];
        if (cnt > total - dp) cnt = total - dp;
        std::memset(dst + dp, s[sp + 2], cnt);
        dp += cnt;
        sp += 3;
    }
    return dp;
}
