// Sheets made by other programs: RGBA, RGB and grey PNGs mapped to the
// palette, hash-form JSON, grids, trimmed frames, other palettes.
#include "ccfix.h"

using namespace cct;

namespace {

// An RGBA image, all transparent to begin with.
struct rgbaimg {
    int w, h;
    bytes px;
    rgbaimg(int w, int h) : w(w), h(h), px(size_t(w) * h * 4, 0) {}
    void set(int x, int y, const bytes& rgb, uint8_t a = 255) {
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = a;
    }
};

bytes colour(const bytes& pal, int i) { return {pal[3 * size_t(i)], pal[3 * size_t(i) + 1], pal[3 * size_t(i) + 2]}; }

chrchar readback(const std::string& p) {
    chrchar c;
    EXPECT_EQ(chrreadfile(p.c_str(), c).fault, chrfault::none);
    return c;
}

uint8_t px(const chrchar& c, int f, int x, int y) {
    return c.pix.get()[size_t(f) * c.frmsize() + size_t(y) * c.width + x];
}

std::string script(const chrchar& c, int s) {
    char t[kScriptTextMax];
    size_t n = scripttext(c.ops[s].list, c.qn[s].quan, t, sizeof t);
    return std::string(t, n);
}

}  // namespace

TEST(Import, RgbaSheetWithHashJson) {
    k2test::TempDir d;
    const bytes pal = defaultrgb();
    // Two 3x2 frames side by side; the JSON lists the right one first.
    rgbaimg img(6, 2);
    img.set(0, 0, {0, 0, 0});        // opaque black: 247, not the transparent 0
    img.set(1, 0, colour(pal, 32));  // red: 32 (224 is red too)
    img.set(2, 0, colour(pal, 255));
    img.set(0, 1, {9, 9, 9}, 127);  // not opaque enough: 0
    img.set(1, 1, colour(pal, 100), 128);
    img.set(3, 0, colour(pal, 17));
    img.set(5, 1, colour(pal, 200));
    writepng(d / "walk.png", img.w, img.h, img.px);
    k2test::write_file(d / "walk.json", R"({"frames": {
      "walk 1.ase": {"frame": {"x": 0, "y": 0, "w": 3, "h": 2}, "rotated": false, "trimmed": false, "duration": 80},
      "walk 0.ase": {"frame": {"x": 3, "y": 0, "w": 3, "h": 2}, "rotated": false, "trimmed": false, "duration": 80}
    }, "meta": {"app": "another", "image": "walk.png", "format": "RGBA8888", "size": {"w": 6, "h": 2}, "scale": "1",
      "k2chr": {"hotspot": {"x": -3, "y": 1, "w": 2, "h": 9999},
                "idle": {"left": 1, "right": 0, "up": 1, "down": -1},
                "scripts": {"left": "F0W10F1W10", "right": "F1W20", "up": "", "down": "\u00e95F1"}}}})");
    auto r = chrconv(d.path(), {"chr", "walk.png", "walk.chr"});
    ASSERT_EQ(r.status, 0) << r.err;
    chrchar c = readback(d / "walk.chr");
    ASSERT_EQ(c.frames, 2);
    ASSERT_EQ(c.width, 3);
    ASSERT_EQ(c.height, 2);
    // Frames in the object's order, not by name.
    const uint8_t want[2][6] = {{247, 32, 255, 0, 100, 0}, {17, 0, 0, 0, 0, 200}};
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < 6; ++i) EXPECT_EQ(px(c, f, i % 3, i / 3), want[f][i]) << f << " " << i;
    EXPECT_EQ(c.hotx, -3);
    EXPECT_EQ(c.hoty, 1);
    EXPECT_EQ(c.hotw, 2);
    EXPECT_EQ(c.hoth, 9999);
    EXPECT_EQ(c.idle[3], -1);
    EXPECT_EQ(script(c, 0), "F0W10F1W10");
    EXPECT_EQ(script(c, 1), "F1W20");
    EXPECT_EQ(script(c, 2), "");
    EXPECT_EQ(script(c, 3),
              "\xe9"
              "5F1");
}

TEST(Import, KindsOfPngAndDefaults) {
    k2test::TempDir d;
    const bytes pal = defaultrgb();
    rgbaimg img(4, 2);
    for (int x = 0; x < 4; ++x) img.set(x, 0, colour(pal, x * 5));  // greys 0, 5, 10, 15
    for (int x = 0; x < 4; ++x) img.set(x, 1, colour(pal, 255));
    struct kind {
        int type, depth;
    };
    for (kind k : {kind{PNG_COLOR_TYPE_RGB, 8}, kind{PNG_COLOR_TYPE_RGB, 16}, kind{PNG_COLOR_TYPE_GRAY, 8},
                   kind{PNG_COLOR_TYPE_GRAY_ALPHA, 16}, kind{PNG_COLOR_TYPE_RGBA, 16}}) {
        SCOPED_TRACE(std::to_string(k.type) + "/" + std::to_string(k.depth));
        writepng(d / "g.png", 4, 2, img.px, k.type, k.depth);
        // A grid of 2x2 cells, no JSON: hotspot over the frame, idle 0, no scripts.
        auto r = chrconv(d.path(), {"chr", "g.png", "g.chr", "--frame", "2x2"});
        ASSERT_EQ(r.status, 0) << r.err;
        chrchar c = readback(d / "g.chr");
        ASSERT_EQ(c.frames, 2);
        EXPECT_EQ(px(c, 0, 0, 0), 247);  // opaque black
        EXPECT_EQ(px(c, 0, 1, 0), 5);
        EXPECT_EQ(px(c, 1, 0, 0), 10);
        EXPECT_EQ(px(c, 1, 1, 1), 255);
        EXPECT_EQ(c.hotx, 0);
        EXPECT_EQ(c.hotw, 2);
        EXPECT_EQ(c.hoth, 2);
        EXPECT_EQ(c.idle[0], 0);
        EXPECT_EQ(script(c, 0), "");
    }
}

TEST(Import, GridBaseTrimmedAndNearest) {
    k2test::TempDir d;
    const bytes pal = defaultrgb();
    rgbaimg img(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) img.set(x, y, colour(pal, 1 + y * 6 + x));
    writepng(d / "s.png", 6, 4, img.px);

    // --frames takes the first cells, row by row; --base gives the rest.
    testchr base = pattern(1, 2, 2);
    base.scripts[0] = "F1W5";
    base.idle[2] = 4;
    base.hot[0] = 7;
    writev2(d / "base.chr", base);
    auto r = chrconv(d.path(), {"chr", "s.png", "g.chr", "--frame", "2x2", "--frames", "4", "--base", "base.chr"});
    ASSERT_EQ(r.status, 0) << r.err;
    chrchar c = readback(d / "g.chr");
    ASSERT_EQ(c.frames, 4);
    EXPECT_EQ(px(c, 3, 0, 0), 1 + 2 * 6 + 0);  // the first cell of the second row
    EXPECT_EQ(px(c, 2, 1, 1), 1 + 6 + 5);
    EXPECT_EQ(script(c, 0), "F1W5");
    EXPECT_EQ(c.idle[2], 4);
    EXPECT_EQ(c.hotx, 7);

    // A trimmed frame sits inside its source size; the rest is 0. A JSON
    // without k2chr takes the base too.
    k2test::write_file(d / "t.json", R"({"frames": [
      {"frame": {"x": 1, "y": 1, "w": 2, "h": 1}, "trimmed": true,
       "spriteSourceSize": {"x": 1, "y": 2, "w": 2, "h": 1}, "sourceSize": {"w": 3, "h": 3}},
      {"frame": {"x": 0, "y": 0, "w": 3, "h": 3}, "trimmed": false}]})");
    r = chrconv(d.path(), {"chr", "s.png", "t.chr", "--json", "t.json", "--base", "base.chr"});
    ASSERT_EQ(r.status, 0) << r.err;
    c = readback(d / "t.chr");
    ASSERT_EQ(c.frames, 2);
    const uint8_t trimmed[9] = {0, 0, 0, 0, 0, 0, 0, 8, 9};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(px(c, 0, i % 3, i / 3), trimmed[i]) << i;
    EXPECT_EQ(px(c, 1, 2, 2), 1 + 12 + 2);
    EXPECT_EQ(script(c, 0), "F1W5");

    // A colour not in the palette is refused, naming the first pixel...
    img.set(4, 1, {1, 2, 3});
    img.set(5, 1, {250, 0, 1});
    writepng(d / "s.png", 6, 4, img.px);
    r = chrconv(d.path(), {"chr", "s.png", "n.chr", "--frame", "6x4"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err,
              "chrconv: s.png: pixel (4, 1) has colour #010203, which is not in the palette "
              "(--nearest takes the nearest)\n");
    EXPECT_FALSE(k2test::file_exists(d / "n.chr"));
    // ... unless --nearest: the nearest entry other than 0 (near black:
    // 247; 250, 0, 1 is nearest to red 32, 63, 0, 0).
    r = chrconv(d.path(), {"chr", "s.png", "n.chr", "--frame", "6x4", "--nearest"});
    ASSERT_EQ(r.status, 0) << r.err;
    c = readback(d / "n.chr");
    EXPECT_EQ(px(c, 0, 4, 1), 247);
    EXPECT_EQ(px(c, 0, 5, 1), 32);
    EXPECT_EQ(px(c, 0, 3, 1), 10);
}

TEST(Import, PaletteOfTheDirectoryOrOfAFile) {
    k2test::TempDir d;
    // A palette that is the default one reversed: entry i is default 255 - i.
    bytes rev6(768);
    for (int i = 0; i < 768; ++i) rev6[size_t(i)] = kavetpal[(255 - i / 3) * 3 + i % 3];
    writebytes(d / "rev.pal", rev6);
    testchr t = pattern(2, 4, 4);
    writev2(d / "a.chr", t);
    auto paletteof = [&](const std::string& png) {
        k2test::IndexedPng img;
        EXPECT_TRUE(k2test::read_indexed_png(d / png, img));
        return img.palette;
    };
    bytes rev8(768);
    for (int i = 0; i < 768; ++i) rev8[size_t(i)] = uint8_t(4 * rev6[size_t(i)] + rev6[size_t(i)] / 16);

    // k2chr.cfg names it: the sheet carries it, and colours map back through it.
    k2test::write_file(d / "k2chr.cfg", "VIDEO = 2\nPALETTE = \"rev.pal\"\n");
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "a.png"}).status, 0);
    EXPECT_EQ(paletteof("a.png"), rev8);
    std::filesystem::remove(d / "k2chr.cfg");
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "b.png"}).status, 0);
    EXPECT_EQ(paletteof("b.png"), defaultrgb());

    // --palette: a raw file, values above 63 by their low 6 bits, or a PCX.
    bytes high = rev6;
    for (uint8_t& v : high) v = uint8_t(v | 0xC0);
    writebytes(d / "high.pal", high);
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "c.png", "--palette", "high.pal"}).status, 0);
    EXPECT_EQ(paletteof("c.png"), rev8);
    bytes pcx(128, 0);  // a 2x2 image, 8 bits, run-length, then the trailer
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = pcx[10] = 1;
    pcx[66] = 2;
    for (uint8_t v : {1, 2, 3, 4, 0, 12}) pcx.push_back(v);
    for (uint8_t v : rev6) pcx.push_back(uint8_t(v << 2));
    writebytes(d / "rev.pcx", pcx);
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "d.png", "--palette", "rev.pcx"}).status, 0);
    EXPECT_EQ(paletteof("d.png"), rev8);

    // An RGBA sheet in the reversed palette maps through it: 1 to 16 are
    // colours it holds once; its black is at 8 and 255.
    rgbaimg rgba(4, 5);
    for (int i = 0; i < 16; ++i) rgba.set(i % 4, i / 4, colour(rev8, i + 1));
    rgba.set(0, 4, colour(rev8, 255));
    writepng(d / "r.png", 4, 5, rgba.px);
    ASSERT_EQ(chrconv(d.path(), {"chr", "r.png", "r.chr", "--frame", "4x5", "--palette", "rev.pcx"}).status, 0);
    chrchar c = readback(d / "r.chr");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.pix.get()[i], i + 1) << i;
    EXPECT_EQ(c.pix.get()[16], 8);

    // Anything else is no palette.
    writebytes(d / "short.pal", bytes(300, 1));
    auto r = chrconv(d.path(), {"png", "a.chr", "e.png", "--palette", "short.pal"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("short.pal: not a palette"), std::string::npos) << r.err;
    EXPECT_FALSE(k2test::file_exists(d / "e.png"));
}

// Indexed sheets of any bit depth, interlaced or not, give their indices
// as they are with --keep-indices (their palette and tRNS then play no part).
TEST(Import, IndexedDepthsAndInterlace) {
    k2test::TempDir d;
    const int w = 12, h = 10;
    for (int depth : {1, 2, 4, 8})
        for (bool interlace : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (interlace ? " interlaced" : ""));
            bytes idx(size_t(w) * h);
            for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t((i * 7 + i / 5) % (1u << depth));
            writeindexed(d / "i.png", w, h, idx, depth, interlace);
            auto r = chrconv(d.path(), {"chr", "i.png", "i.chr", "--frame", "3x5", "--keep-indices"});
            ASSERT_EQ(r.status, 0) << r.err;
            chrchar c = readback(d / "i.chr");
            ASSERT_EQ(c.frames, 8);
            for (int f = 0; f < 8; ++f)
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 3; ++x)
                        ASSERT_EQ(px(c, f, x, y), idx[size_t(f / 4 * 5 + y) * w + f % 4 * 3 + x])
                            << f << " " << x << "," << y;
        }
}
