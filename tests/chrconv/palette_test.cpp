// chrconv palette: every palette format both ways, and --palette takes
// them all.
#include "ccfix.h"
#include "chrconv.h"

using namespace cct;

namespace {

// A 6-bit palette that holds every value 0 to 63 and repeats colours.
bytes six() {
    bytes p(768);
    for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t((i * 37 + i / 3) % 64);
    for (int k = 0; k < 3; ++k) p[size_t(3 * 200 + k)] = p[size_t(3 * 100 + k)];  // 200 is 100 again
    return p;
}
uint8_t to8(uint8_t v) { return uint8_t(4 * v + v / 16); }

}  // namespace

// A palette of 6-bit colours survives any round trip exactly, through
// each format and through all of them in a row.
TEST(Palette, SixBitColoursSurviveEveryFormat) {
    k2test::TempDir d;
    writebytes(d / "in.pal", six());
    const char* formats[] = {".gpl", ".act", ".hex", ".png", ".pcx", ".pal"};
    for (const char* f : formats) {
        SCOPED_TRACE(f);
        auto r = chrconv(d.path(), {"palette", "in.pal", std::string("x") + f});
        ASSERT_EQ(r.status, 0) << r.err;
        r = chrconv(d.path(), {"palette", std::string("x") + f, "back.pal"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readbytes(d / "back.pal"), six());
    }
    std::string from = "in.pal";
    for (const char* f : formats) {
        std::string to = std::string("chain") + f;
        ASSERT_EQ(chrconv(d.path(), {"palette", from, to}).status, 0) << to;
        from = to;
    }
    EXPECT_EQ(readbytes(d / "chain.pal"), six());
}

// What each format holds: 8-bit values 4v + v/16 for the 8-bit formats.
TEST(Palette, TheFormatsWritten) {
    k2test::TempDir d;
    const bytes p = six();
    writebytes(d / "in.pal", p);
    for (const char* f : {"o.gpl", "o.act", "o.hex", "o.png", "o.pcx"})
        ASSERT_EQ(chrconv(d.path(), {"palette", "in.pal", f}).status, 0) << f;
    bytes p8(768);
    for (int i = 0; i < 768; ++i) p8[size_t(i)] = to8(p[size_t(i)]);
    EXPECT_EQ(readbytes(d / "o.act"), p8);
    const std::string gpl = k2test::read_file(d / "o.gpl");
    EXPECT_EQ(gpl.rfind("GIMP Palette\nName: o\nColumns: 16\n#\n", 0), 0u) << gpl;
    EXPECT_NE(gpl.find(ccfmt("\n%3d %3d %3d\tIndex 1\n", p8[3], p8[4], p8[5])), std::string::npos) << gpl;
    const std::string hex = k2test::read_file(d / "o.hex");
    ASSERT_EQ(hex.size(), 256u * 7);
    EXPECT_EQ(hex.substr(7 * 5, 7), ccfmt("%02x%02x%02x\n", p8[15], p8[16], p8[17]));
    k2test::IndexedPng img;
    ASSERT_TRUE(k2test::read_indexed_png(d / "o.png", img));
    EXPECT_EQ(img.width, 256);
    EXPECT_EQ(img.height, 256);
    EXPECT_EQ(img.palette, p8);
    EXPECT_EQ(img.at(5 * 16 + 3, 2 * 16 + 15), 2 * 16 + 5);  // cell (5, 2) is colour 37
    const bytes pcx = readbytes(d / "o.pcx");
    ASSERT_GT(pcx.size(), 769u);
    EXPECT_EQ(pcx[pcx.size() - 769], 12);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(pcx[pcx.size() - 768 + size_t(i)], uint8_t(p[size_t(i)] << 2)) << i;
}

// Palettes other programs write: fewer colours, comments, names, a count.
TEST(Palette, OtherProgramsFiles) {
    k2test::TempDir d;
    k2test::write_file(
        d / "a.gpl",
        "GIMP Palette\r\nName: Some\r\nColumns: 4\r\n# a comment\r\n  0   0   0 black\r\n255 128   1\tx y\r\n"
        "  3 254  2\r\n\r\n");
    ASSERT_EQ(chrconv(d.path(), {"palette", "a.gpl", "a.hex"}).status, 0);
    EXPECT_EQ(k2test::read_file(d / "a.hex"), "000000\nff8001\n03fe02\n");
    // 8 to 6 bits to the nearest; black behind the colours.
    ASSERT_EQ(chrconv(d.path(), {"palette", "a.gpl", "a.pal"}).status, 0);
    bytes want(768, 0);
    for (int i = 3; i < 9; ++i) want[size_t(i)] = bytes{63, 32, 0, 1, 63, 0}[size_t(i - 3)];
    EXPECT_EQ(readbytes(d / "a.pal"), want);
    k2test::write_file(d / "b.hex", "#FF0000\n00ff00  \n\n0000Aa\n");
    ASSERT_EQ(chrconv(d.path(), {"palette", "b.hex", "b.gpl"}).status, 0);
    EXPECT_NE(
        k2test::read_file(d / "b.gpl").find("\n255   0   0\tIndex 0\n  0 255   0\tIndex 1\n  0   0 170\tIndex 2\n"),
        std::string::npos);
    // An .act of 772 bytes says how many colours it holds.
    bytes act(772, 0);
    act[0] = 9;
    act[5] = 7;
    act[769] = 2;
    writebytes(d / "c.act", act);
    ASSERT_EQ(chrconv(d.path(), {"palette", "c.act", "c.hex"}).status, 0);
    EXPECT_EQ(k2test::read_file(d / "c.hex"), "090000\n000007\n");
    ASSERT_EQ(chrconv(d.path(), {"palette", "c.hex", "c2.act"}).status, 0);
    act[770] = act[771] = 0xFF;  // no transparent colour
    EXPECT_EQ(readbytes(d / "c2.act"), act);
}

// A PNG: an indexed one's palette; an RGB one's colours in order of first
// appearance, row by row, at most 256; an RGB swatch by its cells.
TEST(Palette, FromPngs) {
    k2test::TempDir d;
    writeindexed(d / "i.png", 2, 2, {0, 1, 2, 3}, 2, false);
    ASSERT_EQ(chrconv(d.path(), {"palette", "i.png", "i.hex"}).status, 0);
    EXPECT_EQ(k2test::read_file(d / "i.hex"), "000000\n030507\n060a0e\n090f15\n");
    bytes rgba;
    for (uint32_t c : {0x102030u, 0x405060u, 0x102030u, 0x000000u, 0x405060u, 0xFFFFFFu})
        for (int k : {16, 8, 0, -1}) rgba.push_back(k < 0 ? 255 : uint8_t(c >> k));
    writepng(d / "rgb.png", 3, 2, rgba, PNG_COLOR_TYPE_RGB);
    ASSERT_EQ(chrconv(d.path(), {"palette", "rgb.png", "rgb.hex"}).status, 0);
    EXPECT_EQ(k2test::read_file(d / "rgb.hex"), "102030\n405060\n000000\nffffff\n");
    bytes many;
    for (int i = 0; i < 257; ++i)
        for (int k = 0; k < 4; ++k) many.push_back(k == 3 ? 255 : uint8_t(k == 0 ? i : i >> 8));
    writepng(d / "many.png", 257, 1, many, PNG_COLOR_TYPE_RGB);
    auto r = chrconv(d.path(), {"palette", "many.png", "m.hex"});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("many.png: more than 256 colours"), std::string::npos) << r.err;
    // A swatch of 32 x 32 cells keeps its repeated colours.
    bytes sw(size_t(512) * 512 * 4);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int cell = y / 32 * 16 + x / 32, v = cell % 100;
            uint8_t* p = &sw[(size_t(y) * 512 + x) * 4];
            p[0] = uint8_t(v);
            p[1] = uint8_t(2 * v);
            p[2] = 7;
            p[3] = 255;
        }
    writepng(d / "sw.png", 512, 512, sw, PNG_COLOR_TYPE_RGB);
    ASSERT_EQ(chrconv(d.path(), {"palette", "sw.png", "sw.act"}).status, 0);
    const bytes act = readbytes(d / "sw.act");
    ASSERT_EQ(act.size(), 768u);
    EXPECT_EQ((bytes(act.begin() + 3 * 201, act.begin() + 3 * 202)), (bytes{1, 2, 7}));
}

// --palette of png, gif and chr takes every format; what is none is refused.
TEST(Palette, EveryCommandTakesThem) {
    k2test::TempDir d;
    testchr t = pattern(2, 3, 3, 4);
    t.scripts[0] = "F0W5";
    writev2(d / "a.chr", t);
    k2test::write_file(d / "p.hex", "000000\n0a0b0c\nfffefd\n");
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "a.png", "--palette", "p.hex"}).status, 0);
    k2test::IndexedPng img;
    ASSERT_TRUE(k2test::read_indexed_png(d / "a.png", img));
    bytes want(768, 0);
    for (int i = 3; i < 9; ++i) want[size_t(i)] = bytes{10, 11, 12, 255, 254, 253}[size_t(i - 3)];
    EXPECT_EQ(img.palette, want);
    ASSERT_EQ(chrconv(d.path(), {"gif", "a.chr", "a.gif", "--palette", "p.hex"}).status, 0);
    gifanim g;
    ASSERT_TRUE(readgif(d / "a.gif", g));
    EXPECT_EQ(g.rgb, want);
    bytes rgba;
    for (int i = 0; i < 4; ++i)
        for (uint8_t v : {uint8_t(10), uint8_t(11), uint8_t(12), uint8_t(255)}) rgba.push_back(v);
    writepng(d / "r.png", 2, 2, rgba);
    auto r = chrconv(d.path(), {"chr", "r.png", "r.chr", "--frame", "2x2", "--palette", "p.hex"});
    ASSERT_EQ(r.status, 0) << r.err;
    chrchar c;
    ASSERT_EQ(chrreadfile((d / "r.chr").c_str(), c).fault, chrfault::none);
    EXPECT_EQ(c.pix.get()[0], 1);  // colour 1 of p.hex
    k2test::write_file(d / "bad.gpl", "GIMP Palette\n1 2 three\n");
    r = chrconv(d.path(), {"png", "a.chr", "b.png", "--palette", "bad.gpl"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad.gpl: not a GIMP palette: line 2"), std::string::npos) << r.err;
    r = chrconv(d.path(), {"palette", "p.hex", "p.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no palette format has the extension \".txt\""), std::string::npos) << r.err;
}

// A palette never replaces its input: the picture it came from stays.
TEST(Palette, OutputNeverReplacesTheInput) {
    k2test::TempDir d;
    writeindexed(d / "i.png", 2, 2, {0, 1, 2, 3}, 2, false);
    const bytes before = readbytes(d / "i.png");
    std::filesystem::create_symlink("i.png", d / "link.png");
    for (const char* out : {"i.png", "./i.png", "link.png"}) {
        auto r = chrconv(d.path(), {"palette", "i.png", out});
        EXPECT_EQ(r.status, 2) << out;
        EXPECT_NE(r.err.find("the same file as the input"), std::string::npos) << r.err;
        EXPECT_EQ(readbytes(d / "i.png"), before) << out;
    }
}
