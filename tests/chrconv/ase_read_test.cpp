// .aseprite files from sprite editors, made by hand, read into characters.
#include "asefix.h"
#include "ccase.h"
#include "ccfix.h"
#include "ccscript.h"

using namespace asefix;

namespace {

// A palette of 256 different colours: i -> (i, 7i, 255 - i).
bytes testrgb() {
    bytes p(768);
    for (int i = 0; i < 256; ++i) {
        p[size_t(3 * i)] = uint8_t(i);
        p[size_t(3 * i + 1)] = uint8_t(7 * i);
        p[size_t(3 * i + 2)] = uint8_t(255 - i);
    }
    return p;
}
uint32_t rgbaof(int i, unsigned a = 255) {
    return uint32_t(i) << 24 | uint32_t(7 * i & 255) << 16 | uint32_t(255 - i) << 8 | a;
}
bytes rgbapx(const std::vector<int>& idx, unsigned a = 255) {
    bytes b;
    for (int i : idx)
        for (int k = 3; k >= 0; --k) b.push_back(uint8_t(rgbaof(i, i < 0 ? 0 : a) >> (8 * k)));
    return b;
}
std::vector<uint32_t> testpal() {
    std::vector<uint32_t> p;
    for (int i = 0; i < 256; ++i) p.push_back(rgbaof(i));
    return p;
}

struct result {
    int status = 0;
    std::string msg;
    chrchar c;
};
result readit(const file& f, bool nearest = false, const bytes& rgb = testrgb(), bool keep = false) {
    bytes b = f.build();
    result r;
    try {
        ccaseopts o{rgb.data(), nearest, size_t(1) << 28, keep};
        ccreadase(b.data(), b.size(), o, "t.aseprite", r.c);
    } catch (const ccfail& e) {
        r.status = e.status;
        r.msg = e.msg;
    }
    return r;
}
bytes frameof(const chrchar& c, int f) {
    return bytes(c.pix.get() + size_t(f) * c.frmsize(), c.pix.get() + size_t(f + 1) * c.frmsize());
}
std::string script(const chrchar& c, int s) { return cctextof(c.ops[s], c.qn[s]); }

// The worked example of the format's description: 4 x 4, a compressed
// cel and a link to it, tag "left" over frame 1, slice "hotspot".
file example() {
    file f;
    const std::vector<uint32_t> four{0x000000FF, 0xFFFFFFFF, 0xFF0000FF, 0x0000FFFF};
    le pal;
    pal.u32(4).u32(0).u32(3).zeros(8);
    for (uint32_t v : four) pal.u16(0).u8(v >> 24).u8(v >> 16 & 255).u8(v >> 8 & 255).u8(255);
    f.frames.push_back(
        {{chunk(0x2019, pal.b), oldpalette({{0, {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF}}}, false), layer("Layer 1"),
          cel(0, 0, 0, 4, 4, {0, 1, 1, 0, 1, 2, 2, 1, 1, 3, 3, 1, 0, 1, 1, 0}, storedzip), tags({{1, 1, 0, 0, "left"}}),
          slice("hotspot", 0, 0, 4, 4, 2)}});
    f.frames.push_back({{linked(0, 0)}});
    return f;
}

}  // namespace

TEST(AseRead, TheFormatsWorkedExample) {
    file f = example();
    ASSERT_EQ(f.build().size(), 434u);
    // A palette that agrees at 0 to 3 keeps the indices.
    bytes rgb = testrgb();
    const uint8_t four[12] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};
    std::copy(four, four + 12, rgb.begin());
    result r = readit(f, false, rgb);
    ASSERT_EQ(r.status, 0) << r.msg;
    EXPECT_EQ(r.c.frames, 1);  // frame 1 only links to frame 0's cel
    EXPECT_EQ(frameof(r.c, 0), (bytes{0, 1, 1, 0, 1, 2, 2, 1, 1, 3, 3, 1, 0, 1, 1, 0}));
    EXPECT_EQ(script(r.c, 0), "F0W10");
    EXPECT_EQ(script(r.c, 1) + script(r.c, 2) + script(r.c, 3), "");
    EXPECT_EQ((std::vector<int>{r.c.hotx, r.c.hoty, r.c.hotw, r.c.hoth}), (std::vector<int>{0, 0, 4, 4}));
    EXPECT_EQ(r.c.idle[0], 0);
    // A palette that differs: each pixel by its colour (white is 7 there).
    std::copy(four, four + 6, rgb.begin());
    std::copy(four + 3, four + 6, rgb.begin() + 21);
    std::copy(four + 6, four + 12, rgb.begin() + 3);
    r = readit(f, false, rgb);
    ASSERT_EQ(r.status, 0) << r.msg;
    EXPECT_EQ(frameof(r.c, 0), (bytes{0, 7, 7, 0, 7, 1, 1, 7, 7, 2, 2, 7, 0, 7, 7, 0}));
    // --keep-indices keeps them whatever the palette says.
    r = readit(f, false, rgb, true);
    ASSERT_EQ(r.status, 0) << r.msg;
    EXPECT_EQ(frameof(r.c, 0), (bytes{0, 1, 1, 0, 1, 2, 2, 1, 1, 3, 3, 1, 0, 1, 1, 0}));
    // An index the sprite's palette does not hold.
    file beyond = f;
    beyond.frames[0].chunks[3] = cel(0, 0, 0, 4, 4, bytes(16, 9));
    r = readit(beyond, false, rgb);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.msg,
              "t.aseprite: frame 0: pixel (0, 0) has index 9, which the sprite's palette does not hold "
              "(--keep-indices takes the indices as they are)");
}

// Visible layers in order, groups, hidden and reference layers, cels at
// any place and size, raw, compressed and linked cels, z-index; the
// pictures are the distinct ones in order of first use.
TEST(AseRead, LayersAndCelsComposite) {
    file f;
    f.w = 3;
    f.h = 2;
    f.depth = 32;
    const int _ = -1;  // transparent
    f.frames.push_back({{layer("back"), layer("group", 3, 1), layer("inside", 3, 0, 1), layer("hidden", 2, 0, 1),
                         layer("reference", 67), layer("top"), cel(0, 0, 0, 3, 2, rgbapx({1, 1, 1, 1, 1, 1}), raw),
                         // 3 x 3 at (1, 0): only its left 2 x 2 lie on the sprite
                         cel(2, 1, 0, 3, 3, rgbapx({2, _, 2, 2, 2, 2, 9, 9, 9}), storedzip),
                         cel(3, 0, 0, 3, 2, rgbapx({8, 8, 8, 8, 8, 8})), cel(4, 0, 0, 3, 2, rgbapx({8, 8, 8, 8, 8, 8})),
                         // 2 x 2 at (-1, -1): its bottom right pixel at (0, 0)
                         cel(5, -1, -1, 2, 2, rgbapx({9, 9, 9, 3}))}});
    // back linked, a new cel inside: a new picture.
    f.frames.push_back({{linked(0, 0), cel(2, 0, 1, 1, 1, rgbapx({4}))}});
    // every visible cel a link to frame 0: frame 0's picture again.
    f.frames.push_back({{linked(0, 0), linked(2, 0), linked(5, 0), cel(3, 0, 0, 1, 1, rgbapx({8}))}});
    // z-index: top drawn behind inside (5 - 4 < 2), back in front of all (0 + 9).
    f.frames.push_back({{cel(0, 0, 0, 1, 1, rgbapx({6}), raw, 255, 9), linked(2, 0), linked(5, 0, -4)}});
    // no cels: an empty picture
    f.frames.push_back({{}});
    result r = readit(f);
    ASSERT_EQ(r.status, 0) << r.msg;
    ASSERT_EQ(r.c.frames, 4);
    EXPECT_EQ(frameof(r.c, 0), (bytes{3, 2, 1, 1, 2, 2}));
    EXPECT_EQ(frameof(r.c, 1), (bytes{1, 1, 1, 4, 1, 1}));
    EXPECT_EQ(frameof(r.c, 2), (bytes{6, 2, 0, 0, 2, 2}));
    EXPECT_EQ(frameof(r.c, 3), (bytes(6, 0)));
}

// Grayscale pixels are value and alpha; semi-transparent pixels blend over
// those behind them; alpha under 128 is index 0.
TEST(AseRead, GrayscaleAndAlpha) {
    bytes gray(768);
    for (int i = 0; i < 768; ++i) gray[size_t(i)] = uint8_t(i / 3);
    file f;
    f.w = 4;
    f.h = 1;
    f.depth = 16;
    f.frames.push_back({{layer("a"), layer("b"), cel(0, 0, 0, 4, 1, {200, 255, 10, 255, 90, 127, 0, 0}),
                         cel(1, 0, 0, 4, 1, {0, 0, 100, 128, 0, 0, 50, 255})}});
    result r = readit(f, false, gray);
    ASSERT_EQ(r.status, 0) << r.msg;
    EXPECT_EQ(frameof(r.c, 0), (bytes{200, 55, 0, 50}));  // 100 at 128/255 over 10: 55
}

// Tags of each direction and repeat become scripts; other names are no
// scripts; durations in hundredths, rounded, none under 5 ms; a frame of
// duration 0 lasts the header's speed.
TEST(AseRead, TagsBecomeScripts) {
    struct tcase {
        std::vector<tag> tags;
        std::string want[4];
    };
    const tcase cases[] = {
        {{{0, 2, 0, 0, "left"}, {0, 2, 1, 0, "right"}, {0, 2, 2, 0, "up"}, {0, 2, 3, 0, "down"}},
         {"F0W15F1W4F2", "F2F1W4F0W15", "F0W15F1W4F2F1W4", "F2F1W4F0W15F1W4"}},
        {{{0, 1, 0, 2, "left"}, {1, 3, 2, 2, "right"}, {3, 3, 2, 5, "up"}, {0, 2, 0, 1, "walk"}},
         {"F0W15F1W4F0W15F1W4", "F1W4F2F3W25F2F1W4F2F3W25F2", "F3W25F3W25F3W25F3W25F3W25", ""}},
    };
    for (const tcase& t : cases) {
        file f;
        f.w = f.h = 1;
        f.speed = 250;
        f.frames.push_back({{palette(0, testpal()), layer("l"), cel(0, 0, 0, 1, 1, {1}), tags(t.tags)}, 145});
        f.frames.push_back({{cel(0, 0, 0, 1, 1, {2})}, 44});
        f.frames.push_back({{cel(0, 0, 0, 1, 1, {3})}, 4});
        f.frames.push_back({{cel(0, 0, 0, 1, 1, {4})}, 0});
        result r = readit(f);
        ASSERT_EQ(r.status, 0) << r.msg;
        for (int s = 0; s < 4; ++s) EXPECT_EQ(script(r.c, s), t.want[s]) << s;
    }
}

// Every kind of chunk, user data on layers, cels and the sprite with
// colours and properties, a 6-bit old palette as the only one, a frame
// with only the old chunk count: none of it stops the read.
TEST(AseRead, EveryChunkKind) {
    const std::string note = "a note",
                      spr = "{\"k2chr\": {\"idle\": {\"left\": 1, \"right\": 2, \"up\": 3, \"down\": 0}}}";
    std::vector<uint32_t> six;
    bytes rgb = testrgb();
    for (int i = 0; i < 256; ++i) {
        const unsigned r = unsigned(i % 64), g = unsigned(i / 4), b = unsigned(63 - i % 64);
        six.push_back(r << 16 | g << 8 | b);
        const unsigned v[3] = {r, g, b};
        for (int k = 0; k < 3; ++k) rgb[size_t(3 * i + k)] = uint8_t(4 * v[k] + v[k] / 16);
    }
    file f;
    f.w = 2;
    f.h = 1;
    f.frames.push_back(
        {{colourprofile(),
          oldpalette({{0, std::vector<uint32_t>(six.begin(), six.begin() + 100)},
                      {0, std::vector<uint32_t>(six.begin() + 100, six.end())}},
                     true),
          userdata(&spr, true, true), externalfiles(), layer("l"), userdata(&note, true, true),
          cel(0, 0, 0, 2, 1, {77, 200}), celextra(), userdata(nullptr, true), mask(), path(), tileset(),
          userdata(nullptr), tags({{0, 1, 0, 0, "left"}}), userdata(&note), slice("hotspot", 1, 0, 1, 1, 3, true),
          userdata(&note), slice("other", 0, 0, 2, 1), unknown()}});
    f.frames.push_back({{cel(0, 0, 0, 2, 1, {5, 6}, raw), unknown()}, 100, true});
    result r = readit(f, false, rgb);
    ASSERT_EQ(r.status, 0) << r.msg;
    ASSERT_EQ(r.c.frames, 2);
    EXPECT_EQ(frameof(r.c, 0), (bytes{77, 200}));  // the palette agrees: indices kept
    EXPECT_EQ(frameof(r.c, 1), (bytes{5, 6}));
    EXPECT_EQ((std::vector<int>{r.c.hotx, r.c.hoty, r.c.hotw, r.c.hoth}), (std::vector<int>{1, 0, 1, 1}));
    EXPECT_EQ((std::vector<int>{r.c.idle[0], r.c.idle[1], r.c.idle[2]}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(script(r.c, 0), "F0W10F1W10");
}

// The sprite's user data gives the exact scripts while their tags are as
// they would be written; a tag edited since wins.
TEST(AseRead, UserDataUnlessTheTagWasEdited) {
    const std::string u =
        "{\"k2chr\": {\"hotspot\": {\"x\": 5, \"y\": 6, \"w\": 0, \"h\": 2}, \"idle\": {\"left\": 0, \"right\": 1, "
        "\"up\": 0, \"down\": 0}, \"scripts\": {\"left\": \"W1F0W0F1W10\", \"right\": \"F1W3F0\", \"up\": \"W9\", "
        "\"down\": \"F0W5\"}}}";
    auto make = [&](unsigned rightms, unsigned downto) {
        file f;
        f.w = f.h = 1;
        f.frames.push_back({{palette(0, testpal()), userdata(&u), layer("l"), cel(0, 0, 0, 1, 1, {1}),
                             tags({{2, 3, 0, 0, "left"}, {4, 5, 0, 0, "right"}, {6, downto, 0, 0, "down"}})}});
        f.frames.push_back({{cel(0, 0, 0, 1, 1, {2})}});
        f.frames.push_back({{linked(0, 0)}, 1});        // left: F0 W0
        f.frames.push_back({{linked(0, 1)}, 110});      // F1 W10 and the lead's W1
        f.frames.push_back({{linked(0, 1)}, rightms});  // right: F1 W3
        f.frames.push_back({{linked(0, 0)}, 1});        // F0
        f.frames.push_back({{linked(0, 0)}, 50});       // down: F0 W5
        return f;
    };
    result r = readit(make(30, 6));
    ASSERT_EQ(r.status, 0) << r.msg;
    EXPECT_EQ(r.c.frames, 2);
    const std::string same[4] = {"W1F0W0F1W10", "F1W3F0", "W9", "F0W5"};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(script(r.c, s), same[s]) << s;
    EXPECT_EQ((std::vector<int>{r.c.hotx, r.c.hoty, r.c.hotw, r.c.hoth}), (std::vector<int>{5, 6, 0, 2}));
    EXPECT_EQ(r.c.idle[1], 1);
    // right's duration edited, down's tag made longer: those from the tags.
    r = readit(make(70, 6 + 0));
    const std::string edited[4] = {"W1F0W0F1W10", "F1W7F0", "W9", "F0W5"};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(script(r.c, s), edited[s]) << s;
    file longer = make(30, 6);
    longer.frames.push_back({{linked(0, 1)}, 20});
    longer.frames[0].chunks[4] = tags({{2, 3, 0, 0, "left"}, {4, 5, 0, 0, "right"}, {6, 7, 0, 0, "down"}});
    r = readit(longer);
    EXPECT_EQ(script(r.c, 3), "F0W5F1W2");
    EXPECT_EQ(script(r.c, 1), "F1W3F0");
}

TEST(AseRead, Refusals) {
    auto one = [](std::vector<bytes> chunks, int depth = 8, unsigned flags = 1) {
        file f;
        f.depth = depth;
        f.flags = flags;
        f.w = f.h = 2;
        if (depth == 8) chunks.insert(chunks.begin(), palette(0, testpal()));
        f.frames.push_back({std::move(chunks)});
        return f;
    };
    const bytes px4{1, 2, 3, 4};
    file wide = one({layer("l")});
    wide.w = 501;
    file many;
    many.w = many.h = 1;
    many.frames.push_back({{layer("l"), cel(0, 0, 0, 1, 1, {1})}});
    for (int i = 1; i < 1025; ++i) many.frames.push_back({{cel(0, 0, 0, 1, 1, {1})}});
    file cut = one({layer("l"), cel(0, 0, 0, 2, 2, px4)});
    file forward = one({layer("l"), linked(0, 1)});
    forward.frames.push_back({{cel(0, 0, 0, 2, 2, px4)}});
    le shortzip = celhead(0, 0, 0, 2, 255, 0);
    shortzip.u16(2).u16(2).raw(stored({1, 2, 3}));
    struct rcase {
        const char* name;
        file f;
        int status;
        const char* says;
        bool nearest = false;
    };
    const rcase cases[] = {
        {"blend", one({layer("l", 3, 0, 0, 1), cel(0, 0, 0, 2, 2, px4)}), 4, "layer 0 (\"l\") has blend mode 1"},
        {"hidden blend", one({layer("l", 2, 0, 0, 1), cel(0, 0, 0, 2, 2, px4)}), 0, ""},
        {"layer opacity", one({layer("l", 3, 0, 0, 0, 128), cel(0, 0, 0, 2, 2, px4)}), 4, "has opacity 128"},
        {"opacity not valid", one({layer("l", 3, 0, 0, 0, 128), cel(0, 0, 0, 2, 2, px4)}, 8, 0), 0, ""},
        {"group opacity", one({layer("g", 3, 1, 0, 0, 9), layer("l", 3, 0, 1), cel(1, 0, 0, 2, 2, px4)}, 8, 3), 4,
         "group 0 (\"g\")"},
        {"group opacity unused", one({layer("g", 3, 1, 0, 0, 9), layer("l", 3, 0, 1), cel(1, 0, 0, 2, 2, px4)}), 0,
         ""},
        {"cel opacity", one({layer("l"), cel(0, 0, 0, 2, 2, px4, zlibzip, 254)}), 4, "has opacity 254"},
        {"tilemap", one({layer("t", 3, 2), tilemapcel(0)}), 4, "tilemaps are not read"},
        {"wide", wide, 4, "frames of 501x2: over the 500 x 500"},
        {"pictures", many, 4, "more than the 1024 pictures"},
        {"rgba not in palette", one({layer("l"), cel(0, 0, 0, 1, 1, {1, 2, 3, 255})}, 32), 4,
         "frame 0: pixel (0, 0) has colour #010203, which is not in the palette"},
        {"rgba nearest", one({layer("l"), cel(0, 0, 0, 1, 1, {1, 2, 3, 255})}, 32), 0, "", true},
        {"magic", [] {
             file f;
             f.frames.push_back({});
             return f;
         }(),
         2, "not a readable .aseprite file"},
        {"forward link", forward, 2, "links to frame 1"},
        {"short cel", one({layer("l"), chunk(0x2005, shortzip.b)}), 2, "does not inflate to its 2x2 pixels"},
        {"no layer", one({cel(3, 0, 0, 2, 2, px4)}), 2, "a cel of layer 3, which does not exist"},
        {"depth", one({}, 24), 2, "a colour depth of 24 bits"},
    };
    for (const rcase& c : cases) {
        SCOPED_TRACE(c.name);
        bytes b = c.f.build();
        if (std::string(c.name) == "magic") b[4] = 0;
        result r;
        try {
            bytes rgb = testrgb();
            ccaseopts o{rgb.data(), c.nearest};
            ccreadase(b.data(), b.size(), o, "t.aseprite", r.c);
        } catch (const ccfail& e) {
            r.status = e.status;
            r.msg = e.msg;
        }
        EXPECT_EQ(r.status, c.status) << r.msg;
        EXPECT_NE(r.msg.find(c.says), std::string::npos) << r.msg;
        if (c.status) {
            EXPECT_EQ(r.msg.rfind("t.aseprite: ", 0), 0u) << r.msg;
        }
    }
    // Cut anywhere: refused as not readable, never read beyond the end.
    bytes b = cut.build();
    for (size_t n = 0; n < b.size(); ++n) {
        try {
            bytes rgb = testrgb();
            chrchar c;
            ccreadase(b.data(), n, ccaseopts{rgb.data()}, "t.aseprite", c);
            ADD_FAILURE() << n;
        } catch (const ccfail& e) {
            EXPECT_EQ(e.status, 2) << n << " " << e.msg;
        }
    }
}

// Through the program: the reason and the status.
TEST(AseRead, TheProgramSaysWhy) {
    k2test::TempDir d;
    file f;
    f.w = f.h = 1;
    f.frames.push_back({{layer("l", 3, 0, 0, 16), cel(0, 0, 0, 1, 1, {1})}});
    cct::writebytes(d / "a.aseprite", f.build());
    auto r = cct::chrconv(d.path(), {"chr", "a.aseprite", "a.chr"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "chrconv: a.aseprite: layer 0 (\"l\") has blend mode 16; only normal (0) is read\n");
    EXPECT_FALSE(k2test::file_exists(d / "a.chr"));
    r = cct::chrconv(d.path(), {"chr", "a.aseprite", "a.chr", "--frame", "1x1"});
    EXPECT_EQ(r.status, 1) << r.err;
}
