// The bitmap font: glyph shapes, the code-to-glyph table, spacing,
// transparency and clipping, in each video mode.
#include <cstring>
#include <set>

#include "support/screenfix.h"

using namespace screenfix;

namespace {

class FontTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { startmode(GetParam()); }
    void TearDown() override { stopmode(); }
};

// The 6x6 cell at (x, y) read back as row bytes (bit 0 leftmost); a
// pixel counts as set when it has colour c.
std::vector<uint8_t> cell(const Shot& s, int x, int y, int c) {
    std::vector<uint8_t> rows(6, 0);
    for (int r = 0; r < 6; ++r)
        for (int b = 0; b < 6; ++b)
            if (s.at(x + b, y + r) == c) rows[size_t(r)] |= uint8_t(1 << b);
    return rows;
}

std::vector<uint8_t> rows(std::initializer_list<int> r) {
    std::vector<uint8_t> v;
    for (int b : r) v.push_back(uint8_t(b));
    return v;
}

struct Case {
    unsigned char code;
    std::vector<uint8_t> want;
    const char* what;
};

const std::vector<uint8_t> dot = rows({0, 0, 0, 0x04, 0, 0});

const Case cases[] = {
    {'A', rows({0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11}), "A"},
    {'Z', rows({0x1f, 0x08, 0x04, 0x02, 0x01, 0x1f}), "Z"},
    {'a', rows({0x00, 0x0e, 0x10, 0x1e, 0x11, 0x1e}), "a"},
    {'z', rows({0x00, 0x1f, 0x08, 0x04, 0x02, 0x1f}), "z"},
    {'0', rows({0x0c, 0x12, 0x12, 0x12, 0x12, 0x0c}), "zero"},
    {'1', rows({0x04, 0x06, 0x04, 0x04, 0x04, 0x0e}), "one"},
    {'9', rows({0x0c, 0x12, 0x12, 0x1c, 0x10, 0x0c}), "nine"},
    {'|', rows({0, 0, 0, 0, 0, 0x1f}), "bar draws as underscore"},
    {'_', rows({0, 0, 0, 0, 0, 0x1f}), "underscore"},
    {'[', rows({0x00, 0x04, 0x0a, 0x11, 0x0a, 0x04}), "left bracket: hollow diamond"},
    {']', rows({0x00, 0x04, 0x0e, 0x1f, 0x0e, 0x04}), "right bracket: solid diamond"},
    {'{', rows({0x00, 0x14, 0x0a, 0x05, 0x0a, 0x14}), "left brace: angles pointing left"},
    {'}', rows({0x00, 0x05, 0x0a, 0x14, 0x0a, 0x05}), "right brace: angles pointing right"},
    {0xAE, rows({0x00, 0x14, 0x0a, 0x05, 0x0a, 0x14}), "0xAE as left brace"},
    {0xAF, rows({0x00, 0x05, 0x0a, 0x14, 0x0a, 0x05}), "0xAF as right brace"},
    {0xDC, rows({0x00, 0x04, 0x02, 0x1f, 0x02, 0x04}), "0xDC left arrow"},
    {0xDD, rows({0x00, 0x04, 0x08, 0x1f, 0x08, 0x04}), "0xDD right arrow"},
    {0xDE, rows({0x00, 0x04, 0x0e, 0x15, 0x04, 0x04}), "0xDE up arrow"},
    {0xDF, rows({0x00, 0x04, 0x04, 0x15, 0x0e, 0x04}), "0xDF down arrow"},
    {0x84, rows({0x00, 0x04, 0x02, 0x1f, 0x02, 0x04}), "0x84 left arrow"},
    {0x87, rows({0x00, 0x04, 0x04, 0x15, 0x0e, 0x04}), "0x87 down arrow"},
    {0x80, rows({0x00, 0x0a, 0x1f, 0x1f, 0x0e, 0x04}), "heart"},
    {0x83, rows({0x00, 0x1f, 0x1f, 0x1f, 0x1f, 0x1f}), "solid block"},
    {0xDB, rows({0x00, 0x1f, 0x1f, 0x1f, 0x1f, 0x1f}), "0xDB solid block"},
    {0xB2, rows({0x00, 0x15, 0x0a, 0x15, 0x0a, 0x15}), "0xB2 checkerboard"},
    {0x89, rows({0x00, 0x00, 0x0a, 0x04, 0x0a, 0x00}), "small cross"},
    {0xF9, rows({0x00, 0x0a, 0x04, 0x1f, 0x04, 0x0a}), "0xF9 star"},
    {0x82, rows({0x1e, 0x15, 0x15, 0x1e, 0x14, 0x14}), "paragraph mark"},
    {'@', rows({0x0e, 0x19, 0x15, 0x15, 0x09, 0x0e}), "at sign"},
    {'?', rows({0x0c, 0x12, 0x10, 0x08, 0x00, 0x08}), "question mark"},
    {'~', rows({0x14, 0x0a, 0, 0, 0, 0}), "tilde"},
    {' ', rows({0, 0, 0, 0, 0, 0}), "space is blank"},
    {0x01, dot, "control code"},
    {0x1F, dot, "control code 0x1F"},
    {0x7F, dot, "0x7F"},
    {0x8A, dot, "0x8A"},
    {0xB0, dot, "0xB0"},
    {0xE0, dot, "0xE0"},
    {0xFF, dot, "0xFF"},
};

TEST_P(FontTest, GlyphsAsMapped) {
    for (const Case& c : cases) {
        box(0, 0, 20, 20, 3);
        const char s[2] = {char(c.code), 0};
        blitfont(4, 5, s, 200);
        const Shot sh = drawn();
        EXPECT_EQ(cell(sh, 4, 5, 200), c.want) << c.what;
        // Nothing outside the 5x6 cell, and the ink is exactly colour 200.
        for (int y = 0; y <= 20; ++y)
            for (int x = 0; x <= 20; ++x) {
                const bool inside = x >= 4 && x < 9 && y >= 5 && y < 11;
                if (!inside)
                    ASSERT_EQ(sh.at(x, y), 3) << c.what << " at " << x << "," << y;
                else
                    ASSERT_TRUE(sh.at(x, y) == 3 || sh.at(x, y) == 200) << c.what;
            }
    }
}

TEST_P(FontTest, AdvancesSixAndStaysTransparent) {
    pattern();
    const Shot before = drawn();
    blitfont(10, 20, "C C", 0x1ff);  // only the low byte of the colour counts
    const Shot after = drawn();
    for (int y = 18; y < 28; ++y)
        for (int x = 8; x < 30; ++x) {
            const bool ink = inked("C C", 10, 20, x, y);
            EXPECT_EQ(after.at(x, y), ink ? 0xff : before.at(x, y)) << x << "," << y;
        }
    // The second C sits 12 pixels right of the first: the space advanced 6.
    EXPECT_EQ(cell(after, 22, 20, 0xff), glyph('C'));
}

TEST_P(FontTest, EmptyStringDrawsNothing) {
    pattern();
    const Shot before = drawn();
    blitfont(10, 10, "", 255);
    EXPECT_EQ(drawn().p.index, before.p.index);
}

// A long text that runs past the right or bottom edge is cut there and
// never wraps onto the next row or past the screen.
TEST_P(FontTest, ClippedAtTheEdges) {
    const int w = int(sw), h = int(sh);
    blitfont(w - 3, 10, "MMMM", 255);
    blitfont(-3, 30, "MM", 255);
    blitfont(10, h - 2, "HH", 255);
    blitfont(20, -3, "HH", 255);
    const Shot s = drawn();
    // Row 11 of "M" at x = w-3 has bits 0, 1 and 3: columns w-3, w-2 only.
    EXPECT_EQ(s.at(w - 3, 11), 255);
    EXPECT_EQ(s.at(w - 2, 11), 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x)
            if (y < 30 || y >= 36) {
                ASSERT_EQ(s.at(x, y), 0) << "wrapped text at " << x << "," << y;
            }
    // "M" at x = -3: its columns 3 and 4 land on 0 and 1; row 0 is 0x11.
    EXPECT_EQ(s.at(1, 30), 255);
    EXPECT_EQ(s.at(0, 30), 0);
    EXPECT_EQ(s.at(10, h - 2), 255);  // top rows of "H" at the bottom
    EXPECT_EQ(s.at(20, 0), 255);      // row 3 of "H" is 0x11
    EXPECT_EQ(s.at(22, 0), 0);
    EXPECT_EQ(s.at(24, 0), 255);
    EXPECT_EQ(s.at(22, 2), 0);  // row 5 of "H" is 0x11 too
}

INSTANTIATE_TEST_SUITE_P(Modes, FontTest, ::testing::Values(1, 2, 3));

TEST(FontTable, RowsUseFiveColumnsAndGlyphsDiffer) {
    std::set<std::vector<uint8_t>> seen;
    for (int g = 0; g < 105; ++g) {
        std::vector<uint8_t> r(fontset + 6 * g, fontset + 6 * g + 6);
        for (uint8_t b : r) EXPECT_EQ(b & 0xe0, 0) << "glyph " << g;
        EXPECT_TRUE(seen.insert(r).second) << "glyph " << g << " repeats another";
    }
}

// Letters and digits run in order through the glyphs.
TEST(FontTable, LettersAndDigitsInOrder) {
    startmode(1);
    for (int i = 0; i < 26; ++i) {
        for (int lower = 0; lower < 2; ++lower) {
            box(0, 0, 10, 10, 0);
            const char s[2] = {char((lower ? 'a' : 'A') + i), 0};
            blitfont(0, 0, s, 1);
            const Shot sh = drawn();
            const int g = i + 26 * lower;
            EXPECT_EQ(cell(sh, 0, 0, 1), std::vector<uint8_t>(fontset + 6 * g, fontset + 6 * g + 6)) << s;
        }
    }
    for (int d = 0; d < 10; ++d) {
        box(0, 0, 10, 10, 0);
        const char s[2] = {char('0' + d), 0};
        blitfont(0, 0, s, 1);
        const int g = d == 0 ? 74 : 64 + d;
        EXPECT_EQ(cell(drawn(), 0, 0, 1), std::vector<uint8_t>(fontset + 6 * g, fontset + 6 * g + 6)) << s;
    }
    stopmode();
}

// Mode 1 text goes straight into video memory, not through plot; the
// other modes use plot, which in mode 3 is the back buffer.
TEST(FontRoutes, ModeOneWritesVideoMemory) {
    startmode(1);
    EXPECT_EQ(blitfont, &blitfont13h);
    auto* saved = plot;
    plot = nullptr;  // must not be needed
    blitfont(0, 0, "]", 9);
    plot = saved;
    EXPECT_EQ(visible().at(2, 1), 9);
    stopmode();
}

TEST(FontRoutes, ModeThreeDrawsIntoTheBackBuffer) {
    startmode(3);
    EXPECT_EQ(blitfont, &blitfontmxl);
    blitfont(100, 100, "]", 9);
    EXPECT_EQ(visible().at(102, 101), 0);  // not shown until presented
    EXPECT_EQ(vesabuff[101 * 640 + 102], 9);
    EXPECT_EQ(drawn().at(102, 101), 9);
    stopmode();
}

TEST(FontRoutes, ModeTwoUsesPlot) {
    startmode(2);
    EXPECT_EQ(blitfont, &blitfontmxl);
    blitfont(100, 200, "]", 9);
    EXPECT_EQ(getpix(102, 201), 9);
    EXPECT_EQ(visible().at(102, 201), 9);
    stopmode();
}

}  // namespace
