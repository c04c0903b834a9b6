// The mouse driver calls and the pointer drawn over a saved copy of the
// screen, in each video mode and at the screen edges.
#include <cstring>

#include "support/screenfix.h"

using namespace screenfix;

namespace {

// Feeds scripted mouse samples to the pointer code and compares the screen with earlier shots. The
// fixture starts the mode given as parameter and requires mseinit to succeed. From there, mseblit
// saves the square under the pointer in mousebox and draws the image at msecurs, and msebolt puts
// the saved square back. A poll takes two queued samples and leaves its result in mousex, mousey
// and mousek, with the former position in mox and moy. The plain tests at the end start and stop a
// mode themselves where they need one.
class PointerTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        startmode(GetParam());
        ASSERT_EQ(mseinit(), 1);
        // msecurs is shared between tests and SaveDrawRestoreEverywhere moves it, so it is set to
        // the first image here and again in TearDown.
        msecurs = msecursors;
    }
    void TearDown() override {
        msecurs = msecursors;
        stopmode();
    }
};

struct Pos {
    int dx, dy;  // from the right/bottom edge when negative
};

// On a 320-wide screen -3 gives 317, where three of the pointer's eight columns still fit. The
// size is unsigned, so it is converted before the negative offset is added.
int resolve(int v, uint32_t size) { return v < 0 ? int(size) + v : v; }

// Blit then bolt at each position, with both built-in images: while drawn
// only the on-screen non-transparent pixels of the square change; after
// the restore the screen is exactly as before; in mode 3 the back buffer
// never changes.
TEST_P(PointerTest, SaveDrawRestoreEverywhere) {
    const Pos where[] = {{100, 50}, {-3, 20}, {30, -1}, {-3, -1}, {-8, -8}, {-1, 0}, {0, 0}};
    pattern();
    const Shot before = visible();
    std::vector<uint8_t> back;
    if (vmd == 3) back.assign(vesabuff, vesabuff + 640 * 480);
    for (int image = 0; image < 2; ++image) {
        // An image takes 8 * 8 = 64 bytes, so the second one starts at byte 64.
        msecurs = msecursors + 64 * image;
        for (const Pos& p : where) {
            const int x = resolve(p.dx, sw), y = resolve(p.dy, sh);
            // The marker shows which cells mseblit leaves alone: at x = sw - 3, columns 3 to 7 of
            // each row must still hold 0xEE.
            std::memset(mousebox, 0xEE, sizeof mousebox);
            mseblit(x, y);
            const Shot on = visible();
            for (int py = 0; py < int(sh); ++py)
                for (int px = 0; px < int(sw); ++px) {
                    const int i = py - y, j = px - x;
                    int want = before.at(px, py);
                    // A zero image byte is transparent and keeps the background. Pixel (x + 2, y +
                    // 1) takes image byte 8 * 1 + 2 = 10.
                    if (i >= 0 && i < 8 && j >= 0 && j < 8 && msecurs[8 * i + j]) want = msecurs[8 * i + j];
                    ASSERT_EQ(on.at(px, py), want)
                        << "pointer " << image << " at " << x << "," << y << ": pixel " << px << "," << py;
                }
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) {
                    const bool inside = x + j < int(sw) && y + i < int(sh);
                    EXPECT_EQ(mousebox[8 * i + j], inside ? before.at(x + j, y + i) : 0xEE)
                        << "save-under " << i << "," << j << " at " << x << "," << y;
                }
            // Compared between draw and restore, because msebolt could otherwise hide a pointer
            // that had been drawn into the back buffer.
            if (vmd == 3) {
                ASSERT_EQ(0, std::memcmp(back.data(), vesabuff, back.size())) << "pointer entered the back buffer";
            }
            msebolt(x, y);
            ASSERT_EQ(visible().p.index, before.p.index) << "restore at " << x << "," << y;
        }
    }
}

TEST_P(PointerTest, ClickAndMovePollOrder) {
    // Buttons come from the first read, position from the second.
    mousex = 5;
    mousey = 6;
    // The driver counts two units per pixel across and one down, so 639 gives 639 / 2 = 319 and 60
    // stays 60. The samples differ in every value, which shows the read each result came from: the
    // first sample's position would have given 50, 50.
    pc::push_mouse(100, 50, 1);
    pc::push_mouse(639, 60, 2);
    msepoll();
    EXPECT_EQ(mousek, 1);
    EXPECT_EQ(mousex, 319);
    EXPECT_EQ(mousey, 60);
    EXPECT_EQ(mox, 5);
    EXPECT_EQ(moy, 6);
    // An odd count is rounded down, 1 / 2 = 0, and mox takes the 319 left by the poll before.
    pc::push_mouse(1, 0, 3);
    pc::push_mouse(1, 0, 3);
    msepoll();
    EXPECT_EQ(mousek, 3);
    EXPECT_EQ(mousex, 0);
    EXPECT_EQ(mox, 319);
    pc::push_mouse(40, 0, 2);
    pc::push_mouse(40, 0, 2);
    msepoll();
    EXPECT_EQ(mousek, 2);
    EXPECT_EQ(mousex, 20);
}

// The driver ranges set by mseinit: twice the width across, the height down.
TEST_P(PointerTest, RangesFollowTheScreen) {
    // Far beyond every mode, so the driver's range decides the result: in mode 1 the position
    // stops at 639 / 2 = 319 across and 199 down. The sample is queued twice because a poll reads
    // twice.
    pc::push_mouse(100000, 100000, 0);
    pc::push_mouse(100000, 100000, 0);
    msepoll();
    EXPECT_EQ(mousex, int(sw) - 1);
    EXPECT_EQ(mousey, int(sh) - 1);
}

TEST_P(PointerTest, CeholdWithoutButtonsLeavesScreenAlone) {
    pattern();
    const Shot before = visible();
    mousex = 40;
    mousey = 30;
    mousek = 0;
    cehold();
    EXPECT_EQ(visible().p.index, before.p.index);
    EXPECT_EQ(pc::mouse_queue_size(), 0u);
}

TEST_P(PointerTest, CeholdFollowsUntilRelease) {
    pattern();
    const Shot before = visible();
    mousex = 40;
    mousey = 30;
    mousek = 1;
    // Each state is queued as a pair, one pair for each poll. The pointer moves from (40, 30) to
    // (50, 31), then the release arrives together with 120 / 2 = 60 and 33, and that position is
    // kept.
    for (int k = 0; k < 2; ++k) pc::push_mouse(100, 31, 1);  // held and moved
    for (int k = 0; k < 2; ++k) pc::push_mouse(120, 33, 0);  // released and moved again
    cehold();
    EXPECT_EQ(mousek, 0);
    EXPECT_EQ(mousex, 60);
    EXPECT_EQ(mousey, 33);
    EXPECT_EQ(visible().p.index, before.p.index);
}

TEST_P(PointerTest, CeoffEndsOnTheFirstChange) {
    pattern();
    const Shot before = visible();
    mousex = 40;
    mousey = 30;
    mousek = 0;
    // 80 / 2 = 40 is the starting position, so these four samples make two polls without a change.
    // The next pair differs only in its second read, 90 / 2 = 45, which ends the wait.
    for (int k = 0; k < 4; ++k) pc::push_mouse(80, 30, 0);  // unchanged
    pc::push_mouse(80, 30, 0);
    pc::push_mouse(90, 30, 0);  // moved by the second read
    pc::push_mouse(200, 10, 1);
    ceoff();
    EXPECT_EQ(mousex, 45);
    EXPECT_EQ(mox, 40);
    EXPECT_EQ(moy, 30);
    // Three polls took six of the seven samples, so the click queued after the movement is still
    // there for the caller.
    EXPECT_EQ(pc::mouse_queue_size(), 1u);
    EXPECT_EQ(visible().p.index, before.p.index);
}

INSTANTIATE_TEST_SUITE_P(Modes, PointerTest, ::testing::Values(1, 2, 3));

// Mode 1 saves and restores each row as one block of up to 8 bytes.
TEST(PointerModeOne, RowsAsBlocks) {
    startmode(1);
    ASSERT_EQ(mseinit(), 1);
    std::vector<pc::Access> log;
    pc::set_access_log(&log);
    // Three pixels from the right edge each row is cut to 3 bytes, while y = 190 keeps all eight
    // rows on the 200-line screen. The save gives 8 reads and the restore 8 copies; drawing the
    // image must add to neither count.
    mseblit(int(sw) - 3, 190);
    msebolt(int(sw) - 3, 190);
    pc::set_access_log(nullptr);
    int reads = 0, copies = 0;
    for (const pc::Access& a : log) {
        if (a.kind == pc::Access::Read) {
            ++reads;
            EXPECT_EQ(a.count, 3u);
        }
        if (a.kind == pc::Access::Copy) {
            ++copies;
            EXPECT_EQ(a.count, 3u);
        }
    }
    EXPECT_EQ(reads, 8);
    EXPECT_EQ(copies, 8);
    stopmode();
}

// In mode 3 presenting the back buffer wipes the pointer off the screen.
TEST(PointerModeThree, PresentingWipesThePointer) {
    startmode(3);
    ASSERT_EQ(mseinit(), 1);
    pattern();
    const Shot before = visible();
    mseblit(300, 200);
    EXPECT_EQ(visible().at(300, 200), msecursors[0]);
    // The pointer is in video memory only, so copying the back buffer overwrites it. The msebolt
    // that follows writes back saved pixels equal to those just presented and changes nothing.
    vesabuffer();
    EXPECT_EQ(visible().p.index, before.p.index);
    msebolt(300, 200);
    EXPECT_EQ(visible().p.index, before.p.index);
    stopmode();
}

TEST(PointerDriver, NoMouseFound) {
    startmode(1);
    // Null markers show whether mseinit binds the draw functions when it finds no mouse.
    mseblit = nullptr;
    msebolt = nullptr;
    pc::set_mouse_present(false);
    EXPECT_EQ(mseinit(), 0);
    EXPECT_EQ(mseblit, nullptr);
    msedrawfuncs(1);
    auto* b = mseblit;
    EXPECT_NE(b, nullptr);
    // 0 and 4 lie just outside the three modes and must keep the functions already bound.
    msedrawfuncs(0);
    msedrawfuncs(4);
    EXPECT_EQ(mseblit, b);
    stopmode();
}

TEST(PointerImages, BuiltInImagesByteForByte) {
    const char* const rows[2] = {
        "01b3b3a600000000"
        "b3b3b3a8a6000000"
        "b3b3acaaa8a60000"
        "b0b0aeacaaa8a600"
        "00b0b0aeacaaa8a6"
        "0000b0b0aeacaaaa"
        "000000b0b0aeac00"
        "00000000b0ae0000",
        "ffffffffff000000"
        "ffff000000000000"
        "ff00ff0000000000"
        "ff0000ff00000000"
        "ff000000ff000000"
        "0000000000ff0000"
        "000000000000e100"
        "00000000000000ff",
    };
    for (int img = 0; img < 2; ++img)
        for (int i = 0; i < 64; ++i) {
            // Byte i is the digit pair at 2 * i: byte 8 starts at digit 16, the first pixel of the
            // second row.
            const unsigned want = unsigned(std::stoul(std::string(rows[img] + 2 * i, 2), nullptr, 16));
            EXPECT_EQ(msecursors[64 * img + i], want) << "image " << img << " byte " << i;
        }
    for (int i = 128; i < 192; ++i) ASSERT_EQ(msecursors[i], 0) << "image 2 starts empty";
    // Holds after other tests only because the fixture's TearDown resets msecurs.
    EXPECT_EQ(msecurs, msecursors);
}

}  // namespace
