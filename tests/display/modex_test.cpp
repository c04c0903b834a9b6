// Mode 2: the register list, and which planes each primitive writes.
#include <array>
#include "videofix.h"

namespace {

using A = pc::Access;

// Checks the planar mode by comparing the log of port and memory accesses, entry for entry, with
// an expected list, and confirms results in the planes or the picture. SetUp enters mode 2 before
// it attaches the log, so a test starts with an empty list; tests detach the log around accesses
// that do not belong in it. Pixel (x, y) is byte y * 80 + x / 4 of plane x % 4, and mask 1 << (x %
// 4) selects that plane for writing. The base TearDown detaches the log before the vector is
// destroyed.
class ModeX : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        InitVideo(2);
        pc::set_access_log(&log);
    }
    // The Map Mask selection followed by one store, as the log shows it.
    static void masked_store(std::vector<A>& v, int mask, uint32_t off, int c) {
        // The index goes out first, since a write to 0x3C5 lands in whichever register 0x3C4 last
        // selected.
        v.push_back({A::Out8, 0x3C4, 0x02});
        v.push_back({A::Out8, 0x3C5, uint32_t(mask)});
        v.push_back({A::Store, off, uint32_t(c)});
    }
    std::vector<A> log;
};

TEST_F(ModeX, RegisterListInOrderGives320x240) {
    // SetUp has already entered mode 2, so it is left unlogged and entered again to record
    // InitScreen alone.
    pc::set_access_log(nullptr);
    SDVideo();
    pc::set_access_log(&log);
    InitScreen(2);
    // A 16-bit write carries the register index in its low byte and the data in its high byte:
    // 0x2C11 puts 0x2C in CRTC register 0x11. Bit 7 of that register locks CRTC registers 0 to 7,
    // so it must be cleared before 6 and 7 are written; 0xAC sets it again.
    const std::vector<A> want = {
        {A::Out16, 0x3C4, 0x0604}, {A::Out16, 0x3D4, 0xE317}, {A::Out16, 0x3D4, 0x0014}, {A::Out8, 0x3C2, 0xE3},
        {A::Out16, 0x3D4, 0x2C11}, {A::Out16, 0x3D4, 0x0D06}, {A::Out16, 0x3D4, 0x3E07}, {A::Out16, 0x3D4, 0xEA10},
        {A::Out16, 0x3D4, 0xAC11}, {A::Out16, 0x3D4, 0xDF12}, {A::Out16, 0x3D4, 0xE715}, {A::Out16, 0x3D4, 0x0616},
    };
    EXPECT_EQ(log, want);
    EXPECT_EQ(vmd, 2);
    EXPECT_EQ(sw, 320u);
    EXPECT_EQ(sh, 240u);
    EXPECT_EQ(swd, 80u);
    pc::Picture p = picture();
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    EXPECT_EQ(pc::crtc_reg(0x11) & 0x80, 0x80);  // protected again
}

struct HlineCase {
    int x1, x2;
    std::vector<std::pair<int, uint32_t>> writes;  // (map mask, byte) in order
};

TEST_F(ModeX, HlineWritesPartialGroupsPlaneByPlaneAndWholeGroupsAtOnce) {
    // Only groups strictly between the first and the last use mask 0x0F. For 5..17, pixels 5 to 7
    // take one store per plane in byte 1, 8 to 15 fill bytes 2 and 3 at once, and 16 and 17 go to
    // byte 4 singly. In 0..11 the end groups are complete yet still go plane by plane.
    const HlineCase cases[] = {
        {1, 2, {{0x02, 0}, {0x04, 0}}},
        {2, 1, {{0x02, 0}, {0x04, 0}}},
        {3, 4, {{0x08, 0}, {0x01, 1}}},
        {0, 11, {{0x01, 0}, {0x02, 0}, {0x04, 0}, {0x08, 0}, {0x0F, 1}, {0x01, 2}, {0x02, 2}, {0x04, 2}, {0x08, 2}}},
        {6, 6, {{0x04, 1}}},
        {5, 17, {{0x02, 1}, {0x04, 1}, {0x08, 1}, {0x0F, 2}, {0x0F, 3}, {0x01, 4}, {0x02, 4}}},
    };
    const uint32_t row = 7 * 80;
    for (const HlineCase& c : cases) {
        log.clear();
        hline(c.x1, 7, c.x2, 0x33);
        std::vector<A> want;
        for (auto [mask, byte] : c.writes) masked_store(want, mask, row + byte, 0x33);
        EXPECT_EQ(log, want) << c.x1 << ".." << c.x2;
    }
    pc::set_access_log(nullptr);
    pc::Picture p = picture();
    for (int x = 0; x < 20; ++x) EXPECT_EQ(at(p, x, 7), x <= 17 ? 0x33 : 0) << x;
}

TEST_F(ModeX, PlotAndVlineSelectTheirPlaneFirst) {
    plot(6, 2, 5);
    vline(9, 1, 3, 4);
    std::vector<A> want;
    masked_store(want, 0x04, 2 * 80 + 1, 5);
    // Pixel 9 is plane 1 of byte 2. A vertical line stays in one plane, so the later rows need no
    // new mask.
    masked_store(want, 0x02, 1 * 80 + 2, 4);
    want.push_back({A::Store, 2 * 80 + 2, 4});
    want.push_back({A::Store, 3 * 80 + 2, 4});
    EXPECT_EQ(log, want);
    EXPECT_EQ(pc::plane_byte(2, 2 * 80 + 1), 5);
    EXPECT_EQ(pc::plane_byte(1, 3 * 80 + 2), 4);
}

TEST_F(ModeX, GetpixReadsTheRightPlane) {
    pc::set_access_log(nullptr);
    plot(5, 0, 0x21);  // plane 1 of byte 1
    plot(4, 0, 0x20);  // plane 0 of the same byte
    EXPECT_EQ(pc::plane_byte(1, 1), 0x21);
    pc::set_access_log(&log);
    EXPECT_EQ(getpix(5, 0), 0x21);
    // Reads select a plane by number, not by mask: pixel 5 gives 1, where a write uses mask 2.
    const std::vector<A> want = {{A::Out8, 0x3CE, 0x04}, {A::Out8, 0x3CF, 1}, {A::Load, 1, 0x21}};
    EXPECT_EQ(log, want);
    EXPECT_EQ(getpix(4, 0), 0x20);
}

TEST_F(ModeX, ClsSetsAllPlanesOfEveryByte) {
    pc::set_access_log(nullptr);
    box(0, 0, 319, 239, 3);
    pc::set_access_log(&log);
    cls();
    // With four planes selected, one fill of 80 * 240 = 19200 bytes clears all 76800 pixels.
    const std::vector<A> want = {{A::Out8, 0x3C4, 0x02}, {A::Out8, 0x3C5, 0x0F}, {A::Fill, 0, 0, 19200}};
    EXPECT_EQ(log, want);
    pc::set_access_log(nullptr);
    EXPECT_TRUE(lit(picture()).empty());
}

// Global because a plain function pointer cannot carry a captured list.
std::vector<std::array<int, 4>> g_rows;
void record_hline(int x1, int y, int x2, int c) { g_rows.push_back({x1, y, x2, c}); }

TEST_F(ModeX, BoxDrawsRowsThroughTheHlinePointer) {
    auto saved = hline;
    hline = record_hline;
    g_rows.clear();
    box(9, 3, 2, 2, 1);
    hline = saved;
    // box sorts the rows from top to bottom but passes the x ends as given, leaving their order to
    // hline.
    const std::vector<std::array<int, 4>> want = {{9, 2, 2, 1}, {9, 3, 2, 1}};
    EXPECT_EQ(g_rows, want);
}

}  // namespace
