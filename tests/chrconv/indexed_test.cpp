// Indexed sheets with a palette of their own: indices kept where the
// palette agrees with the target's for every index used, otherwise each
// pixel matched by its colour; and the rule as other readers call it.
#include "ccfix.h"
#include "ccpal.h"

using namespace cct;

namespace {

// An 8-bit indexed PNG with the palette pal (RGBA entries; a tRNS chunk
// when any alpha is below 255).
void writepal(const std::string& path, int w, int h, const bytes& idx, const bytes& pal) {
    writepngwith(path, w, h, 8, PNG_COLOR_TYPE_PALETTE, [&](png_structp png, png_infop info) {
        const size_t n = pal.size() / 4;
        std::vector<png_color> rgb(n);
        std::vector<png_byte> alpha(n);
        bool trns = false;
        for (size_t i = 0; i < n; ++i) {
            rgb[i] = png_color{pal[4 * i], pal[4 * i + 1], pal[4 * i + 2]};
            alpha[i] = pal[4 * i + 3];
            trns = trns || alpha[i] != 255;
        }
        png_set_PLTE(png, info, rgb.data(), int(n));
        if (trns) png_set_tRNS(png, info, alpha.data(), int(n), nullptr);
        png_write_info(png, info);
        bytes copy = idx;
        for (int y = 0; y < h; ++y) png_write_row(png, copy.data() + size_t(y) * w);
    });
}

// The target palette as RGBA entries, index 0 transparent.
bytes targetpal() {
    const bytes rgb = defaultrgb();
    bytes p;
    for (int i = 0; i < 256; ++i) p.insert(p.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], uint8_t(i ? 255 : 0)});
    return p;
}
bytes entry(int i) {
    const bytes t = targetpal();
    return bytes(t.begin() + 4 * i, t.begin() + 4 * i + 4);
}
bytes opaque(bytes e) {
    e[3] = 255;
    return e;
}

bytes pixels(const std::string& chr) {
    chrchar c;
    EXPECT_EQ(chrreadfile(chr.c_str(), c).fault, chrfault::none) << chr;
    return c.pix ? bytes(c.pix.get(), c.pix.get() + c.total()) : bytes();
}

}  // namespace

// A 4 x 2 sheet cut into two 2 x 2 frames: the pixels 0 to 7 of the
// sheet, row by row, come out frame by frame (0 1 4 5, 2 3 6 7).
TEST(Indexed, KeptWhenThePaletteAgreesElseMatchedByColour) {
    const bytes target = targetpal();
    auto with = [&](std::initializer_list<std::pair<int, bytes>> changes) {
        bytes p = target;
        for (auto& [i, e] : changes) std::copy(e.begin(), e.end(), p.begin() + 4 * i);
        return p;
    };
    // Two black entries (247 and 0) and red at 32 and 224: kept, these
    // stay apart; matched by colour, black is 247 and red 32.
    struct kase {
        const char* name;
        bytes pal, idx;
        std::vector<std::string> args;
        int status;
        bytes want;  // frame by frame
        const char* msg = "";
    } cases[] = {
        {"the target's palette: kept", target, {0, 247, 224, 32, 5, 6, 7, 255}, {}, 0, {0, 247, 5, 6, 224, 32, 7, 255}},
        {"an opaque index 0 of the target's colour: kept",
         with({{0, opaque(entry(0))}}),
         {0, 1, 2, 3, 0, 0, 0, 0},
         {},
         0,
         {0, 1, 0, 0, 2, 3, 0, 0}},
        {"differs only where no pixel uses it: kept",
         with({{200, {1, 2, 3, 255}}}),
         {0, 247, 224, 32, 5, 6, 7, 255},
         {},
         0,
         {0, 247, 5, 6, 224, 32, 7, 255}},
        {"compacted to three entries: by colour",
         [&] {
             bytes p = entry(32);
             bytes b = entry(100), z = {9, 9, 9, 0};
             p.insert(p.end(), b.begin(), b.end());
             p.insert(p.end(), z.begin(), z.end());
             return p;
         }(),
         {0, 1, 2, 0, 1, 1, 2, 2},
         {},
         0,
         {32, 100, 100, 100, 0, 32, 0, 0}},
        {"the same colours in another order: by colour",
         with({{32, entry(100)}, {100, entry(32)}}),
         {32, 100, 1, 2, 100, 100, 32, 32},
         {},
         0,
         {100, 32, 32, 32, 1, 2, 100, 100}},
        {"another order, --keep-indices: kept",
         with({{32, entry(100)}, {100, entry(32)}}),
         {32, 100, 1, 2, 100, 100, 32, 32},
         {"--keep-indices"},
         0,
         {32, 100, 100, 100, 1, 2, 32, 32}},
        {"a transparent entry other than 0: index 0",
         with({{5, {1, 2, 3, 0}}}),
         {5, 5, 6, 6, 5, 6, 5, 6},
         {},
         0,
         {0, 0, 0, 6, 6, 6, 0, 6}},
        {"a colour not in the palette: refused, naming the pixel",
         with({{9, {1, 2, 3, 255}}}),
         {1, 1, 1, 1, 1, 9, 1, 1},
         {},
         4,
         {},
         "pixel (1, 1) has colour #010203, which is not in the palette"},
        {"a colour not in the palette, --nearest: the nearest",
         with({{9, {1, 2, 3, 255}}}),
         {1, 1, 1, 1, 1, 9, 1, 1},
         {"--nearest"},
         0,
         {1, 1, 1, 247, 1, 1, 1, 1}},
        {"an index beyond the palette: refused",
         bytes(target.begin(), target.begin() + 4 * 16),
         {1, 2, 3, 20, 1, 1, 1, 1},
         {},
         4,
         {},
         "pixel (3, 0) has index 20, which the PNG's palette does not hold"},
    };
    // Black opaque is 247 in the target palette; the entry 9 replaced by
    // #010203 is nearest to it.
    ASSERT_EQ(bytes(target.begin() + 4 * 247, target.begin() + 4 * 247 + 3), bytes({0, 0, 0}));
    for (const kase& k : cases) {
        SCOPED_TRACE(k.name);
        k2test::TempDir d;
        writepal(d / "s.png", 4, 2, k.idx, k.pal);
        std::vector<std::string> args{"chr", "s.png", "s.chr", "--frame", "2x2"};
        args.insert(args.end(), k.args.begin(), k.args.end());
        auto r = chrconv(d.path(), args);
        ASSERT_EQ(r.status, k.status) << r.err;
        if (k.status) {
            EXPECT_NE(r.err.find(std::string("s.png: ") + k.msg), std::string::npos) << r.err;
            EXPECT_FALSE(k2test::file_exists(d / "s.chr"));
            continue;
        }
        EXPECT_EQ(pixels(d / "s.chr"), k.want);
    }
}

// The gaps a trimmed frame leaves are no pixels of the sheet: they stay 0
// even where the sheet's index 0 is an opaque colour, matched elsewhere.
TEST(Indexed, TrimmedGapsStayTransparent) {
    k2test::TempDir d;
    bytes pal = opaque(entry(100));  // index 0: an opaque colour of the target's 100
    const bytes e1 = entry(32);
    pal.insert(pal.end(), e1.begin(), e1.end());
    writepal(d / "t.png", 2, 1, {0, 1}, pal);
    k2test::write_file(d / "t.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 2, "h": 1}, "trimmed": true,
      "spriteSourceSize": {"x": 1, "y": 1, "w": 2, "h": 1}, "sourceSize": {"w": 3, "h": 2}}]})");
    auto r = chrconv(d.path(), {"chr", "t.png", "t.chr"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pixels(d / "t.chr"), bytes({0, 0, 0, 0, 100, 32}));
}

// The rule as another reader calls it, on blocks of rows of its own.
TEST(Indexed, TheRuleOnRowsOfAnotherReader) {
    uint8_t rgb[768];
    const bytes def = defaultrgb();
    std::copy(def.begin(), def.end(), rgb);
    ccimagepal pal;
    pal.count = 3;
    const uint8_t entries[12] = {0, 0, 0, 0, rgb[96], rgb[97], rgb[98], 255, 1, 2, 3, 255};
    std::memcpy(pal.rgba, entries, sizeof entries);
    // Two blocks: 2 x 2 pixels with a stride of 3 (the third column is no
    // pixel of the image and stays), and one row.
    uint8_t a[6] = {1, 0, 7, 0, 1, 7}, b[2] = {1, 1};
    ccindexrows rows[2] = {{a, 2, 2, 3}, {b, 2, 1, 2}};
    ccbadindex bad;
    EXPECT_EQ(ccmapindexed(pal, rgb, false, false, rows, 2, bad), ccindexed::matched);
    EXPECT_EQ(bytes(a, a + 6), bytes({32, 0, 7, 0, 32, 7}));
    EXPECT_EQ(bytes(b, b + 2), bytes({32, 32}));

    uint8_t c[2] = {1, 2};
    ccindexrows one{c, 2, 1, 2};
    ASSERT_EQ(ccmapindexed(pal, rgb, false, false, &one, 1, bad), ccindexed::refused);
    EXPECT_EQ(bad.rows, 0u);
    EXPECT_EQ(bad.x, 1);
    EXPECT_EQ(bad.index, 2);
    EXPECT_EQ(bytes(bad.rgb, bad.rgb + 3), bytes({1, 2, 3}));
    uint8_t k[2] = {1, 2};
    ccindexrows kept{k, 2, 1, 2};
    EXPECT_EQ(ccmapindexed(pal, rgb, false, true, &kept, 1, bad), ccindexed::kept);
    EXPECT_EQ(bytes(k, k + 2), bytes({1, 2}));
}
