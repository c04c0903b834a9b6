// Mode control, palette transfers, leaving graphics, and the failure exits.
#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include "videofix.h"

namespace {

using A = pc::Access;

// Checks mode switching from the outside: each case starts on a machine the fixture has reset,
// calls InitVideo, InitScreen, PointPrim or SDVideo, and compares the shared globals (vmd, sw, sh,
// swd, vid, vesabuff and the primitive pointers) and the scanned-out picture with what the mode
// should give. The palette cases look at the port log and the resulting colours instead. The last
// two cases expect the process to exit, so they run as gtest death tests and match the exit code
// and the text on stderr.
TEST_F(VideoTest, Mode1Is320x200Chained) {
    InitVideo(1);
    EXPECT_EQ(vmd, 1);
    EXPECT_EQ(sw, 320u);
    EXPECT_EQ(sh, 200u);
    EXPECT_EQ(swd, 320u);
    EXPECT_EQ(vid.offset(), 0u);
    plot(5, 1, 9);
    // One byte per pixel, so (5, 1) lies at 1 * 320 + 5 = 325 in the window.
    EXPECT_EQ(uint8_t(vid[325]), 9);
    pc::Picture p = picture();
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
    EXPECT_EQ(at(p, 5, 1), 9);
}

TEST_F(VideoTest, InitVideoClearsTheScreen) {
    InitVideo(1);
    box(0, 0, 319, 199, 3);
    SDVideo();
    InitScreen(1);
    // A store straight through the window puts colour 4 at the top left, so the screen is known
    // not to be blank when InitVideo(1) runs.
    vid[0] = 4;
    PointPrim(1);
    InitVideo(1);
    EXPECT_TRUE(lit(picture()).empty());
}

TEST_F(VideoTest, PointPrimBindsTheModesPrimitivesAndRowPitch) {
    InitVideo(1);
    auto p1 = plot;
    PointPrim(3);
    EXPECT_EQ(swd, 640u);
    EXPECT_NE(plot, p1);
    PointPrim(7);  // any other value changes nothing
    EXPECT_EQ(swd, 640u);
    PointPrim(0x101);  // low 8 bits: 1
    EXPECT_EQ(swd, 320u);
    EXPECT_EQ(plot, p1);
}

TEST_F(VideoTest, SDVideoZeroesEverything) {
    for (int mode : {1, 2, 3}) {
        InitVideo(mode);
        auto p = plot;
        SDVideo();
        EXPECT_EQ(vmd, 0);
        EXPECT_TRUE(vid == nullptr);
        EXPECT_EQ(sw, 0u);
        EXPECT_EQ(sh, 0u);
        EXPECT_EQ(swd, 0u);
        EXPECT_EQ(vesabuff, nullptr);
        EXPECT_EQ(plot, p);  // pointers keep their last values
        EXPECT_FALSE(pc::nearptr_granted());
        EXPECT_FALSE(pc::vesa_active());
        // The primitives stay bound after shutdown, so late calls still reach them. An unchanged
        // serial shows that none of them altered the picture while vid and vesabuff are null.
        uint64_t serial = pc::picture_serial();
        vesabuffer();
        plot(0, 0, 1);
        box(0, 0, 10, 10, 1);
        cls();
        EXPECT_EQ(pc::picture_serial(), serial) << mode;
        EXPECT_EQ(picture().width, 0);  // text
    }
}

TEST_F(VideoTest, VesabufferOutsideMode3DoesNothing) {
    for (int mode : {1, 2}) {
        InitVideo(mode);
        // Taken after InitVideo, so that only vesabuffer can account for a difference.
        uint64_t serial = pc::picture_serial();
        vesabuffer();
        EXPECT_EQ(pc::picture_serial(), serial) << mode;
    }
}

TEST_F(VideoTest, AnUnknownModeSetsNothing) {
    // A null marker: if InitVideo(5) bound the primitives, cls would no longer be null at the end.
    cls = nullptr;
    InitVideo(5);
    EXPECT_EQ(vmd, 0);
    EXPECT_EQ(sw, 0u);
    EXPECT_EQ(cls, nullptr);
}

TEST_F(VideoTest, InitScreenZeroIsSDVideo) {
    InitVideo(3);
    InitScreen(0);
    EXPECT_EQ(vmd, 0);
    EXPECT_EQ(vesabuff, nullptr);
}

TEST_F(VideoTest, PaletteGoesThroughTheDacPortsMaskFirst) {
    InitVideo(1);
    uint8_t pal[768];
    // The values stay within 0..63, the 6 bits a DAC component holds, so the round trip can
    // compare whole bytes. Byte 10, for example, is 70 % 64 = 6.
    for (int i = 0; i < 768; ++i) pal[i] = uint8_t(i * 7 % 64);
    std::vector<A> log;
    pc::set_access_log(&log);
    setpal(pal);
    pc::set_access_log(nullptr);
    // One mask write, one start index and 256 * 3 = 768 data bytes make 770 entries, so the last
    // data byte is entry 769.
    ASSERT_EQ(log.size(), 770u);
    EXPECT_EQ(log[0], (A{A::Out8, 0x3C6, 0xFF}));
    EXPECT_EQ(log[1], (A{A::Out8, 0x3C8, 0}));
    EXPECT_EQ(log[769], (A{A::Out8, 0x3C9, pal[767]}));
    uint8_t back[768] = {};
    // Leaves a narrow mask behind, so the check after getpal shows that reading the palette also
    // sets the mask to 0xFF.
    pc::outp(0x3C6, 0x0F);
    getpal(back);
    EXPECT_EQ(pc::dac_pixel_mask(), 0xFF);
    EXPECT_EQ(0, memcmp(pal, back, 768));
}

TEST_F(VideoTest, SetcolAndGetcolOneEntry) {
    InitVideo(1);
    setcol(9, 0x141, 0x20, 0x3F);  // low 8 bits: 0x41, kept as 6 bits
    uint8_t r = 0, g = 0, b = 0;
    getcol(9, &r, &g, &b);
    EXPECT_EQ(r, 0x01);
    EXPECT_EQ(g, 0x20);
    EXPECT_EQ(b, 0x3F);
    plot(0, 0, 9);
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(pc::scanout_rgb(rgb, w, h));
    // The expected bytes match v * 4 + v / 16 for each 6-bit component: 0x01 gives 0x04, 0x20
    // gives 0x82 and 0x3F gives 0xFF.
    EXPECT_EQ(rgb[0], 0x0482FFu);
    std::vector<A> log;
    pc::set_access_log(&log);
    getcol(9, &r, &g, &b);
    pc::set_access_log(nullptr);
    // A read starts with the entry number at 0x3C7, while writes start at 0x3C8. Three reads of
    // 0x3C9 then give red, green and blue in that order.
    const std::vector<A> want = {{A::Out8, 0x3C6, 0xFF},
                                 {A::Out8, 0x3C7, 9},
                                 {A::In8, 0x3C9, 0x01},
                                 {A::In8, 0x3C9, 0x20},
                                 {A::In8, 0x3C9, 0x3F}};
    EXPECT_EQ(log, want);
}

TEST_F(VideoTest, RefusedDirectAccessExits105) {
    // Death tests match stderr only, so dup2 sends the child's stdout there before the message is
    // printed. InitVideo has to end the process itself; if it returned, the test would fail.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            pc::set_nearptr_allowed(false);
            InitVideo(1);
        },
        ::testing::ExitedWithCode(105), "^Near pointers were not enabled\\. Exiting\\.\n$");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The Clang check sits
// in an #if of its own because a compiler without __has_feature could not parse the call.
#define K2_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define K2_ASAN 1
#endif
#endif

// The allocation fails before the VESA mode is set: the message is printed
// and the program ends with the display still in text mode.
TEST_F(VideoTest, NoMemoryForTheBackBufferExits255InTextMode) {
#ifdef K2_ASAN
    GTEST_SKIP() << "address space limits do not mix with AddressSanitizer";
#else
    // A fresh process, so that no freed block of an earlier test is reused.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first field of statm is the program's size in pages, the quantity RLIMIT_AS limits. The
    // limit leaves 65536 bytes of room, too little for a 640 * 480 = 307200 byte buffer. The
    // atexit handler must be registered before InitVideo, which exits; its "text" line shows that
    // the VESA mode was not active.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            long pages = 0;
            FILE* f = std::fopen("/proc/self/statm", "r");
            if (!f || std::fscanf(f, "%ld", &pages) != 1) std::_Exit(1);
            std::fclose(f);
            std::atexit([] { std::fputs(pc::vesa_active() ? "vesa\n" : "text\n", stderr); });
            // Room for the program as it is, not for another 300 KB.
            rlimit lim{};
            getrlimit(RLIMIT_AS, &lim);
            lim.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + 64 * 1024;
            setrlimit(RLIMIT_AS, &lim);
            InitVideo(3);
            std::fprintf(stderr, "vmd %d\n", vmd);
        },
        ::testing::ExitedWithCode(255), "(^|\n)Not enough memory to run VESA 640x480 mode\\.\ntext\n$");
#endif
}

}  // namespace
