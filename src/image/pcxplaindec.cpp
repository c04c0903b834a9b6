// The PCX decoder for any machine: plain C++, eight bytes a word.
#include <algorithm>
#include <bit>
#include <cstring>
#include "image/pcxcodec.h"
#include "image/pcxwords.h"

using namespace pcxword;

namespace {

// Bit j set when p[j] is a run code, for j from 0 to 63.
inline uint64_t runcodes(const uint8_t* p) {
    uint64_t m = 0;
    for (size_t i = 0; i < 8; ++i) {
        uint64_t x = load64(p + 8 * i);
        m |= gather(x & (x << 1) & highs) << (8 * i);
    }
    return m;
}

// 16 bytes of each value.
struct filltable {
    alignas(16) uint8_t fill[256][16];
};
constexpr filltable fills = [] {
    filltable t{};
    for (int c = 0; c < 256; ++c)
        for (int i = 0; i < 16; ++i) t.fill[c][i] = uint8_t(c);
    return t;
}();

// For each first byte of a code: where its value is from it (0 or 1), and
// its pixels.
struct codetables {
    uint8_t valueat[256], count[256];
};
constexpr codetables codes = [] {
    codetables t{};
    for (unsigned c = 0; c < 256; ++c) {
        t.valueat[c] = uint8_t(c >= 0xC0);
        t.count[c] = uint8_t(c >= 0xC0 ? c & 0x3F : 1);
    }
    return t;
}();

// Whether the 64 bytes at p are 32 runs of one pixel each.
inline bool pairsofone(const uint8_t* p) {
    uint64_t bad = 0;
    for (size_t i = 0; i < 8; ++i) bad |= (load64(p + 8 * i) & evenbytes) ^ codesofone;
    return bad == 0;
}

// The values of the 32 runs of one at p.
inline void putpairs(const uint8_t* p, uint8_t* out) {
    for (size_t i = 0; i < 8; i += 2) {
        uint64_t a = (load64(p + 8 * i) >> 8) & evenbytes, b = (load64(p + 8 * i + 8) >> 8) & evenbytes;
        a = (a | a >> 8) & 0x0000FFFF0000FFFFULL;
        b = (b | b >> 8) & 0x0000FFFF0000FFFFULL;
        a = (a | a >> 16) & 0xFFFFFFFFULL;
        b = (b | b >> 16) & 0xFFFFFFFFULL;
        store64(out + 4 * i, a | b << 32);
    }
}

// The rest of a run of k pixels of v whose first 16 are at line + n, cut at
// the end of the line. Returns the new n.
[[gnu::noinline]] size_t putrest(uint8_t* line, size_t n, size_t bpl, uint8_t v, size_t k) {
    k = std::min(k, bpl - n);
    for (size_t at = 16; at < k; at += 16) std::memcpy(line + n + at, fills.fill[v], 16);
    return n + k;
}

}  // namespace

size_t pcxplaindecode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl) {
    const uint8_t* p = *in;
    // Set in what each code is found in, so that it is never 0.
    const uint64_t top = uint64_t(1) << 63;
    while (p <= stop && n < bpl) {
        const uint64_t x = load64(p);
        if ((x & evenbytes) == codesofone && n + 32 <= bpl && pairsofone(p)) {
            putpairs(p, line + n);
            n += 32;
            p += 64;
            continue;
        }
        const uint64_t rc = runcodes(p);
        if (rc == 0 && n + 64 <= bpl) {
            std::memcpy(line + n, p, 64);
            n += 64;
            p += 64;
            continue;
        }
        // The 64 bytes hold at least 32 codes, all beginning before byte
        // 63: 32 of them are taken, each found from where the codes begin,
        // each put as one 16-byte store (runs over 16 the rare way).
        const uint64_t starts = ~runvalues(rc);
        uint64_t s = starts;
        for (int i = 0; i < 32; ++i) {
            const uint8_t* const q = p + std::countr_zero(s | top);
            s &= s - 1;
            const uint8_t c = q[0], v = q[codes.valueat[c]];
            const size_t k = codes.count[c];
            std::memcpy(line + n, fills.fill[v], 16);
            if (c > 0xD0) [[unlikely]] {
                n = putrest(line, n, bpl, v, k);
                if (n >= bpl) {
                    p = q + 2;
                    goto done;
                }
                continue;
            }
            n += k;
            if (n >= bpl) [[unlikely]] {
                n = std::min(n, bpl);
                p = q + 1 + (c >= 0xC0);
                goto done;
            }
        }
        p += std::countr_zero(s & starts);
    }
done:
    *in = p;
    return n;
}
