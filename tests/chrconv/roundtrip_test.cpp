// png then chr gives back exactly the file the editor's quick save writes.
#include "ccfix.h"
#include "ccjson.h"

using namespace cct;

namespace {

// Checks the converter by running it as a separate command on characters built in memory. Each
// source is written as raw pixels, K2 version 1 or K2 version 2, turned into a sheet, turned back,
// and compared byte for byte with the quick save of the same input. The second test decodes a
// small sheet and compares its size, palette, pixels and transparency with the character it came
// from.
struct source {
    const char* name;
    int kind;  // 0 K1, 1 K2 version 1, 2 K2 version 2
    testchr c;
    std::vector<std::string> pngargs;
};

testchr withscripts(testchr t, std::vector<std::string> s) {
    // Scripts beyond the fourth are dropped, and slots the list doesn't reach keep what pattern
    // put there. The idle frames then get values a narrow or unsigned field would spoil: a
    // negative one and 70000, which needs more than 16 bits.
    for (size_t i = 0; i < 4 && i < s.size(); ++i) t.scripts[i] = s[i];
    t.idle[0] = 3;
    t.idle[1] = -2;
    t.idle[2] = 70000;
    t.idle[3] = t.frames - 1;
    return t;
}

// 199 operations, the most a script holds.
std::string longscript() {
    std::string s;
    for (int i = 0; i < 199; ++i) {
        s += i % 2 ? 'W' : 'F';
        s += std::to_string(65535 - i);
    }
    return s;
}

}  // namespace

TEST(RoundTrip, PngThenChrIsTheQuickSave) {
    k2test::TempDir d;
    testchr k1 = pattern(30, 16, 32, 7);
    k1.pix[0] = 9;  // not a K2 version byte
    // v2odd holds an operation letter other than F and W, a byte above 127, the longest script and
    // a frame number far past its 30 frames. Its \xe9 literal is split because the hex escape
    // would otherwise swallow the digits after it.
    const source sources[] = {
        {"k1", 0, k1, {}},
        {"k1short",
         0,
         [] {
             testchr t = pattern(1, 1, 100, 3);
             t.pix[0] = 0;
             return t;
         }(),
         {}},
        {"v1", 1, withscripts(pattern(30, 16, 32, 2), {"F0W10F1W10F2W10", "F3W5", "", "F29W1"}), {}},
        {"v2one", 2, pattern(1, 1, 1, 4), {}},
        {"v2many", 2, withscripts(pattern(1024, 3, 2, 5), {"F1023W1F0W2", "F5F4W3", "W7", "F1W10F3W10"}), {}},
        {"v2big", 2, withscripts(pattern(2, 500, 500, 6), {"F0W10F1W10"}), {}},
        {"v2odd",
         2,
         withscripts(pattern(30, 7, 5, 8), {"X5F1W2",
                                            "\xe9"
                                            "12F2",
                                            longscript(), "F2000W10"}),
         {}},
        {"v2scale", 2, withscripts(pattern(30, 16, 32, 9), {"F0W10F1W10"}), {"--scale", "3"}},
        {"v2columns", 2, pattern(11, 5, 4, 10), {"--columns", "3", "--opaque"}},
    };
    for (const source& s : sources) {
        SCOPED_TRACE(s.name);
        std::string in = d / (std::string(s.name) + ".chr");
        if (s.kind == 0)
            writebytes(in, s.c.pix);
        else if (s.kind == 1)
            writebytes(in, v1bytes(s.c));
        else
            writev2(in, s.c);
        std::vector<std::string> args{"png", in, d / "sheet.png"};
        args.insert(args.end(), s.pngargs.begin(), s.pngargs.end());
        auto r = chrconv(d.path(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        // No scale or column count is passed here, so the way back has to work from what the png
        // run left behind, even for v2scale and v2columns.
        r = chrconv(d.path(), {"chr", d / "sheet.png", d / "back.chr"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(readbytes(d / "back.chr") == quicksave(in));
        EXPECT_TRUE(r.out.empty() && r.err.empty()) << r.out << r.err;
    }
}

// The sheet itself: 8-bit indexed, 256 colours of the palette, index 0
// transparent, frames left to right and top to bottom, scaled pixels.
TEST(RoundTrip, SheetLayoutAndPalette) {
    k2test::TempDir d;
    testchr t = pattern(5, 3, 2, 11);
    writev2(d / "a.chr", t);
    auto r = chrconv(d.path(), {"png", "a.chr", "a.png", "--columns", "2", "--scale", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    k2test::IndexedPng img;
    ASSERT_TRUE(k2test::read_indexed_png(d / "a.png", img));
    ASSERT_EQ(img.width, 2 * 3 * 2);
    ASSERT_EQ(img.height, 3 * 2 * 2);
    EXPECT_EQ(img.palette, defaultrgb());
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // With scale 2 a cell is 6 by 4 sheet pixels. For x = 9, y = 5: col 1, row 1, frame 3,
            // fx 1, fy 0, so the pixel is pix[19]. The sixth cell has no frame and must be 0.
            int col = x / 6, row = y / 4, f = row * 2 + col, fx = x % 6 / 2, fy = y % 4 / 2;
            int want = f < 5 ? t.pix[size_t(f) * 6 + fy * 3 + fx] : 0;
            ASSERT_EQ(img.at(x, y), want) << x << "," << y;
        }
    // tRNS: one entry, alpha 0 for index 0; --opaque leaves it out.
    auto trns = [&](const std::string& p) {
        FILE* f = std::fopen(p.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        png_bytep a = nullptr;
        int n = 0;
        png_get_tRNS(png, info, &a, &n, nullptr);
        // Without a tRNS chunk n stays 0 and a is not read. The array belongs to info, so the text
        // is built before the structs are destroyed.
        std::string s = n ? std::to_string(n) + ":" + std::to_string(a[0]) : "none";
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return s;
    };
    EXPECT_EQ(trns(d / "a.png"), "1:0");
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "b.png", "--opaque", "--no-json"}).status, 0);
    EXPECT_EQ(trns(d / "b.png"), "none");
    EXPECT_FALSE(k2test::file_exists(d / "b.json"));
}

// The default sheet is the squarest (its longer side as short as it can
// be; of equal ones the smaller, then the wider); png writes no sheet that
// chr would not read back, nor, unless --columns asks, one over 16384 a
// side.
TEST(RoundTrip, SquarestSheetThatChrReadsBack) {
    struct shape {
        int frames, w, h, scale, columns;  // columns 0: the default
        int sheetw, sheeth;
        bool refused;
    };
    const shape shapes[] = {
        {1, 16, 32, 1, 0, 16, 32, false},
        {30, 16, 32, 1, 0, 128, 128, false},  // 8 x 4, not 16 x 2
        {12, 24, 32, 1, 0, 96, 96, false},
        {2, 10, 10, 1, 0, 20, 10, false},        // a tie: the wider
        {1024, 1, 500, 1, 0, 512, 1000, false},  // of sides of 1000, the smallest
        {3, 500, 1, 1, 0, 500, 3, false},
        {1024, 500, 500, 1, 0, 16000, 16000, false},  // the largest character
        {1024, 500, 500, 2, 0, 32000, 32000, true},   // more pixels than chr reads
        {5, 500, 500, 12, 0, 18000, 12000, true},     // over 16384 a side at its squarest
        {5, 500, 500, 12, 3, 18000, 12000, false},    // as asked
        {5, 500, 500, 16, 5, 40000, 8000, true},      // asked, but chr would not read it
    };
    for (const shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.frames << " of " << s.w << "x" << s.h << " scale " << s.scale
                                        << " columns " << s.columns);
        chrchar c;
        c.frames = s.frames;
        c.width = s.w;
        c.height = s.h;
        cclayout l = cclayoutof(c, s.columns, s.scale);
        EXPECT_EQ(l.sheetw(), s.sheetw);
        EXPECT_EQ(l.sheeth(), s.sheeth);
        EXPECT_EQ(!ccsheetrefused(l, s.columns == 0).empty(), s.refused);
    }

    // As the command says it, before anything is written.
    k2test::TempDir d;
    writev2(d / "a.chr", pattern(5, 500, 500));
    struct refusal {
        std::vector<std::string> args;
        std::string line;
    };
    const refusal cases[] = {
        {{"--scale", "12"},
         "a.chr: a sheet of 18000 x 12000 pixels at its squarest, over the 16384 a side that image readers take "
         "(--columns N writes it all the same)"},
        {{"--scale", "16"}, "a.chr: a sheet of 24000 x 16000 pixels, more than the 268435456 pixels chr reads back"},
        {{"--scale", "16", "--columns", "5"},
         "a.chr: a sheet of 40000 x 8000 pixels, more than the 268435456 pixels chr reads back"},
    };
    for (const refusal& c : cases) {
        std::vector<std::string> args{"png", "a.chr", "a.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = chrconv(d.path(), args);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, "chrconv: " + c.line + "\n");
        EXPECT_EQ(listdir(d.path()), std::vector<std::string>{"a.chr"});
    }
}
