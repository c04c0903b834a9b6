// Start-up before the graphics: command line, clamps, the blank character.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "app/k2chr.h"
#include "app/k2start.h"
#include "chr/chr.h"

namespace {

// Builds an argv like the one main gets, with the program name first and a null pointer last. The
// pointers lead into the strings of s, so s must not change once they are taken, and a copied
// object would still point into the original.
struct args {
    std::vector<std::string> s;
    std::vector<char*> p;
    explicit args(std::vector<std::string> a) : s(std::move(a)) {
        // The insertion comes before the pointers are taken, because it moves strings and may
        // reallocate the vector.
        s.insert(s.begin(), "k2chr");
        for (auto& x : s) p.push_back(x.data());
        p.push_back(nullptr);
    }
    int argc() const { return int(s.size()); }
    char** argv() { return p.data(); }
};

// Ends a capture that CaptureStdout must have begun. The flush brings text still waiting in the
// stdio buffer into the captured output.
std::string capture_end() {
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

class Start : public ::testing::Test {
protected:
    char loadfile[76];
    // A nonzero start value makes it visible that k2defaults clears the flag.
    char loadon = 9;
    void SetUp() override {
        // The order is frames, height, width and then the hotspot, so this is 30 frames, 32 high
        // and 16 wide.
        chrtdef = {30, 32, 16, 0, 16, 16, 16};
        k2defaults(loadfile, loadon);
    }
    // Two blocks are freed but four pointers cleared: tempchr and undo point into the clipboard
    // block and must not be freed themselves. Tests that allocate nothing pass null, which free
    // accepts.
    void TearDown() override {
        std::free(cdata);
        std::free(clipboard);
        cdata = clipboard = tempchr = undo = nullptr;
    }
    // The argument strings live just for this call, so the tests look at loadfile, loadon and the
    // globals afterwards.
    int cmdline(std::vector<std::string> a) {
        args x(std::move(a));
        return k2cmdline(x.argc(), x.argv(), loadfile, loadon);
    }
};

}  // namespace

TEST_F(Start, Defaults) {
    stpvmd = 3;
    backupon = 0;
    EXPECT_EQ(loadon, 0);
    k2defaults(loadfile, loadon);
    EXPECT_EQ(loadon, 0);
    EXPECT_STREQ(loadfile, "");
    EXPECT_EQ(stpvmd, 1);
    EXPECT_EQ(backupon, 1);
    EXPECT_STREQ(backupfile, "$BACK$.CHR");
    EXPECT_STREQ(cfname, "DEFAULT.CHR");
    EXPECT_EQ(cfront, cfname);
}

// Switches match in either case and as whole words: -vvesax is ignored, although it begins with
// -vvesa. Names keep their case. -bon is a switch, while -bfon names a backup file "on".
TEST_F(Start, CommandLine) {
    struct C {
        std::vector<std::string> a;
        int vmd, bon;
        const char* bf;
        int lon;
        const char* file;
    } cases[] = {
        {{}, 1, 1, "$BACK$.CHR", 0, ""},
        {{"-VVESA", "-BOFF", "hero.chr"}, 3, 0, "$BACK$.CHR", 1, "hero.chr"},
        {{"-vmodex"}, 2, 1, "$BACK$.CHR", 0, ""},
        {{"-vvesa", "-V13H"}, 1, 1, "$BACK$.CHR", 0, ""},  // the later one wins
        {{"-boff", "-bon"}, 1, 1, "$BACK$.CHR", 0, ""},
        {{"first.chr", "dir/second.chr"}, 1, 1, "$BACK$.CHR", 1, "dir/second.chr"},
        {{"-bf"}, 1, 1, "", 0, ""},
        {{"-bfsave.chr"}, 1, 1, "save.chr", 0, ""},
        {{"-BFup/Save.CHR"}, 1, 1, "up/Save.CHR", 0, ""},
        {{"-bfon"}, 1, 1, "on", 0, ""},
        {{"-bon", "-boff"}, 1, 0, "$BACK$.CHR", 0, ""},                     // not taken for backup names
        {{"-x", "-v13", "-vvesax", "-", "-b"}, 1, 1, "$BACK$.CHR", 0, ""},  // ignored
        {{"-vvesa", "a.chr", "-boff"}, 3, 0, "$BACK$.CHR", 1, "a.chr"},
    };
    for (auto& c : cases) {
        // Puts the defaults back for each row; otherwise the -BOFF of the second row would still
        // hold in the third.
        k2defaults(loadfile, loadon);
        std::string why;
        for (auto& s : c.a) why += s + " ";
        EXPECT_EQ(cmdline(c.a), 0) << why;
        EXPECT_EQ(stpvmd, c.vmd) << why;
        EXPECT_EQ(backupon, c.bon) << why;
        EXPECT_STREQ(backupfile, c.bf) << why;
        EXPECT_EQ(loadon, c.lon) << why;
        EXPECT_STREQ(loadfile, c.file) << why;
    }
}

TEST_F(Start, LongNamesAreRefused) {
    // The two limits differ by one: 74 characters for the character file and 75 for the backup
    // file.
    const std::string n74(74, 'a'), n75(75, 'b'), n76(76, 'c');
    EXPECT_EQ(cmdline({n74}), 0);
    EXPECT_EQ(std::string(loadfile), n74);
    EXPECT_EQ(cmdline({"-bf" + n75}), 0);
    EXPECT_EQ(std::string(backupfile), n75);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cmdline({"ok.chr", n75}), kNameTooLong);
    EXPECT_EQ(capture_end(), "File name too long (at most 74 characters): " + n75 + "\n");

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(cmdline({"-bf" + n76}), kNameTooLong);
    EXPECT_EQ(capture_end(), "Backup file name too long (at most 75 characters): -bf" + n76 + "\n");
    EXPECT_EQ(std::string(backupfile), n75);  // left as it was

    // Only the names that count are checked: a later one overrides a long one.
    EXPECT_EQ(cmdline({n75, "ok.chr", "-bf" + n76, "-bfb.chr"}), 0);
    EXPECT_STREQ(loadfile, "ok.chr");
    EXPECT_EQ(std::string(backupfile), "b.chr");
}

// A value out of range is replaced by the default, not by the nearest limit: 1025 frames become
// 30, not 1024, and a height of 501 becomes 32.
TEST_F(Start, Clamps) {
    struct C {
        int8_t vmd;
        int f, h, w;
        int8_t vmdo;
        int fo, ho, wo;
    } cases[] = {
        {0, 0, 0, 0, 1, 30, 32, 16},
        {4, 1025, 501, 501, 1, 30, 32, 16},
        {-1, -5, -1, -500, 1, 30, 32, 16},  // below 0 treated like 0
        {3, 1024, 500, 500, 3, 1024, 500, 500},
        {2, 1, 1, 1, 2, 1, 1, 1},
    };
    for (auto& c : cases) {
        stpvmd = c.vmd;
        chrtdef = {c.f, c.h, c.w, -7, 8, 9, 10};
        k2clamps();
        EXPECT_EQ(stpvmd, c.vmdo) << int(c.vmd);
        EXPECT_EQ(chrtdef.frames, c.fo) << c.f;
        EXPECT_EQ(chrtdef.height, c.ho) << c.h;
        EXPECT_EQ(chrtdef.width, c.wo) << c.w;
        EXPECT_EQ(chrtdef.hotspotx, -7);  // hotspot not clamped
        EXPECT_EQ(chrtdef.hotspotheight, 10);
    }
}

TEST_F(Start, BlankCharacterFromTheTemplate) {
    // A mark in each list shows that k2blank itself writes the 255 at the front.
    for (int s = 0; s < 8; s++) scrops[s].list[0] = 'F';
    cfleft = cfright = cfup = cfdown = 0;
    ASSERT_EQ(k2blank(), 0);
    EXPECT_EQ(std::tie(cframes, cheight, cwidth, chotx, choty, chotw, choth),
              std::make_tuple(30, 32, 16, 0, 16, 16, 16));
    EXPECT_EQ(cfrmsize, 512);
    EXPECT_EQ(cdtused, 15360);
    for (int s = 0; s < 8; s++) EXPECT_EQ(scrops[s].list[0], 255);
    // The zeros reach past the 15360 bytes of the 30 frames: one more frame of 512 bytes and one
    // byte belong to the block, 15873 in all.
    for (int i = 0; i < 15873; i++) ASSERT_EQ(cdata[i], 0) << i;
    ASSERT_EQ(k2workblock(), 0);
    // One allocation serves three buffers of a frame each: clipboard at 0, tempchr at 512 and undo
    // at 1024.
    EXPECT_EQ(tempchr, clipboard + 512);
    EXPECT_EQ(undo, clipboard + 1024);
}

TEST_F(Start, TwentyMegabyteLimit) {
    // A frame has 250000 bytes. The pixels of 83 frames, 20750000 bytes, would still be below 20 *
    // 1048576 = 20971520; with the spare frame and byte they make 21000001, and 82 frames make
    // 20750001.
    chrtdef = {82, 500, 500, 0, 0, 0, 0};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(k2blank(), 0);
    EXPECT_EQ(capture_end(), "");
    // The first block is released and the pointer cleared, so that the null check below shows that
    // the refused call allocated nothing.
    std::free(cdata);
    cdata = nullptr;

    chrtdef.frames = 83;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(k2blank(), 3);
    EXPECT_EQ(capture_end(), "Target character is too large.\nReduce the size to less than 20MB.\n");
    EXPECT_EQ(cdata, nullptr);
}

TEST_F(Start, WorkBlockForAnEmptyFrame) {
    chrtdef = {3, 32, 16, 0, 0, 0, 0};
    ASSERT_EQ(k2blank(), 0);
    cwidth = 0;  // as after loading a file of width 0
    // The work block would have a size of zero here, for which malloc may return null. The test
    // asks for a usable pointer all the same.
    cfrmsize = 0;
    EXPECT_EQ(k2workblock(), 0);
    EXPECT_NE(clipboard, nullptr);
}
