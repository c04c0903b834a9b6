// The F8 screen shot, and a configuration file that sets the video mode,
// the grid, the palette and the pointer, seen in the program's pictures.
#include <cstdlib>
#include <functional>

#include "app/k2chr.h"
#include "support/exportrun.h"

using namespace edtest;
using namespace exprun;

namespace {

// An 8 x 8 pointer with holes (0 shows the screen through).
std::vector<uint8_t> pointer() {
    std::vector<uint8_t> p(64);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) p[size_t(8 * i + j)] = (i + j) % 3 == 0 ? 0 : uint8_t(150 + 8 * i + j);
    return p;
}

void putpointer(run& r) {
    std::vector<uint8_t> p = pointer();
    std::vector<uint8_t> pal(768, 0);
    ASSERT_EQ(savepcx((r.dir / "ptr.pcx").c_str(), p.data(), 8, 8, pal.data()), 0);
}

void expectpointer(const std::function<int(int, int)>& at, int x, int y) {
    const std::vector<uint8_t> p = pointer();
    int bad = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            if (p[size_t(8 * i + j)] && at(x + j, y + i) != p[size_t(8 * i + j)]) ++bad;
    EXPECT_EQ(bad, 0) << "pointer pixels missing at " << x << "," << y;
}

TEST(ScreenShot, ModeOneWritesTheScreenWithItsPointer) {
    run r;
    putpointer(r);
    ASSERT_TRUE(k2test::write_file(r.dir / "k2chr.cfg", "MOUSE = \"ptr.pcx\"\n"));
    ASSERT_TRUE(k2test::write_file(r.dir / "k2chr.pcx", "an earlier shot"));
    r.go(std::string("move 200 150\nwait 2\nshot before.png\nkey f8\n") + kQuit);
    quitok(r);
    const k2test::IndexedPng before = r.shot("before.png");
    pcximage p = readpcx(r.dir / "k2chr.pcx", 320, 200);
    expectpointer([&](int x, int y) { return p.at(x, y); }, 200, 150);
    // The picture is what was on the screen, pointer included, with the
    // editor palette.
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) differ += p.at(x, y) != before.at(x, y);
    EXPECT_EQ(differ, 0);
    const std::vector<uint8_t> pal = dac(before);
    EXPECT_TRUE(std::equal(pal.begin(), pal.end(), p.pal));
}

TEST(ScreenShot, OtherModesWriteNothing) {
    for (const char* mode : {"-vmodex", "-vvesa"}) {
        SCOPED_TRACE(mode);
        run r;
        ASSERT_TRUE(k2test::write_file(r.dir / "k2chr.pcx", "an earlier shot"));
        r.go(std::string("move 200 150\nkey f8\n") + kQuit, {mode});
        quitok(r);
        EXPECT_EQ(names(r.dir), (std::vector<std::string>{"k2chr.pcx", "script.txt"}));
        EXPECT_EQ(k2test::read_file(r.dir / "k2chr.pcx"), "an earlier shot");
    }
}

// The nearest entry of pal to a colour, the lowest index on a tie.
int nearest(const uint8_t* c, const std::vector<uint8_t>& pal) {
    int best = 0, bestd = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(int(c[k]) - int(pal[size_t(3 * i + k)]));
        if (d < bestd) best = i, bestd = d;
    }
    return best;
}

TEST(ConfigRun, VideoModeGridPaletteAndPointer) {
    run r;
    putpointer(r);
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; ++i) {
        pal[size_t(3 * i)] = uint8_t((i * 7) % 64);
        pal[size_t(3 * i + 1)] = uint8_t((i * 13 + 5) % 64);
        pal[size_t(3 * i + 2)] = uint8_t(63 - i % 64);
    }
    ASSERT_TRUE(k2test::write_file(r.dir / "pal.bin", std::string(pal.begin(), pal.end())));
    ASSERT_TRUE(k2test::write_file(r.dir / "k2chr.cfg",
                                   "# settings for the test\r\n"
                                   "VIDEO = 3\r\nGRID = ON\r\nPALETTE = \"pal.bin\"\r\nMOUSE = \"ptr.pcx\"\r\n"));
    r.go(std::string("move 400 300\nwait 2\nshot cfg.png\n") + kQuit);
    quitok(r);
    const k2test::IndexedPng s = r.shot("cfg.png");
    ASSERT_EQ(s.width, 640);
    ASSERT_EQ(s.height, 480);
    EXPECT_EQ(dac(s), pal);
    expectpointer([&](int x, int y) { return s.at(x, y); }, 400, 300);

    // The blank 16 x 32 character at zoom 3: cells of 8 from column 106,
    // grid lines in the text colour carried over to the new palette.
    const int text = nearest(&kavetpal[3 * 255], pal);
    ASSERT_NE(text, 0);
    for (int j = 0; j < 32; j += 5)
        for (int i = 0; i < 16; i += 3) {
            const int x = 106 + 8 * i, y = 8 * j;
            EXPECT_EQ(s.at(x + 4, y + 4), 0) << "cell " << i << "," << j;
            EXPECT_EQ(s.at(x, y + 4), text) << "vertical line " << i << "," << j;
            EXPECT_EQ(s.at(x + 4, y), text) << "horizontal line " << i << "," << j;
        }
}

}  // namespace
