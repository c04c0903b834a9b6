// The number and text fields, the file selector and the load command's work
// block, in-process on a fresh machine fed by a headless script.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/dlgfix.h"
#include "display/conkey.h"
#include "support/edrun.h"
#include "editor/editor.h"
#include "editor/fields.h"
#include "editor/filecmds.h"
#include "failnew.h"

using namespace dlgfix;

namespace {

class Fields : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        char* here = getcwd(nullptr, 0);
        ASSERT_TRUE(here);
        oldcwd = here;
        std::free(here);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        start(1, 16, 32, 2);
    }
    void TearDown() override {
        failnew::failafter(-1);
        EXPECT_EQ(chdir(oldcwd.c_str()), 0);
        chrtype = 0;
        DlgTest::TearDown();
    }
    // A K2 file of two frames w x h, every pixel colour c.
    void putchr(const std::string& name, int w, int h, int c) {
        edtest::chrfile f = edtest::blank(w, h, 2);
        for (uint8_t& p : f.px) p = uint8_t(c);
        ASSERT_TRUE(k2test::write_file(path(name), edtest::k2v1(f)));
    }
    std::string oldcwd;
};

TEST_F(Fields, NumberField) {
    struct tcase {
        int n, len;
        const char* keys;
        const char* want;
    } const cases[] = {
        {30, 3, "key backspace\nkey backspace\nkey esc\n", "30"},
        {30, 3, "key backspace\nkey backspace\ntype 7\nkey enter\n", "7"},
        {-42, 5, "key enter\n", "-42"},
        {5, 4, "type -a1-x2\nkey enter\n", "5-1-"},  // minus anywhere, letters ignored, len 4
        {12345, 3, "type 9\nkey enter\n", "12345"},  // longer than len: nothing added
        {12345, 3, "key backspace\nkey backspace\ntype 9\nkey enter\n", "123"},
        {12345, 3, "key backspace\nkey backspace\nkey backspace\ntype 9\nkey enter\n", "129"},
        {7, 3, "key backspace\nkey backspace\nkey enter\n", ""},
        {7, 3, "type 12\nkey backspace\nkey esc\n", "7"},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.n << " len " << t.len << ": " << t.keys);
        feed(t.keys);
        char tex[kNumFieldBuf];
        std::memset(tex, 'Z', sizeof tex);
        run([&] { ncfieldedit(50, 50, 100, 60, tex, t.len, t.n); });
        EXPECT_STREQ(tex, t.want);
        EXPECT_TRUE(allread());
    }
}

TEST_F(Fields, TextField) {
    struct tcase {
        const char* start;
        const char* keys;
        const char* want;
    } const cases[] = {
        {"", "type ABCDEFGH.CHRX\nkey enter\n", "ABCDEFGH.CHR"},  // the 13th is refused
        {"A", "type zZ09-~._\nkey enter\n", "AzZ09-~._"},
        {"A", "type \\/:*?!+\nkey tab\nkey enter\n", "A"},                   // no path or other characters
        {"NAME", "key backspace\nkey backspace\ntype X\nkey esc\n", "NAX"},  // Esc keeps the text
        {"AB", "key home\nkey del\nkey enter\n", "AB"},                      // extended keys: 0, 71 ('G'), 0, 83 ('S')
        {"ABC", "key backspace\nkey backspace\nkey backspace\nkey backspace\nkey enter\n", ""},
        {"ABCDEFGHIJKLMNO", "type Z\nkey backspace\nkey enter\n", "ABCDEFGHIJKLMN"},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.start << ": " << t.keys);
        feed(t.keys);
        char tex[20] = {};
        std::snprintf(tex, sizeof tex, "%s", t.start);
        run([&] { txfieldedit(50, 50, 150, 60, tex, 12); });
        EXPECT_STREQ(tex, t.want);
        EXPECT_TRUE(allread());
    }
}

// While a text is edited the cursor stands after it, at (x1 + 2, y1 + 2).
TEST_F(Fields, TextFieldShowsTheCursor) {
    feed("type AB\nwait 1\nshot " + path("c.png") + "\nkey enter\n");
    char tex[20] = "X";
    run([&] { txfieldedit(50, 50, 150, 60, tex, 12); });
    auto img = png(path("c.png"));
    textshown(img, 52, 52, "XAB_", TEXT);
}

TEST_F(Fields, SelectorOutOfMemoryGives2) {
    for (int after : {0, 1}) {  // the search record, then the name block
        SCOPED_TRACE(after);
        putchr("A.CHR", 16, 32, 1);
        chrtype = 1;
        feed("key home\n");  // an extended key: both codes are read
        failnew::failafter(after);
        char name[20] = "KEEP.CHR";
        int rc = -1;
        run([&] { rc = fileselect("*.CHR", 1, name); });
        failnew::failafter(-1);
        EXPECT_EQ(rc, 2);
        EXPECT_STREQ(name, "KEEP.CHR");
        EXPECT_EQ(chrtype, 1);
        EXPECT_EQ(kbhit(), 0);
        screenfix::Shot s = shot();
        EXPECT_EQ(s.at(300, 15), FACE);
        textshown(s, 12, 12, "Out of memory, sorry. Press a key...", TEXT);
    }
}

// The dialog in modes 1 and 3 with 19 files, before and after one ">".
TEST_F(Fields, SelectorLayout) {
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        start(mode, 16, 32, 2);
        for (int i = 0; i < 19; i++) {
            char n[24];
            std::snprintf(n, sizeof n, "F%02d.CHR", i);
            putchr(n, 16, 32, 1);
        }
        const int tx = int(sw) / 2 - 138, ty = int(sh) / 2 - 50;
        auto at = [&](int x, int y) { return std::to_string(tx + x) + " " + std::to_string(ty + y); };
        feed("wait 1\nshot " + path("a.png") + "\nclick " + at(268, 93) + "\nmove 0 0\nwait 1\nshot " + path("b.png") +
             "\nkey esc\n");
        char name[20] = "HERO.CHR";
        int rc = -1;
        run([&] { rc = fileselect("*.CHR", 1, name); });
        EXPECT_EQ(rc, 1);
        auto a = png(path("a.png")), b = png(path("b.png"));
        EXPECT_EQ(a.at(int(sw) - 1, int(sh) - 1), DTEX);  // dimmed around it
        EXPECT_EQ(a.at(int(sw) - 2, int(sh) - 1), 0);
        EXPECT_EQ(a.at(tx + 276, ty + 100), FEAS);  // the dialog's box
        EXPECT_EQ(a.at(tx, ty), FEAL);
        struct label {
            int x, y;
            const char* text;
        } const labels[] = {
            {2, 2, "Load a file"}, {4, 14, "File:"}, {37, 15, "HERO.CHR"}, {175, 14, "Load as:"}, {224, 15, "AUTO"},
            {5, 90, "<"},          {265, 90, ">"},   {104, 90, "Okay"},    {134, 90, "Cancel"},
        };
        for (const label& l : labels) textshown(a, tx + l.x, ty + l.y, l.text, TEXT);
        // Three columns of six, column by column; ">" moves everything by one.
        for (int i : {0, 5, 6, 17}) {
            char n[24];
            std::snprintf(n, sizeof n, "F%02d.CHR", i);
            textshown(a, tx + 5 + 80 * (i / 6), ty + 27 + 10 * (i % 6), n, TEXT);
            std::snprintf(n, sizeof n, "F%02d.CHR", i + 1);
            textshown(b, tx + 5 + 80 * (i / 6), ty + 27 + 10 * (i % 6), n, TEXT);
        }
    }
}

// A click on the border of a button or field does nothing (the tests are
// strict on every side); mode 1, the dialog at (22, 50).
TEST_F(Fields, SelectorBorderClicksDoNothing) {
    putchr("F00.CHR", 16, 32, 1);
    putchr("F01.CHR", 16, 32, 1);
    struct tcase {
        const char* clicks;
        const char* want;
    } const cases[] = {
        // Okay left, Cancel right, format left and bottom, ">" left, the
        // name field's top; then the first slot
        {"click 124 143\nclick 191 143\nclick 243 67\nclick 260 72\nclick 285 143\nclick 80 62\nclick 30 80\n",
         "F00.CHR"},
        {"click 25 80\nclick 100 136\n", "KEEP"},                   // the list's left and bottom borders
        {"click 35 143\nclick 290 148\nclick 30 80\n", "F00.CHR"},  // "<" right, ">" bottom
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.clicks);
        feed(std::string(t.clicks) + "key enter\n");
        char name[20] = "KEEP";
        int rc = -1;
        run([&] { rc = fileselect("*.CHR", 1, name); });
        EXPECT_EQ(rc, 0);
        EXPECT_STREQ(name, t.want);
        EXPECT_EQ(chrtype, 0);
        EXPECT_TRUE(allread());
    }
}

// Save mode: the title, the labels and the format as chrtype holds it.
TEST_F(Fields, SelectorSaveLabels) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        chrtype = int8_t(type);
        const int tx = 22, ty = 50;
        feed("wait 1\nshot " + path("s.png") + "\nclick 260 67\nmove 0 0\nwait 1\nshot " + path("t.png") +
             "\nkey enter\n");
        char name[20] = "";
        int rc = -1;
        run([&] { rc = fileselect("*.CHR", 0, name); });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(chrtype, 1 - type);
        auto s = png(path("s.png")), t = png(path("t.png"));
        textshown(s, tx + 2, ty + 2, "Save a file", TEXT);
        textshown(s, tx + 175, ty + 14, "Save as:", TEXT);
        textshown(s, tx + 224, ty + 15, type ? "K1 CHR" : "K2 CHR", TEXT);
        textshown(t, tx + 224, ty + 15, type ? "K2 CHR" : "K1 CHR", TEXT);
    }
}

// Only the first 254 names found are listed; the list scrolls until the
// last one stands alone.
TEST_F(Fields, SelectorListsAtMost254Names) {
    for (int i = 0; i < 260; i++) {
        char n[24];
        std::snprintf(n, sizeof n, "N%03d.CHR", i);
        ASSERT_TRUE(k2test::write_file(path(n), "x"));
    }
    struct tcase {
        int slot;
        const char* want;
    } const cases[] = {{0, "N253.CHR"}, {1, "KEEP"}};
    for (const tcase& t : cases) {
        std::string s;
        for (int i = 0; i < 300; i++) s += "click 290 143\n";
        s += "click " + std::to_string(30 + 80 * (t.slot / 6)) + " " + std::to_string(80 + 10 * (t.slot % 6)) + "\n";
        feed(s + "key enter\n");
        char name[20] = "KEEP";
        int rc = -1;
        run([&] { rc = fileselect("*.CHR", 1, name); });
        EXPECT_EQ(rc, 0);
        EXPECT_STREQ(name, t.want);
    }
}

// A load of another frame size gives a new work block and empties the
// clipboard; the same size keeps it. The undo frame holds frame 0.
TEST_F(Fields, LoadOfAnotherSizeEmptiesTheClipboard) {
    struct tcase {
        int w, h;
        bool kept;
    } const cases[] = {{16, 32, true}, {8, 8, false}, {32, 16, false}};
    for (const tcase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.w << "x" << t.h);
        start(1, 16, 32, 2);
        putchr("A.CHR", t.w, t.h, 9);
        clipstats = 1;
        chrtype = 1;
        feed("click 30 80\nclick 138 143\n");  // the first name, Okay
        run(edload);
        EXPECT_EQ(cwidth, t.w);
        EXPECT_EQ(clipstats, t.kept ? 1 : 0);
        EXPECT_EQ(tempchr, clipboard + cfrmsize);
        EXPECT_EQ(undo, tempchr + cfrmsize);
        for (int i = 0; i < cfrmsize; i++) ASSERT_EQ(undo[i], 9) << i;
        EXPECT_STREQ(cfront, "A.CHR");
        EXPECT_EQ(chrtype, 1);  // kept through the load
    }
}

// An address space too small for three frames of 1 GB, then the new work
// block (run in the death test's child).
[[maybe_unused]] void noroomforblock()  // not under the sanitizer
{
    dup2(2, 1);  // the message goes to standard output
    rlimit lim;
    lim.rlim_cur = lim.rlim_max = rlim_t(1) << 30;
    setrlimit(RLIMIT_AS, &lim);
    cfrmsize = 1 << 30;
    edworkblock();
}

// No memory for the work block after a size change ends the program.
TEST_F(Fields, NoMemoryForTheWorkBlockExits2) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit cannot be set under the sanitizer";
#else
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(noroomforblock(), testing::ExitedWithCode(2), "Not enough memory. Aborting program.");
#endif
}

// A new frame that would take the block beyond the sizes the editor
// counts in (run in the death test's child).
void noroomforframe() {
    dup2(2, 1);
    cfrmsize = 1 << 20;
    cframes = 4000;
    edinsertframe();
}

TEST_F(Fields, NoMemoryForANewFrameExits2) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(noroomforframe(), testing::ExitedWithCode(2), "(^|\n)Not enough memory\\. Aborting program\\.\n$");
}

}  // namespace
