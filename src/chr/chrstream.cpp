// Run-length pixel stream of K2 version 2 files.
#include <cstring>
#include "chr/chrcodec.h"

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

inline uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Bit 7 of byte k is set for the first zero byte of v (and possibly for
// bytes above it, never below): its lowest set bit is exact.
inline uint64_t zerobytes(uint64_t v) { return (v - kOnes) & ~v & kHighs; }

inline unsigned firstbyte(uint64_t mask) { return unsigned(__builtin_ctzll(mask)) >> 3; }

// Length of the run of v starting at p[0] (which holds v), at most lim.
inline size_t runlen(const uint8_t* p, size_t lim, uint8_t v) {
    const uint64_t vv = kOnes * v;
    size_t n = 1;
    while (n + 8 <= lim) {
        uint64_t x = load8(p + n) ^ vv;  // non-zero bytes differ from v
        if (x) return n + firstbyte(x);
        n += 8;
    }
    while (n < lim && p[n] == v) n++;
    return n;
}

}  // namespace

size_t chrencode(const uint8_t* src, size_t n, uint8_t* dst) {
    uint8_t* o = dst;
    size_t i = 0;
    do {
        // Literal stretch: eight pixels at a time while no pixel equals its
        // right neighbour and none is 255; each is then a run of one.
        while (i + 9 <= n) {
            uint64_t w = load8(src + i);
            uint64_t m = zerobytes(w ^ load8(src + i + 1)) | zerobytes(~w);
            std::memcpy(o, &w, 8);
            if (!m) {
                o += 8;
                i += 8;
                continue;
            }
            unsigned k = firstbyte(m);
            o += k;
            i += k;
            break;
        }
        // One run at i (the loop runs at least once, also for n = 0).
        uint8_t v = src[i];
        size_t lim = n - i < 254 ? n - i : 254;
        size_t len = lim ? runlen(src + i, lim, v) : 1;
        if (v != 255 && len <= 3) {
            for (size_t k = 0; k < len; k++) *o++ = v;
        } else {
            o[0] = 255;
            o[1] = uint8_t(len);
            o[2] = v;
            o += 3;
        }
        i += len;
    } while (i < n);
    return size_t(o - dst);
}

size_t chrdecode(const uint8_t* s, size_t c, uint8_t* dst, size_t total) {
    size_t sp = 0, dp = 0;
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
