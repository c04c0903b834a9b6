// chrconv ase then chr gives back the CHR file byte for byte, and the
// .aseprite file it writes is laid out as the format says.
#include "asefix.h"
#include "ccfix.h"

using namespace cct;

namespace {

testchr scripted(testchr t, std::vector<std::string> s, std::vector<int32_t> idle = {3, -2, 70000, 0}) {
    for (size_t i = 0; i < 4 && i < s.size(); ++i) t.scripts[i] = s[i];
    for (size_t i = 0; i < 4; ++i) t.idle[i] = idle[i];
    return t;
}

std::string ops199() {
    std::string s;
    for (int i = 0; i < 199; ++i) {
        s += i % 2 ? 'W' : 'F';
        s += std::to_string(i % 2 ? 65535 - i : i % 7);
    }
    return s;
}

// What the test's own walk of a written file finds.
struct walked {
    int frames = 0;
    std::vector<std::vector<unsigned>> types;  // chunk types per frame
    std::vector<int> ms, linkto;               // per frame; linkto -1 when not a link
    std::vector<std::string> tags;             // "name from-to dir repeat"
    bool counts = true, sizes = true;
};

uint32_t get32(const bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
unsigned get16(const bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }

walked walk(const bytes& b) {
    walked w;
    w.sizes = get32(b, 0) == b.size() && get16(b, 4) == 0xA5E0;
    w.frames = int(get16(b, 6));
    size_t at = 128;
    for (int f = 0; f < w.frames; ++f) {
        const size_t len = get32(b, at), end = at + len;
        const unsigned old = get16(b, at + 6);
        const uint32_t n = get32(b, at + 12);
        w.counts = w.counts && old == n && n > 0;
        w.ms.push_back(int(get16(b, at + 8)));
        w.linkto.push_back(-1);
        w.types.emplace_back();
        size_t c = at + 16;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t size = get32(b, c);
            const unsigned type = get16(b, c + 4);
            w.types.back().push_back(type);
            if (type == 0x2005 && get16(b, c + 6 + 7) == 1) w.linkto.back() = int(get16(b, c + 6 + 16));
            if (type == 0x2018) {
                size_t t = c + 6 + 10;
                for (unsigned i = 0, m = get16(b, c + 6); i < m; ++i) {
                    const unsigned nl = get16(b, t + 17);
                    w.tags.push_back(std::string(b.begin() + long(t + 19), b.begin() + long(t + 19 + nl)) + " " +
                                     std::to_string(get16(b, t)) + "-" + std::to_string(get16(b, t + 2)) + " " +
                                     std::to_string(b[t + 4]) + " " + std::to_string(get16(b, t + 5)));
                    t += 19 + nl;
                }
            }
            c += size;
        }
        w.sizes = w.sizes && c == end;
        at = end;
    }
    w.sizes = w.sizes && at == b.size();
    return w;
}

}  // namespace

TEST(AseRoundTrip, ChrAseChrIsTheQuickSave) {
    k2test::TempDir d;
    struct source {
        const char* name;
        testchr c;
    };
    testchr zerohot = scripted(pattern(3, 5, 4, 9), {"F2W1"});
    zerohot.hot[2] = 0;  // no slice: the user data keeps it
    testchr neghot = scripted(pattern(2, 8, 8, 10), {"F1W3F0W3"});
    neghot.hot[0] = -999;
    neghot.hot[1] = 9999;
    neghot.hot[3] = -4;
    const source sources[] = {
        {"one", pattern(1, 1, 1, 1)},
        {"many", scripted(pattern(1024, 3, 2, 2), {"F1023W1F0W2", "F5F4W3", "W7", "F1W10F3W10"})},
        {"big", scripted(pattern(2, 500, 500, 3), {"F0W10F1W10"})},
        {"repeats", scripted(pattern(4, 6, 5, 4), {"F0W10F1W10F0W10F1W10", "F2W5F3W5F2W5F3W5F2W5F3W5", "F3W1"})},
        {"w0", scripted(pattern(3, 4, 4, 5), {"F0W0F1W5", "F2W0", "F1F2W0W3"})},
        {"lead", scripted(pattern(3, 4, 4, 6), {"W5F0W10F1", "W2W3F2", "W1F1W2F0W3"})},
        {"odd", scripted(pattern(5, 7, 5, 7), {"X5F1W2", "F2000W10F1W4", ops199(), "F4W6553F3W6554"})},
        {"zerohot", zerohot},
        {"neghot", neghot},
    };
    for (const source& s : sources) {
        SCOPED_TRACE(s.name);
        std::string in = d / (std::string(s.name) + ".chr");
        writev2(in, s.c);
        auto r = chrconv(d.path(), {"ase", in, "a.aseprite"});
        ASSERT_EQ(r.status, 0) << r.err;
        r = chrconv(d.path(), {"chr", "a.aseprite", "back.chr"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(readbytes(d / "back.chr") == quicksave(in));
        EXPECT_TRUE(r.out.empty() && r.err.empty()) << r.out << r.err;
    }
    // The sample character.
    auto r = chrconv(d.path(), {"ase", K2_SOURCE_DIR "/examples/walker.chr", "w.aseprite"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(chrconv(d.path(), {"chr", "w.aseprite", "w.chr"}).status, 0);
    EXPECT_TRUE(readbytes(d / "w.chr") == quicksave(K2_SOURCE_DIR "/examples/walker.chr"));
}

// The layout: the palette, user data, layer and cel in frame 0 with the
// tags and the slice; one cel a character frame; a linked cel for each
// step of each script, lasting its waits; both chunk counts filled.
TEST(AseRoundTrip, FileLayout) {
    k2test::TempDir d;
    testchr t = scripted(pattern(3, 4, 2, 8), {"W2F2W10F0", "", "F1W0F9W5F1W7000"});
    writev2(d / "a.chr", t);
    ASSERT_EQ(chrconv(d.path(), {"ase", "a.chr", "a.aseprite"}).status, 0);
    bytes b = readbytes(d / "a.aseprite");
    walked w = walk(b);
    EXPECT_TRUE(w.sizes);
    EXPECT_TRUE(w.counts);
    ASSERT_EQ(w.frames, 3 + 2 + 2);
    EXPECT_EQ(w.types[0], (std::vector<unsigned>{0x2019, 0x0004, 0x2020, 0x2004, 0x2005, 0x2018, 0x2022}));
    for (int f = 1; f < w.frames; ++f) EXPECT_EQ(w.types[size_t(f)], std::vector<unsigned>{0x2005}) << f;
    EXPECT_EQ(w.linkto, (std::vector<int>{-1, -1, -1, 2, 0, 1, 1}));
    // left: F2 waits 10, F0 the lead's 2. up: F1 W0 is 1 ms, F9 is not a
    // frame of the character, F1 W7000 is at most 65535 ms.
    EXPECT_EQ(std::vector<int>(w.ms.begin() + 3, w.ms.end()), (std::vector<int>{100, 20, 1, 65535}));
    EXPECT_EQ(w.tags, (std::vector<std::string>{"left 3-4 0 0", "up 5-6 0 0"}));

    // Without its user data the tags alone give the scripts back as far as
    // they say: waits rounded to hundredths, none under 5 ms; idle frames 0.
    const std::string key = "{\"k2chr\"";
    auto at = std::search(b.begin(), b.end(), key.begin(), key.end());
    ASSERT_NE(at, b.end());
    std::fill(at, at + (at[-2] | at[-1] << 8), ' ');  // the text, no longer JSON
    writebytes(d / "plain.aseprite", b);
    auto r = chrconv(d.path(), {"info", "plain.aseprite"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("left: F2W10F0W2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("right: \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("up: F1F1W6554\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("idle frames: left 0, right 0, up 0, down 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("hotspot: x 1, y 2, 4 x 2\n"), std::string::npos) << r.out;
}
