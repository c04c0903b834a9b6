// Loading and saving through the file selector, driven through the real
// program. Which file was loaded is seen by a quick save (F5): it writes the
// character in K2 version 2 under the loaded name, while the test's own
// files are version 1.
#include "support/edrun.h"

using namespace edtest;

namespace {

// The selector on the 320 x 200 screen: the dialog stands at (22, 50).
const std::string kLoadButton = "click 10 30\n";
const std::string kSaveButton = "click 70 30\n";
const std::string kNameField = "click 80 67\n";
const std::string kFormat = "click 260 67\n";
const std::string kPrev = "click 30 143\n";
const std::string kNext = "click 290 143\n";
const std::string kOkay = "click 138 143\n";
const std::string kCancel = "click 170 143\n";

// List slot i (0 to 17): three columns of six, filled column by column.
std::string slot(int i) {
    return "click " + std::to_string(30 + 80 * (i / 6)) + " " + std::to_string(80 + 10 * (i % 6)) + "\n";
}

std::string repeat(const std::string& s, int n) {
    std::string o;
    for (int i = 0; i < n; i++) o += s;
    return o;
}

std::string backspaces(int n) { return repeat("key backspace\n", n); }

// A shot of the failure box, then the key that closes it.
const std::string kBoxShot = "move 250 160\nwait 10\nshot box.png\nkey x\n";

// A character of two frames filled with colour c.
chrfile filled(int c, int w = 16, int h = 32) {
    chrfile f = blank(w, h, 2);
    for (uint8_t& p : f.px) p = uint8_t(c);
    return f;
}

// Whether the editor rewrote the file (the test writes only version 1).
bool rewritten(run& r, const std::string& name) {
    chrfile c;
    return readk2(r.dir / name, c);
}

void expectbox(run& r) {
    auto box = r.shot("box.png");
    EXPECT_EQ(box.at(300, 15), 16);  // the message box's face over the dimmed screen
}

TEST(Files, LoadByListOkayAndByTypedNameEnter) {
    struct tcase {
        const char* what;
        std::string script;
    } const cases[] = {
        {"list", kLoadButton + slot(1) + kOkay},
        {"typed", "key f4\n" + kNameField + backspaces(11) + "type B.CHR\nkey enter\nkey enter\n"},
        {"typed, Esc keeps it", "key f4\n" + kNameField + backspaces(11) + "type B.CHR\nkey esc\nkey enter\n"},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        run r;
        r.put("A.CHR", filled(3));
        r.put("B.CHR", filled(4, 8, 8));
        r.go(t.script + "key f5\n" + kQuit);
        quitok(r);
        EXPECT_FALSE(k2test::file_exists(r.dir / "DEFAULT.CHR"));
        EXPECT_FALSE(rewritten(r, "A.CHR"));
        chrfile o = r.saved("B.CHR");
        ASSERT_EQ(o.px.size(), 2u * 64u);
        EXPECT_EQ(o.w, 8);
        EXPECT_EQ(o.frames, 2);
        EXPECT_EQ(o.at(1, 7, 7), 4);
    }
}

// Cancelling, with the button, with Esc, or with Esc in the name field and
// Esc again, loads nothing.
TEST(Files, CancelLoadsNothing) {
    const std::string cases[] = {
        kLoadButton + slot(0) + kCancel,
        "key f4\n" + slot(0) + "key esc\n",
        "key f4\n" + slot(0) + kNameField + "key esc\nkey esc\n",
    };
    for (const std::string& s : cases) {
        SCOPED_TRACE(s);
        run r;
        r.put("A.CHR", filled(3));
        r.go(s + "key f5\n" + kQuit);
        quitok(r);
        EXPECT_FALSE(rewritten(r, "A.CHR"));
        chrfile o = r.saved("DEFAULT.CHR");
        ASSERT_FALSE(o.px.empty());
        EXPECT_EQ(o.at(0, 0, 0), 0);
    }
}

// The format field: once "K1 CHR" (the K2 file's bytes taken as K1 pixels),
// twice "AUTO" again.
TEST(Files, FormatToggleLoadsAK2FileAsK1) {
    for (int toggles : {1, 2}) {
        SCOPED_TRACE(toggles);
        run r;
        r.put("K2.CHR", filled(7, 8, 8));
        r.go(kLoadButton + repeat(kFormat, toggles) + slot(0) + kOkay + "key f5\n" + kQuit);
        quitok(r);
        chrfile o = r.saved("K2.CHR");
        ASSERT_FALSE(o.px.empty());
        if (toggles == 1) {
            ASSERT_EQ(o.w, 16);
            EXPECT_EQ(o.h, 32);
            EXPECT_EQ(o.frames, 30);
            EXPECT_EQ(o.at(0, 0, 0), 1);   // the version byte
            EXPECT_EQ(o.at(0, 1, 0), 8);   // width, low byte
            EXPECT_EQ(o.at(0, 3, 0), 8);   // height
            EXPECT_EQ(o.at(0, 15, 0), 7);  // the first pixel
        } else {
            EXPECT_EQ(o.w, 8);
            EXPECT_EQ(o.at(0, 0, 0), 7);
        }
    }
}

// The load keeps chrtype as it was, the save keeps the format chosen: seen
// through the New dialog, which starts with the K1 template (with its
// scripts) when chrtype is 1.
TEST(Files, LoadRestoresTheFormatSaveKeepsIt) {
    const std::string newchr = "click 10 18\nkey enter\n";
    struct tcase {
        std::string script;
        bool k1;
    } const cases[] = {
        {kLoadButton + kFormat + slot(0) + kOkay, false},
        {"key f6\n" + kNameField + backspaces(11) + "type K1.CHR\nkey enter\n" + kFormat + kOkay, true},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.script);
        run r;
        r.put("A.CHR", filled(3));
        r.go(t.script + newchr + "key f5\n" + kQuit);
        quitok(r);
        chrfile o = r.saved(t.k1 ? "K1.CHR" : "A.CHR");
        EXPECT_EQ(o.scripts[0].empty(), !t.k1) << o.scripts[0];
    }
}

// A refused file and its box: the old character and name stay.
TEST(Files, RefusedLoadShowsItsBox) {
    const std::string cases[] = {
        kLoadButton + slot(0) + kOkay,                                                       // BAD.CHR
        "key f4\n" + kNameField + backspaces(11) + "type NONE.CHR\nkey enter\nkey enter\n",  // missing
        kLoadButton + slot(1) + kOkay,                                                       // a directory
    };
    for (const std::string& s : cases) {
        SCOPED_TRACE(s);
        run r;
        std::string bad(1, char(2));
        put16(bad, 600);  // width out of range
        put16(bad, 8);
        ASSERT_TRUE(k2test::write_file(r.dir / "BAD.CHR", bad + std::string(40, '\0')));
        std::filesystem::create_directory(r.dir / "DIR.CHR");
        r.put("OLD.CHR", filled(5));
        r.go(s + kBoxShot + "key f5\n" + kQuit, {"OLD.CHR"});
        quitok(r);
        expectbox(r);
        EXPECT_EQ(k2test::read_file(r.dir / "BAD.CHR").size(), 45u);
        chrfile o = r.saved("OLD.CHR");
        ASSERT_EQ(o.px.size(), 2u * 512u);
        EXPECT_EQ(o.at(1, 15, 31), 5);
    }
}

// A file without a K2 header is K1 only up to K1's 15360 bytes; a longer
// one gets the box and changes nothing. Forcing K1 reads its first 15360.
TEST(Files, NoK1BeyondItsLength) {
    struct tcase {
        size_t n;
        bool forced, loads;
    } const cases[] = {{15360, false, true}, {15361, false, false}, {15361, true, true}};
    for (const tcase& t : cases) {
        SCOPED_TRACE(std::to_string(t.n) + (t.forced ? " forced" : ""));
        run r;
        std::string pic(t.n, char(9));
        pic[0] = char(0x89);
        ASSERT_TRUE(k2test::write_file(r.dir / "PIC.CHR", pic));
        r.put("OLD.CHR", filled(5));
        r.go(kLoadButton + (t.forced ? kFormat : "") + slot(1) + kOkay + (t.loads ? "" : kBoxShot) + "key f5\n" + kQuit,
             {"OLD.CHR"});
        quitok(r);
        if (t.loads) {
            chrfile o = r.saved("PIC.CHR");
            ASSERT_EQ(o.frames, 30);
            EXPECT_EQ(o.at(0, 0, 0), 0x89);
            EXPECT_EQ(o.at(29, 15, 31), 9);
        } else {
            expectbox(r);
            EXPECT_EQ(k2test::read_file(r.dir / "PIC.CHR"), pic);
            EXPECT_EQ(r.saved("OLD.CHR").at(1, 15, 31), 5);
        }
    }
}

// F4 refuses an empty file, text and other formats' files with the box,
// changing nothing; K1 chosen in the selector reads them.
TEST(Files, EmptyTextAndOtherFormatsAreRefusedUnlessK1IsChosen) {
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    struct tcase {
        const char* name;
        std::string bytes;
        bool forced;
    } const cases[] = {
        {"EMPTY.CHR", "", false}, {"NOTES.CHR", "Buy milk.\n", false}, {"PIC.CHR", png, false},
        {"EMPTY.CHR", "", true},  {"NOTES.CHR", "Buy milk.\n", true},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(std::string(t.name) + (t.forced ? " forced" : ""));
        run r;
        ASSERT_TRUE(k2test::write_file(r.dir / t.name, t.bytes));
        r.put("OLD.CHR", filled(5));
        std::string pick = "key f4\n" + kNameField + backspaces(11) + "type " + t.name + "\nkey enter\n";
        r.go(pick + (t.forced ? kFormat + kOkay : "key enter\n" + kBoxShot) + "key f5\n" + kQuit, {"OLD.CHR"});
        quitok(r);
        if (t.forced) {
            chrfile o = r.saved(t.name);
            ASSERT_EQ(o.frames, 30);
            EXPECT_EQ(o.at(0, 0, 0), t.bytes.empty() ? 0 : 'B');
        } else {
            expectbox(r);
            EXPECT_EQ(k2test::read_file(r.dir / t.name), t.bytes);
            EXPECT_EQ(r.saved("OLD.CHR").at(1, 15, 31), 5);
        }
    }
}

// A K1 save of what K1 cannot hold (31 frames) gets the box and writes
// nothing; 30 frames are written as they are.
TEST(Files, K1SaveOnlyOfWhatK1Holds) {
    for (int frames : {30, 31}) {
        SCOPED_TRACE(frames);
        run r;
        chrfile c = blank(16, 32, frames);
        for (size_t i = 0; i < c.px.size(); i++) c.px[i] = uint8_t(i % 251 + 3);
        r.put("S.CHR", c);
        r.go("key f6\n" + kNameField + backspaces(5) + "type ONE.CHR\nkey enter\n" + kFormat + kOkay +
                 (frames > 30 ? kBoxShot : "") + kQuit,
             {"S.CHR"});
        quitok(r);
        if (frames > 30) {
            expectbox(r);
            EXPECT_FALSE(k2test::file_exists(r.dir / "ONE.CHR"));
        } else {
            EXPECT_EQ(k2test::read_file(r.dir / "ONE.CHR"), std::string(c.px.begin(), c.px.end()));
        }
    }
}

TEST(Files, SaveAsK1AndK2WritesTheirBytes) {
    run r;
    chrfile c = blank(16, 32, 2);
    for (size_t i = 0; i < c.px.size(); i++) c.px[i] = uint8_t(i % 251);
    r.put("S.CHR", c);
    r.go("key f6\n" + kNameField + backspaces(5) + "type ONE.CHR\nkey enter\n" + kFormat + kOkay + kSaveButton +
             kNameField + backspaces(7) + "type TWO.CHR\nkey enter\n" + kOkay +
             // cfront is the last saved name now
             "click " + palpt(9) + " left\nclick " + cellpt(0, 0) + " left\nkey f5\n" + kQuit,
         {"S.CHR"});
    quitok(r);
    EXPECT_EQ(k2test::read_file(r.dir / "ONE.CHR"), std::string(c.px.begin(), c.px.end()));
    chrfile two;
    ASSERT_TRUE(readk2(r.dir / "TWO.CHR", two));
    EXPECT_EQ(two.w, 16);
    EXPECT_EQ(two.frames, 2);
    c.at(0, 0, 0) = 9;
    EXPECT_EQ(two.px, c.px);
    EXPECT_FALSE(rewritten(r, "S.CHR"));
}

// The name field takes 12 characters; a 13th is refused.
TEST(Files, ThirteenthCharacterRefused) {
    run r;
    r.go("key f6\n" + kNameField + backspaces(11) + "type ABCDEFGH.CHRX\nkey enter\nkey enter\n" + kQuit);
    quitok(r);
    EXPECT_TRUE(k2test::file_exists(r.dir / "ABCDEFGH.CHR"));
    EXPECT_FALSE(k2test::file_exists(r.dir / "ABCDEFGH.CHRX"));
}

// A save that cannot be written: its box, and the name stays.
TEST(Files, RefusedSaveShowsItsBox) {
    run r;
    std::filesystem::create_directory(r.dir / "DIR.CHR");
    r.go(kSaveButton + slot(0) + kOkay + kBoxShot + "key f5\n" + kQuit);
    quitok(r);
    expectbox(r);
    EXPECT_TRUE(std::filesystem::is_directory(r.dir / "DIR.CHR"));
    r.saved("DEFAULT.CHR");
}

// 19 files F00 to F18 of colours 1 to 19, the editor started on F05.
TEST(Files, NineteenFilesScrollByOneEntry) {
    struct tcase {
        int next, prev, slot;
        int loaded;  // which file, 5 for an empty slot (the name stays)
    } const cases[] = {
        {0, 0, 17, 17}, {1, 0, 0, 1},   {1, 0, 17, 18}, {3, 1, 0, 2},
        {0, 1, 0, 0},   {18, 0, 0, 18}, {25, 0, 0, 18}, {18, 0, 1, 5},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.next << " > " << t.prev << " < slot " << t.slot);
        run r;
        char name[16];
        for (int i = 0; i < 19; i++) {
            std::snprintf(name, sizeof name, "F%02d.CHR", i);
            r.put(name, filled(i + 1));
        }
        r.go(kLoadButton + repeat(kNext, t.next) + repeat(kPrev, t.prev) + slot(t.slot) + kOkay + "key f5\n" + kQuit,
             {"F05.CHR"});
        quitok(r);
        for (int i = 0; i < 19; i++) {
            std::snprintf(name, sizeof name, "F%02d.CHR", i);
            EXPECT_EQ(rewritten(r, name), i == t.loaded) << name;
        }
        std::snprintf(name, sizeof name, "F%02d.CHR", t.loaded);
        chrfile o = r.saved(name);
        ASSERT_FALSE(o.px.empty());
        EXPECT_EQ(o.at(0, 0, 0), t.loaded + 1);
    }
}

// The list: names that match "*.CHR" in any case and fit 12 characters,
// in name order; directories too (one that is picked is refused). A longer
// name is not listed.
TEST(Files, ListTakesShortMatchingNamesInOrder) {
    struct tcase {
        int slot;
        const char* loaded;  // null: refused, the box (the DEFAULT.CHR name stays)
    } const cases[] = {{0, "b.chr"}, {1, "C.CHR"}, {2, nullptr}, {3, "E.CHR"}, {4, nullptr}};
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.slot);
        run r;
        r.put("ABCDEFGHI.CHR", filled(1));  // 13 characters
        r.put("b.chr", filled(2));
        r.put("C.CHR", filled(3));
        r.put("A.TXT", filled(4));
        std::filesystem::create_directory(r.dir / "D.CHR");
        r.put("E.CHR", filled(5));
        r.go(kLoadButton + slot(t.slot) + kOkay + kBoxShot + "key f5\n" + kQuit);
        quitok(r);
        EXPECT_FALSE(rewritten(r, "ABCDEFGHI.CHR"));
        for (const char* n : {"b.chr", "C.CHR", "E.CHR"})
            EXPECT_EQ(rewritten(r, n), t.loaded && !std::strcmp(n, t.loaded)) << n;
        EXPECT_EQ(k2test::file_exists(r.dir / "DEFAULT.CHR"), t.loaded == nullptr);
        if (!t.loaded) expectbox(r);
    }
}

// A start-up name whose directory part leaves 5 bytes of cfname: a chosen
// name of 12 characters does not fit, so load and save are refused with
// their boxes and the name stays.
TEST(Files, NameThatDoesNotFitInCfnameIsRefused) {
    struct tcase {
        const char* what;
        std::string script;
    } const cases[] = {
        {"load", kLoadButton + slot(0) + kOkay},
        {"save", "key f6\n" + kNameField + backspaces(5) + "type LONGNAME.CHR\nkey enter\nkey enter\n"},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        run r;
        const std::string dir(64, 'd');
        std::filesystem::create_directory(r.dir / dir);
        r.put(dir + "/X.CHR", filled(6));
        r.put("LONGNAME.CHR", filled(2));
        r.go(t.script + kBoxShot + "key f5\n" + kQuit, {dir + "/X.CHR"});  // 70 characters
        quitok(r);
        expectbox(r);
        EXPECT_FALSE(rewritten(r, "LONGNAME.CHR"));
        // The quick save writes the bare name in the current directory.
        chrfile o = r.saved("X.CHR");
        ASSERT_FALSE(o.px.empty());
        EXPECT_EQ(o.at(0, 0, 0), 6);
    }
}

// A start-up path that was never loaded leaves cfront at the whole of it;
// a load would move the name part behind the last '/', where a chosen name
// of 12 characters no longer fits: the load is refused, not cut.
TEST(Files, LoadRefusedWhenTheNamePartWouldNotFit) {
    run r;
    const std::string dir(68, 'd');
    std::filesystem::create_directory(r.dir / dir);
    r.put("LONGNAME.CHR", filled(2));
    r.go(kLoadButton + slot(0) + kOkay + kBoxShot + "key f6\n" + kNameField + "type S.CHR\nkey enter\nkey enter\n" +
             kQuit,
         {dir + "/N.CHR"});  // 74 characters, no such file
    quitok(r);
    expectbox(r);
    chrfile s = r.saved("S.CHR");
    ASSERT_FALSE(s.px.empty());
    EXPECT_EQ(s.at(0, 0, 0), 0);  // still the blank character
    EXPECT_FALSE(k2test::file_exists(r.dir / "LONGN"));
}

// A start-up name longer than the 19 characters of the name buffers: the
// selector starts with an empty name.
TEST(Files, LongStartNameProposesAnEmptyName) {
    run r;
    const std::string name = "abcdefghijklmnopqrst.chr";  // 24 characters
    r.go("key f4\nkey enter\n" + kBoxShot +               // loading the empty name fails
             "key f6\n" + kNameField + "type N.CHR\nkey enter\nkey enter\n" + kQuit,
         {name});
    quitok(r);
    EXPECT_TRUE(k2test::file_exists(r.dir / "N.CHR"));
    EXPECT_FALSE(k2test::file_exists(r.dir / name.substr(0, 19)));
    expectbox(r);
}

}  // namespace
