// The VGA model: window stores and loads, registers, DAC, VESA, scan-out.
#include <gtest/gtest.h>
#include "pc/host.h"
#include "pc/pc.h"

namespace {

// A reset on both sides of each test keeps registers, memory and refusals from leaking into the
// next one. The helpers write one indexed register each, and w points at the first byte of the
// video window.
class Vga : public ::testing::Test {
protected:
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
    static void seq(uint8_t i, uint8_t v) {
        pc::outp(0x3C4, i);
        pc::outp(0x3C5, v);
    }
    static void gc(uint8_t i, uint8_t v) {
        pc::outp(0x3CE, i);
        pc::outp(0x3CF, v);
    }
    // One word write does both steps: the low byte goes to the index port and the high byte to the
    // data port after it. crtc(0x13, 0x50) sends 0x5013.
    static void crtc(uint8_t i, uint8_t v) { pc::outpw(0x3D4, uint16_t(v << 8 | i)); }
    pc::VidPtr w = pc::VidPtr::at(0);
};

TEST_F(Vga, Chain4StoresAreLinearAndScanOutInOrder) {
    pc::int10_setmode(0x13);
    w[5] = 7;
    w[319 + 320 * 199] = 9;
    EXPECT_EQ(uint8_t(w[5]), 7);
    // Pixel 5 lies in plane 5 & 3 = 1 at address 5 & ~3 = 4.
    EXPECT_EQ(pc::plane_byte(1, 4), 7);  // chain-4: plane x & 3 at plane address x & ~3
    pc::Picture pic;
    pc::scanout(pic);
    ASSERT_EQ(pic.width, 320);
    ASSERT_EQ(pic.height, 200);
    EXPECT_EQ(pic.index[5], 7);
    EXPECT_EQ(pic.index[319 + 320 * 199], 9);
}

TEST_F(Vga, UnchainedStoresFollowMapMaskAndLoadsReadMapSelect) {
    pc::int10_setmode(0x13);
    // Turns chain-4 off, so that the map mask alone decides which planes a store reaches. Mask
    // 0x05 is planes 0 and 2.
    seq(0x04, 0x06);
    seq(0x02, 0x05);
    w[3] = 0x5A;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::plane_byte(p, 3), (p == 0 || p == 2) ? 0x5A : 0) << p;
    gc(0x04, 2);
    EXPECT_EQ(uint8_t(w[3]), 0x5A);
    gc(0x04, 1);
    EXPECT_EQ(uint8_t(w[3]), 0);
    seq(0x02, 0x0F);
    // Fills addresses 10 to 13 in all four planes, as a background for the masked writes that
    // follow.
    pc::vfill(w + 10, 0x11, 4);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::plane_byte(p, 13), 0x11);
    seq(0x02, 0x08);  // block helpers keep the mask too
    pc::vfill(w + 10, 0x22, 2);
    const uint8_t src[2] = {0x44, 0x55};
    pc::vcopy(w + 12, src, 2);
    EXPECT_EQ(pc::plane_byte(3, 11), 0x22);
    EXPECT_EQ(pc::plane_byte(2, 11), 0x11);
    EXPECT_EQ(pc::plane_byte(3, 13), 0x55);
    EXPECT_EQ(pc::plane_byte(0, 13), 0x11);
    // Plane 3 now holds 0x22, 0x22, 0x44, 0x55 at addresses 10 to 13, and the read map select
    // picks it for loads.
    gc(0x04, 3);
    uint8_t back[4] = {};
    pc::vread(back, w + 10, 4);
    EXPECT_EQ(back[0], 0x22);
    EXPECT_EQ(back[2], 0x44);
}

TEST_F(Vga, StoresOutsideTheWindowAreDroppedAndReadAsZero) {
    pc::int10_setmode(0x13);
    // The serial moves on every store that lands, so an unchanged one proves that both stores were
    // dropped.
    uint64_t before = pc::picture_serial();
    w[65536] = 1;
    (w - 1)[0] = 1;
    EXPECT_EQ(pc::picture_serial(), before);
    EXPECT_EQ(uint8_t(w[65536]), 0);
    pc::vfill(w + 65534, 3, 10);  // only the last two bytes of the window
    EXPECT_EQ(uint8_t(w[65534]), 3);
    EXPECT_EQ(uint8_t(w[65535]), 3);
    EXPECT_EQ(uint8_t(w[0]), 0);  // nothing wrapped round
    uint8_t buf[4] = {9, 9, 9, 9};
    // The two bytes past the window overwrite the 9s with 0 and are not skipped.
    pc::vread(buf, w + 65534, 4);
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(buf[2], 0);
    const uint8_t src[3] = {1, 2, 3};
    pc::vcopy(w + 65535, src, 3);
    EXPECT_EQ(uint8_t(w[65535]), 1);
    EXPECT_EQ(uint8_t(w[0]), 0);
}

TEST_F(Vga, ModeSetResetsRegistersAndClearsMemory) {
    pc::int10_setmode(0x13);
    EXPECT_EQ(pc::seq_reg(0x04), 0x0E);
    EXPECT_EQ(pc::crtc_reg(0x09), 0x41);
    EXPECT_EQ(pc::misc_output(), 0x63);
    w[100] = 5;
    // Each of these writes changes a value that the second mode set must put back. Register 0x13
    // is above 7, so the write protect bit does not stop it.
    seq(0x04, 0x06);
    crtc(0x13, 0x50);
    pc::outp(0x3C6, 0x0F);
    pc::int10_setmode(0x13);
    EXPECT_EQ(pc::seq_reg(0x04), 0x0E);
    EXPECT_EQ(pc::crtc_reg(0x13), 0x28);
    EXPECT_EQ(pc::dac_pixel_mask(), 0xFF);
    EXPECT_EQ(uint8_t(w[100]), 0);
    pc::int10_setmode(0x03);
    pc::Picture pic;
    pc::scanout(pic);
    EXPECT_EQ(pic.width, 0);  // text mode shows no picture
    std::vector<uint32_t> rgb;
    int wd, ht;
    EXPECT_FALSE(pc::scanout_rgb(rgb, wd, ht));
}

TEST_F(Vga, CrtcKeepsEveryIndexAndHonoursTheWriteProtectBit) {
    pc::int10_setmode(0x13);
    // Bit 7 of register 0x11 locks registers 0 to 7, and the mode set leaves it on.
    ASSERT_TRUE(pc::crtc_reg(0x11) & 0x80);
    crtc(0x06, 0x0D);
    EXPECT_EQ(pc::crtc_reg(0x06), 0xBF);  // protected
    // Bit 4 of 0x3E is set and so was the old one, so 0x1F stays. An unprotected write would have
    // left 0x3E.
    crtc(0x07, 0x3E);
    EXPECT_EQ(pc::crtc_reg(0x07), 0x1F | 0x10);  // only the line compare bit
    crtc(0x12, 0xDF);
    EXPECT_EQ(pc::crtc_reg(0x12), 0xDF);  // above 7: not protected
    // Clears bit 7, so the same write to register 6 now takes effect.
    crtc(0x11, 0x2C);
    crtc(0x06, 0x0D);
    EXPECT_EQ(pc::crtc_reg(0x06), 0x0D);
    crtc(0x40, 0x77);
    EXPECT_EQ(pc::crtc_reg(0x40), 0x77);
    pc::outp(0x3D4, 0x40);
    EXPECT_EQ(pc::inp(0x3D5), 0x77);
}

TEST_F(Vga, MiscOutputBitZeroMovesTheCrtcPorts) {
    pc::int10_setmode(0x13);
    pc::outp(0x3C2, 0x62);
    EXPECT_EQ(pc::inp(0x3CC), 0x62);
    // With bit 0 clear the CRTC answers at 0x3B4, so this write is lost and the row offset stays
    // 0x28.
    pc::outpw(0x3D4, 0x5013);
    EXPECT_EQ(pc::crtc_reg(0x13), 0x28);
    pc::outpw(0x3B4, 0x5013);
    EXPECT_EQ(pc::crtc_reg(0x13), 0x50);
}

TEST_F(Vga, ScanOutFollowsTheRegisters) {
    struct Case {
        const char* what;
        uint8_t reg, value;
        int w, h;
    };
    // Mode 0x13 shows 400 scan lines, two a row. One line a row gives 400 rows, and the double
    // scan bit on top of two gives 100. A display end of 299 instead of 399 leaves 300 lines, or
    // 150 rows. Register 1 at 0x27 means 40 units of 4 pixels, or 160.
    const Case cases[] = {
        {"mode 0x13", 0x00, 0, 320, 200},          {"no double scan row", 0x09, 0x40, 320, 400},
        {"double scan bit", 0x09, 0xC1, 320, 100}, {"shorter display end", 0x12, 0x8F - 100, 320, 150},
        {"wider display", 0x01, 0x27, 160, 200},
    };
    for (const Case& c : cases) {
        pc::int10_setmode(0x13);
        // Without this the write to register 1 would be refused.
        crtc(0x11, 0x0E);  // unprotect 0-7
        if (c.reg) crtc(c.reg, c.value);
        pc::Picture pic;
        pc::scanout(pic);
        EXPECT_EQ(pic.width, c.w) << c.what;
        EXPECT_EQ(pic.height, c.h) << c.what;
    }
}

TEST_F(Vga, RowOffsetAndStartAddressMoveThePicture) {
    pc::int10_setmode(0x13);
    seq(0x04, 0x06);
    seq(0x02, 0x0F);
    crtc(0x14, 0x00);  // byte addressing, as the unchained mode sets it
    crtc(0x17, 0xE3);
    // The offset counts words here: 0x50 = 80 makes 160 bytes a row, twice what 320 pixels need.
    crtc(0x13, 0x50);  // 160 plane bytes a row
    w[160] = 4;        // row 1, pixels 0..3
    pc::Picture pic;
    pc::scanout(pic);
    // With all planes in the mask, one store colours four pixels next to each other.
    EXPECT_EQ(pic.index[320], 4);
    EXPECT_EQ(pic.index[323], 4);
    EXPECT_EQ(pic.index[324], 0);
    // Pixel 0 now comes from plane address 1, which is empty until the store to w[1].
    crtc(0x0D, 1);  // start one plane address later
    pc::scanout(pic);
    EXPECT_EQ(pic.index[0], 0);
    w[1] = 6;
    pc::scanout(pic);
    EXPECT_EQ(pic.index[0], 6);
}

// The CRTC's addressing decides which plane addresses are scanned: the
// doubleword mode of 0x13 reads every fourth one, so planes written
// unchained show only once byte addressing is set (both registers count).
TEST_F(Vga, CrtcAddressingPicksThePlaneAddressesScanned) {
    struct Case {
        uint8_t underline, modectl;
        int x;  // where plane address 1, plane 0, shows in row 0 (-1: nowhere)
    } const cases[] = {
        {0x40, 0xA3, -1},  // doubleword (0x13 as set): addresses 0, 4, 8, ...
        {0x00, 0xA3, -1},  // word: addresses 0, 2, 4, ...
        {0x40, 0xE3, -1},  // doubleword wins over byte mode
        {0x00, 0xE3, 4},   // byte: every address
    };
    for (const Case& c : cases) {
        pc::int10_setmode(0x13);
        seq(0x04, 0x06);
        // Only plane 0 is written, so in byte mode address 1 shows as the single pixel 1 * 4 + 0 =
        // 4.
        seq(0x02, 0x01);
        w[1] = 9;
        crtc(0x14, c.underline);
        crtc(0x17, c.modectl);
        pc::Picture pic;
        pc::scanout(pic);
        // Stays -1 when no pixel of row 0 has the value.
        int at = -1;
        for (int x = 0; x < 320; ++x)
            if (pic.index[size_t(x)] == 9) at = x;
        EXPECT_EQ(at, c.x) << int(c.underline) << " " << int(c.modectl);
    }
}

TEST_F(Vga, DacIndexesAdvanceAfterEachBlue) {
    pc::outp(0x3C8, 10);
    for (uint8_t v : {1, 2, 3, 4, 5, 0xFF}) pc::outp(0x3C9, v);
    const uint8_t* e = pc::dac_entries();
    // Entry 10 starts at byte 30 and entry 11 at byte 33. Six writes fill both, and the write
    // index ends at 12.
    EXPECT_EQ(e[30], 1);
    EXPECT_EQ(e[32], 3);
    EXPECT_EQ(e[33], 4);
    EXPECT_EQ(e[35], 63);  // 6 bits kept
    EXPECT_EQ(pc::inp(0x3C8), 12);
    pc::outp(0x3C7, 11);
    EXPECT_EQ(pc::inp(0x3C9), 4);
    EXPECT_EQ(pc::inp(0x3C9), 5);
    EXPECT_EQ(pc::inp(0x3C9), 63);
    EXPECT_EQ(pc::inp(0x3C9), e[36]);  // next entry
    // The first three writes fill entry 255, and the next three must land in entry 0.
    pc::outp(0x3C8, 255);
    for (int i = 0; i < 6; ++i) pc::outp(0x3C9, 9);  // wraps to entry 0
    EXPECT_EQ(e[0], 9);
}

TEST_F(Vga, HostColoursAreScaledAndFollowThePixelMask) {
    pc::int10_setmode(0x13);
    pc::outp(0x3C8, 3);
    for (uint8_t v : {63, 32, 1}) pc::outp(0x3C9, v);
    // 63 gives 252 + 3 = 255, 32 gives 128 + 2 = 130 and 1 gives 4, so full 6-bit intensity
    // reaches full 8-bit intensity.
    EXPECT_EQ(pc::host_colour(3), 0xFF8204u);  // 4v + v/16
    w[0] = 0x13;
    std::vector<uint32_t> rgb;
    int wd = 0, ht = 0;
    ASSERT_TRUE(pc::scanout_rgb(rgb, wd, ht));
    EXPECT_NE(rgb[0], 0xFF8204u);
    pc::outp(0x3C6, 0x0F);  // 0x13 shows as entry 3
    ASSERT_TRUE(pc::scanout_rgb(rgb, wd, ht));
    EXPECT_EQ(rgb[0], 0xFF8204u);
    pc::Picture pic;
    pc::scanout(pic);
    // The indexes come out already masked, 0x13 & 0x0F = 3, while the palette beside them keeps
    // its 6-bit levels.
    EXPECT_EQ(pic.index[0], 3);
    EXPECT_EQ(pic.dac[9], 63);
}

TEST_F(Vga, SerialChangesOnMemoryAndDacWritesOnly) {
    pc::int10_setmode(0x13);
    uint64_t s = pc::picture_serial();
    (void)uint8_t(w[0]);
    pc::inp(0x3C9);
    EXPECT_EQ(pc::picture_serial(), s);
    w[0] = 1;
    EXPECT_NE(pc::picture_serial(), s);
    s = pc::picture_serial();
    pc::outp(0x3C8, 0);
    pc::outp(0x3C9, 5);
    EXPECT_NE(pc::picture_serial(), s);
}

TEST_F(Vga, VesaFrameSeenThroughTheBankedWindow) {
    // A mode that is not offered returns 0x014F, where success is 0x004F, and leaves no VESA mode
    // set, so the window call after it fails too.
    EXPECT_EQ(pc::vesa_setmode(0x105), 0x014F);
    EXPECT_EQ(pc::vesa_setwindow(0, 1), 0x014F);  // no VESA mode yet
    EXPECT_EQ(pc::vesa_setmode(0x101), 0x004F);
    EXPECT_TRUE(pc::vesa_active());
    w[128] = 1;
    EXPECT_EQ(pc::vesa_setwindow(0, 4), 0x004F);
    EXPECT_EQ(pc::vesa_bank(), 4);
    // Bank 4 starts at 4 * 65536 = 262144, and 45055 more is 307199, the last pixel of 640 x 480.
    w[45055] = 2;
    w[100] = 3;
    EXPECT_EQ(pc::vram_byte(128), 1);
    EXPECT_EQ(pc::vram_byte(4 * 65536 + 45055), 2);
    EXPECT_EQ(uint8_t(w[100]), 3);
    pc::Picture pic;
    pc::scanout(pic);
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 480);
    EXPECT_EQ(pic.index[128], 1);
    EXPECT_EQ(pic.index[307199], 2);
    // The first bank past the end of memory is refused, and the window stays on bank 4.
    EXPECT_EQ(pc::vesa_setwindow(0, uint16_t(pc::vram_size() / 65536)), 0x014F);
    EXPECT_EQ(pc::vesa_bank(), 4);
    pc::int10_setmode(0x03);
    EXPECT_FALSE(pc::vesa_active());
}

TEST_F(Vga, DirectAccessCanBeRefused) {
    EXPECT_TRUE(pc::nearptr_enable());
    EXPECT_TRUE(bool(pc::video_window()));
    // The window pointer is null while access is off, so callers have to test it before use.
    pc::nearptr_disable();
    EXPECT_FALSE(bool(pc::video_window()));
    pc::set_nearptr_allowed(false);
    EXPECT_FALSE(pc::nearptr_enable());
    EXPECT_TRUE(pc::video_window() == nullptr);
}

}  // namespace
