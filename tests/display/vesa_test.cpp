// Mode 3: the back buffer, the banked window, presenting, the direct pixel.
#include "videofix.h"

namespace {

using A = pc::Access;

// Checks the 640x480 mode, where the primitives draw into vesabuff and the result shows only after
// vesabuffer copies it through a 64 KB window, bank by bank. The tests draw, present, and compare
// the back buffer, the window and the scanned picture. vesarealplot writes to the screen directly,
// so the next present undoes it.
class Vesa : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        InitVideo(3);
    }
};

TEST_F(Vesa, Globals) {
    EXPECT_EQ(vmd, 3);
    EXPECT_EQ(sw, 640u);
    EXPECT_EQ(sh, 480u);
    EXPECT_EQ(swd, 640u);
    EXPECT_NE(vesabuff, nullptr);
    EXPECT_TRUE(bool(vid));
    EXPECT_TRUE(pc::vesa_active());
}

TEST_F(Vesa, PixelsOfRow102LieInTwoBanks) {
    // Row 102 starts at 102 * 640 = 65280, so x = 255 is byte 65535, the last of bank 0, and x =
    // 384 is byte 65664, which is byte 128 of bank 1.
    plot(255, 102, 11);
    plot(384, 102, 12);
    EXPECT_EQ(vesabuff[65535], 11);
    EXPECT_EQ(vesabuff[65536 + 128], 12);
    vesabuffer();
    pc::vesa_setwindow(0, 0);
    EXPECT_EQ(uint8_t(vid[65535]), 11);
    pc::vesa_setwindow(0, 1);
    EXPECT_EQ(uint8_t(vid[128]), 12);
    pc::Picture p = picture();
    EXPECT_EQ(at(p, 255, 102), 11);
    EXPECT_EQ(at(p, 384, 102), 12);
}

TEST_F(Vesa, VesabufferUsesBanksZeroToFourWith45056Last) {
    std::vector<A> log;
    pc::set_access_log(&log);
    vesabuffer();
    pc::set_access_log(nullptr);
    std::vector<A> want;
    for (uint32_t n = 0; n < 5; ++n) {
        want.push_back({A::Bank, 0, n});
        // 640 * 480 = 307200 bytes make four full banks, 262144 bytes, and a rest of 45056.
        want.push_back({A::Copy, 0, 0, n < 4 ? 65536u : 45056u});
    }
    EXPECT_EQ(log, want);
}

TEST_F(Vesa, ClsIsInvisibleUntilPresented) {
    box(0, 0, 639, 479, 5);
    vesabuffer();
    cls();
    // getpix reads the back buffer, which is already clear while the screen still shows the box.
    EXPECT_EQ(getpix(100, 100), 0);
    EXPECT_EQ(lit(picture()).size(), 640u * 480u);
    vesabuffer();
    EXPECT_TRUE(lit(picture()).empty());
}

TEST_F(Vesa, RealplotChangesThePictureButNotTheBackBuffer) {
    box(380, 100, 390, 104, 2);
    vesabuffer();
    vesarealplot(384, 102, 9);
    EXPECT_EQ(pc::vesa_bank(), 1);
    EXPECT_EQ(at(picture(), 384, 102), 9);
    EXPECT_EQ(getpix(384, 102), 2);
    EXPECT_EQ(vesabuff[102 * 640 + 384], 2);
    vesarealplot(639, 479, 7);
    // The last pixel is byte 307199, and 307199 / 65536 = 4.
    EXPECT_EQ(pc::vesa_bank(), 4);
    EXPECT_EQ(at(picture(), 639, 479), 7);
    vesarealplot(640, 0, 7);  // off the screen: nothing, not the next row
    EXPECT_EQ(at(picture(), 0, 1), 0);
    vesabuffer();
    EXPECT_EQ(at(picture(), 384, 102), 2);
}

TEST_F(Vesa, PictureInDacColours) {
    setcol(200, 63, 32, 1);
    box(0, 0, 0, 0, 200);
    vesabuffer();
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(pc::scanout_rgb(rgb, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(rgb[0], 0xFF8204u);
    EXPECT_EQ(rgb[1], pc::host_colour(0));
}

}  // namespace
