// Scanline flood fill. Runs waiting to be filled are kept on an explicit
// stack, so the depth of the call stack never depends on the shape of the
// region (frames go up to 500 x 500).
#include "editor/fill.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A run of a row still to be examined: columns x1..x2 of row y, reached
// from the filled run x1..x2 of row y - dy.
struct span {
    int x1, x2, y, dy;
};

// First column in [x, end) whose pixel differs from c, or end.
inline int skipsame(const unsigned char* row, int x, int end, unsigned char c) {
#if defined(__SSE2__)
    if (x < end && row[x] != c) return x;
    const __m128i cv = _mm_set1_epi8(char(c));
    while (x + 16 <= end) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cv))) ^ 0xFFFFu;
        if (m) return x + __builtin_ctz(m);
        x += 16;
    }
#endif
    while (x < end && row[x] == c) x++;
    return x;
}

// First column in [x, end) whose pixel is c, or end.
inline int findsame(const unsigned char* row, int x, int end, unsigned char c) {
#if defined(__SSE2__)
    if (x < end && row[x] == c) return x;
    const __m128i cv = _mm_set1_epi8(char(c));
    while (x + 16 <= end) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cv)));
        if (m) return x + __builtin_ctz(m);
        x += 16;
    }
#endif
    while (x < end && row[x] != c) x++;
    return x;
}

// Leftmost column of the run of c that ends at column x - 1 (x if none).
inline int backsame(const unsigned char* row, int x, unsigned char c) {
#if defined(__SSE2__)
    if (x > 0 && row[x - 1] != c) return x;
    const __m128i cv = _mm_set1_epi8(char(c));
    while (x >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 16));
        unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cv))) ^ 0xFFFFu;
        if (m) return x - 16 + (32 - __builtin_clz(m));
        x -= 16;
    }
#endif
    while (x > 0 && row[x - 1] == c) x--;
    return x;
}

// Sets columns a..b of row to f; runs in a narrow region are short.
inline void setrun(unsigned char* row, int a, int b, unsigned char f) {
    if (b - a < 16) {
        for (int i = a; i <= b; i++) row[i] = f;
    } else {
        std::memset(row + a, f, std::size_t(b - a + 1));
    }
}

}  // namespace

void fill(unsigned char* bmp, int x, int y, int bw, int bh, int fc, int rc) {
    const unsigned char f = static_cast<unsigned char>(fc);
    const unsigned char r = static_cast<unsigned char>(rc);
    if (f == r || !bmp || bw <= 0 || bh <= 0) return;
    if (x < 0 || x >= bw || y < 0 || y >= bh) return;

    // The first run: left from x, then right from x + 1. When the seed itself
    // is not rc the run starts right of it.
    unsigned char* row = bmp + std::size_t(y) * std::size_t(bw);
    int lx = (row[x] == r) ? backsame(row, x + 1, r) : x + 1;
    int rx = skipsame(row, x + 1, bw, r) - 1;
    if (rx < lx) return;
    std::memset(row + lx, f, std::size_t(rx - lx + 1));

    // The span to look at next is held aside rather than pushed: in a
    // corridor each row leads to exactly one run in the next.
    std::vector<span> stack;
    stack.reserve(256);
    stack.push_back({lx, rx, y - 1, -1});
    span s{lx, rx, y + 1, 1};
    bool held = true;

    for (;;) {
        if (!held) {
            if (stack.empty()) break;
            s = stack.back();
            stack.pop_back();
        }
        held = false;
        if (s.y < 0 || s.y >= bh) continue;
        row = bmp + std::size_t(s.y) * std::size_t(bw);
        // Every run of rc in this row that touches columns x1..x2 is filled
        // and leads on to the next row; the parts that stick out past x1..x2
        // lead back to the row it came from too.
        const span p = s;
        int i = findsame(row, p.x1, p.x2 + 1, r);
        while (i <= p.x2) {
            int a = backsame(row, i, r);
            int b = skipsame(row, i + 1, bw, r) - 1;
            setrun(row, a, b, f);
            if (a < p.x1 - 1) stack.push_back({a, p.x1 - 2, p.y - p.dy, -p.dy});
            if (b > p.x2 + 1) stack.push_back({p.x2 + 2, b, p.y - p.dy, -p.dy});
            if (held) stack.push_back(s);
            s = {a, b, p.y + p.dy, p.dy};
            held = true;
            i = findsame(row, b + 2, p.x2 + 1, r);
        }
    }
}
