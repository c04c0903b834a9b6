// Grids with a margin and a spacing, written and read; GIF delays under
// two hundredths.
#include <nlohmann/json.hpp>
#include "ccfix.h"

using namespace cct;

// Six 3 x 2 frames in three columns make two rows, so both directions have a gap between cells to
// check.
TEST(Grid, MarginAndSpacingBothWays) {
    k2test::TempDir d;
    testchr t = pattern(6, 3, 2, 5);
    t.scripts[0] = "F5W3";
    writev2(d / "a.chr", t);
    auto r = chrconv(d.path(), {"png", "a.chr", "a.png", "--columns", "3", "--margin", "2", "--spacing", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    k2test::IndexedPng img;
    ASSERT_TRUE(k2test::read_indexed_png(d / "a.png", img));
    // The margin lies on both sides but the spacing only between cells: 2 + 9 + 2 + 2 = 15 wide, 2
    // + 4 + 1 + 2 = 9 high.
    ASSERT_EQ(img.width, 2 + 3 * 3 + 2 * 1 + 2);
    ASSERT_EQ(img.height, 2 + 2 * 2 + 1 + 2);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Cells repeat every 4 pixels across and 3 down, frame plus spacing: x = 6 is column
            // 1, fx 0, while x = 5 gives fx 3, the gap. Left of the margin fx is negative and cx
            // 0, so the test below needs x >= 2 as well.
            const int cx = (x - 2) / 4, cy = (y - 2) / 3, fx = (x - 2) % 4, fy = (y - 2) % 3;
            const bool in = x >= 2 && y >= 2 && cx < 3 && cy < 2 && fx < 3 && fy < 2;
            const int want = in ? t.pix[size_t(cy * 3 + cx) * 6 + size_t(fy * 3 + fx)] : 0;
            ASSERT_EQ(img.at(x, y), want) << x << "," << y;
        }
    auto j = nlohmann::json::parse(k2test::read_file(d / "a.json"));
    // Frame 4 is column 1 of row 1: x = 2 + 4, y = 2 + 3.
    EXPECT_EQ(j["frames"][4]["frame"], (nlohmann::json{{"x", 6}, {"y", 5}, {"w", 3}, {"h", 2}}));
    // Back through the JSON, and through the grid.
    ASSERT_EQ(chrconv(d.path(), {"chr", "a.png", "j.chr"}).status, 0);
    EXPECT_TRUE(readbytes(d / "j.chr") == quicksave(d / "a.chr"));
    r = chrconv(d.path(), {"chr", "a.png", "g.chr", "--frame", "3x2", "--margin", "2", "--spacing", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    chrchar c;
    ASSERT_EQ(chrreadfile((d / "g.chr").c_str(), c).fault, chrfault::none);
    // No --frames is given, so the count comes from the cells the sheet holds.
    ASSERT_EQ(c.frames, 6);
    EXPECT_TRUE(bytes(c.pix.get(), c.pix.get() + c.total()) == t.pix);
    // A grid that does not fit the sheet, and --margin without a grid.
    r = chrconv(d.path(), {"chr", "a.png", "h.chr", "--frame", "3x2", "--margin", "1", "--spacing", "1"});
    // Margin 1 leaves 13 pixels across, but n cells need 4n - 1: 11 or 15.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "chrconv: a.png: --frame 3x2 with --margin 1 and --spacing 1 does not fit the 15 x 9 sheet\n");
    EXPECT_EQ(chrconv(d.path(), {"chr", "a.png", "h.chr", "--spacing", "1"}).status, 1);
    // Both refused runs name h.chr, so one check covers them.
    EXPECT_FALSE(k2test::file_exists(d / "h.chr"));
}

TEST(Grid, GifDelaysUnderTwoHundredths) {
    k2test::TempDir d;
    testchr t = pattern(2, 2, 2, 6);
    // Frame 0 comes twice, with a short wait each time.
    t.scripts[0] = "F0W1F1W3F0W1";
    writev2(d / "a.chr", t);
    auto r = chrconv(d.path(), {"gif", "a.chr", "a.gif"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of stderr is compared: one notice for two raised delays, and status still 0.
    EXPECT_EQ(r.err, "chrconv: a.gif: delays under 2 hundredths written as 2 (--exact-delays keeps them)\n");
    gifanim a;
    ASSERT_TRUE(readgif(d / "a.gif", a));
    EXPECT_EQ(a.delays, (std::vector<int>{2, 3, 2}));
    r = chrconv(d.path(), {"gif", "a.chr", "b.gif", "--exact-delays"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    gifanim b;
    ASSERT_TRUE(readgif(d / "b.gif", b));
    EXPECT_EQ(b.delays, (std::vector<int>{1, 3, 1}));
}
