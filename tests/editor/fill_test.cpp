// The flood fill on frames built here, against a plain four-way fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "editor/fill.h"

namespace {

// A frame with one guard byte before and after it.
struct frame {
    int w, h;
    std::vector<unsigned char> mem;
    // Both guards are set to 0xA5 after the whole buffer is filled with c, so a 3 x 1 frame takes
    // 5 bytes. A fill that writes one byte too far at either end changes a guard, which a test can
    // then see.
    frame(int w_, int h_, unsigned char c = 0) : w(w_), h(h_), mem(std::size_t(w_ * h_ + 2), c) {
        mem.front() = mem.back() = 0xA5;
    }
    unsigned char* px() { return mem.data() + 1; }
    // The 1 steps over the front guard: (2, 1) in a frame 3 wide is mem[6]. Coordinates are not
    // checked.
    unsigned char& at(int x, int y) { return mem[std::size_t(1 + y * w + x)]; }
};

// The width comes from the first row, so there must be at least one row, and no row may be shorter
// than the first. A character's code becomes the pixel's colour.
frame frompic(const std::vector<std::string>& rows) {
    frame f(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++) f.at(x, y) = static_cast<unsigned char>(rows[std::size_t(y)][std::size_t(x)]);
    return f;
}

std::vector<std::string> topic(frame& f) {
    std::vector<std::string> rows;
    for (int y = 0; y < f.h; y++) {
        std::string r;
        for (int x = 0; x < f.w; x++) r += char(f.at(x, y));
        rows.push_back(r);
    }
    return rows;
}

// The fill written as plainly as possible: a queue of pixels.
void reffill(std::vector<unsigned char>& b, int w, int h, int x, int y, unsigned char fc, unsigned char rc) {
    // With fc equal to rc, a painted pixel would still look unpainted and be queued again without
    // end. A seed of another colour paints nothing here, while the Cases table expects fill() to
    // take the run to its right, so the two are compared only from seeds that hold rc.
    if (fc == rc || b[std::size_t(y * w + x)] != rc) return;
    std::queue<std::pair<int, int>> q;
    b[std::size_t(y * w + x)] = fc;
    q.push({x, y});
    while (!q.empty()) {
        auto [cx, cy] = q.front();
        q.pop();
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; d++) {
            int nx = cx + dx[d], ny = cy + dy[d];
            // This must come before the index is formed: nx = -1 would land on the last pixel of
            // the row above, and the region would leak round the edge.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            unsigned char& p = b[std::size_t(ny * w + nx)];
            if (p != rc) continue;
            // Painting a pixel as it is queued, not as it is taken out, keeps it from entering the
            // queue twice.
            p = fc;
            q.push({nx, ny});
        }
    }
}

// One call of fill() as pictures: fc is the new colour, rc the colour it replaces.
struct fillcase {
    const char* name;
    std::vector<std::string> before;
    int x, y, fc, rc;
    std::vector<std::string> after;
};

TEST(Fill, Cases) {
    const fillcase cases[] = {
        {"fill colour equal to the seed's colour", {"aab", "aba"}, 0, 0, 'a', 'a', {"aab", "aba"}},
        {"one-pixel frame", {"a"}, 0, 0, 'z', 'a', {"z"}},
        {"region touching all four edges", {"aaaa", "abba", "aaaa"}, 1, 0, 'z', 'a', {"zzzz", "zbbz", "zzzz"}},
        {"diagonal neighbours stay apart", {"ab", "ba"}, 0, 0, 'z', 'a', {"zb", "ba"}},
        {"diagonal chain", {"abbb", "babb", "bbab"}, 1, 1, 'z', 'a', {"abbb", "bzbb", "bbab"}},
        {"comb: every tooth",
         {"aaaaaaa", "abababa", "abababa", "abababa"},
         3,
         0,
         'z',
         'a',
         {"zzzzzzz", "zbzbzbz", "zbzbzbz", "zbzbzbz"}},
        {"comb hanging from the bottom row",
         {"abababa", "abababa", "aaaaaaa"},
         6,
         2,
         'z',
         'a',
         {"zbzbzbz", "zbzbzbz", "zzzzzzz"}},
        {"holes keep their colour",
         {"aaaaa", "abcba", "aaaaa", "acaca"},
         4,
         3,
         'z',
         'a',
         {"zzzzz", "zbcbz", "zzzzz", "zczcz"}},
        {"U shape entered from one arm", {"abbba", "abbba", "aaaaa"}, 4, 0, 'z', 'a', {"zbbbz", "zbbbz", "zzzzz"}},
        {"seed of another colour: the run right of it",
         {"baab", "aaaa", "bbbb"},
         0,
         0,
         'z',
         'a',
         {"bzzb", "zzzz", "bbbb"}},
        {"seed of another colour at the right edge", {"ab", "aa"}, 1, 0, 'z', 'a', {"ab", "aa"}},
        {"spiral",
         {"aaaaaaa", "bbbbbba", "aaaaaba", "abbbaba", "abaaaba", "abbbbba", "aaaaaaa"},
         3,
         4,
         'z',
         'a',
         {"zzzzzzz", "bbbbbbz", "zzzzzbz", "zbbbzbz", "zbzzzbz", "zbbbbbz", "zzzzzzz"}},
    };
    for (const fillcase& c : cases) {
        frame f = frompic(c.before);
        fill(f.px(), c.x, c.y, f.w, f.h, c.fc, c.rc);
        EXPECT_EQ(topic(f), c.after) << c.name;
        EXPECT_EQ(f.mem.front(), 0xA5) << c.name << ": byte before the frame";
        EXPECT_EQ(f.mem.back(), 0xA5) << c.name << ": byte after the frame";
    }
}

TEST(Fill, ColoursAreTakenAsBytes) {
    frame f(3, 1, 200);
    // 263 has 7 in its low byte and -56 has 200. Compared as plain ints, no pixel would equal -56
    // and the row would stay as it was.
    fill(f.px(), 1, 0, 3, 1, 256 + 7, 200 - 256);
    EXPECT_EQ(topic(f), (std::vector<std::string>{std::string(3, char(7))}));
}

// A perfect maze with one-pixel corridors: the region is one long chain of
// short runs, which a fill that recursed once per run could not survive.
TEST(Fill, Maze500MatchesPlainFill) {
    const int w = 500, h = 500;
    std::vector<unsigned char> m(std::size_t(w * h), 1);
    // The seed is fixed, but std::shuffle may order things differently in another standard
    // library. The checks hold for whatever maze comes out, since the expected frame is computed
    // from the same one.
    std::mt19937 rng(12345);
    std::vector<std::pair<int, int>> st{{1, 1}};
    m[std::size_t(1 * w + 1)] = 0;
    while (!st.empty()) {
        auto [cx, cy] = st.back();
        int dirs[4] = {0, 1, 2, 3};
        std::shuffle(dirs, dirs + 4, rng);
        bool moved = false;
        for (int d : dirs) {
            // Steps are two pixels long, so cells lie on odd coordinates from 1 to 497 and the
            // pixel between two cells is the wall to open. The fill's seed, (251, 251), is such a
            // cell.
            int dx = d == 0 ? 2 : d == 1 ? -2 : 0, dy = d == 2 ? 2 : d == 3 ? -2 : 0;
            int nx = cx + dx, ny = cy + dy;
            if (nx < 1 || ny < 1 || nx >= w - 1 || ny >= h - 1 || m[std::size_t(ny * w + nx)] == 0) continue;
            m[std::size_t((cy + dy / 2) * w + cx + dx / 2)] = 0;
            m[std::size_t(ny * w + nx)] = 0;
            st.push_back({nx, ny});
            moved = true;
            break;
        }
        // A cell stays on the stack until no neighbour is left to open, so every cell is reached
        // and the corridors form one connected region.
        if (!moved) st.pop_back();
    }
    // A second, closed area of colour 0 in the wall border must stay.
    m[0] = 0;
    std::vector<unsigned char> got(m), want(m);
    fill(got.data(), 251, 251, w, h, 9, 0);
    reffill(want, w, h, 251, 251, 9, 0);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[std::size_t(1 * w + 1)], 9);
    EXPECT_TRUE(got == want);
}

TEST(Fill, RandomFramesMatchPlainFill) {
    std::mt19937 rng(99);
    for (int t = 0; t < 3000; t++) {
        int w = 1 + int(rng() % 24), h = 1 + int(rng() % 24);
        // Pixels take the values 0 to 2 at most, so the fill colour 7 never equals the colour
        // being replaced.
        int colours = 2 + int(rng() % 2);
        std::vector<unsigned char> b(std::size_t(w * h));
        for (auto& p : b) p = static_cast<unsigned char>(rng() % unsigned(colours));
        int x = int(rng() % unsigned(w)), y = int(rng() % unsigned(h));
        // Taking rc from the seed pixel keeps to the case in which fill() and reffill() must
        // agree.
        unsigned char rc = b[std::size_t(y * w + x)];
        std::vector<unsigned char> got(b), want(b);
        fill(got.data(), x, y, w, h, 7, rc);
        reffill(want, w, h, x, y, 7, rc);
        ASSERT_TRUE(got == want) << "case " << t << " " << w << "x" << h << " seed " << x << "," << y;
    }
}

}  // namespace
