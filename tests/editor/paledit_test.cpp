// PALEDIT = ON: key q edits the left colour's red, green and blue in a
// small dialog, shown at once; F9 writes the palette.
#include "cfg/palette.h"
#include "support/edrun.h"

using namespace edtest;

namespace {

// The dialog at (100,67) on the 320 x 200 screen: the R, G and B fields,
// Okay and Cancel.
const std::string kR = "click 150 86\n", kG = "click 150 98\n", kB = "click 150 110\n";
const std::string kOkay = "click 128 124\n", kCancel = "click 192 124\n";
const std::string kClear = "key backspace\nkey backspace\nkey backspace\n";

std::vector<uint8_t> defaultpal() { return std::vector<uint8_t>(kavetpal, kavetpal + 768); }

// Colour 40 (38, 0, 0 by default) edited: R typed 21, G 100 (which
// becomes 63), B left; Okay, Enter or Cancel, Esc; then F9, which writes
// k2chr.pal and says how to use it.
TEST(Paledit, EditThenWriteWithF9) {
    struct tcase {
        const char* what;
        std::string close;
        bool kept;
    } const cases[] = {
        {"Okay", kOkay, true},
        {"Enter", "key enter\n", true},
        {"Cancel", kCancel, false},
        {"Esc", "key esc\n", false},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        run r;
        r.config("PALEDIT = on\n");
        r.go("click " + palpt(40) + " left\n" + shotaway("before.png") + "key q\n" + kR + kClear +
             "type 21\nkey enter\n" + kG + kClear + "type 100\nkey enter\n" + shotaway("dialog.png") + t.close +
             shotaway("after.png") + "key f9\nwait 2\nshot box.png\nkey x\n" + kQuit);
        ASSERT_EQ(r.res.status, 0) << r.res.err;
        std::vector<uint8_t> want = defaultpal();
        if (t.kept) want[120] = 21, want[121] = 63;
        EXPECT_EQ(k2test::read_bytes(r.dir / "k2chr.pal"), want);
        // The screen shows the colour at once: the shots' palettes.
        auto before = r.shot("before.png"), dialog = r.shot("dialog.png"), after = r.shot("after.png");
        EXPECT_NE(before.palette, dialog.palette);
        EXPECT_EQ(dialog.palette[120], before.palette[36]) << "R 21, as entry 12 (21, 21, 21) shows it";
        EXPECT_EQ(dialog.palette[121], before.palette[765]) << "G 63, as entry 255 (63, 63, 63) shows it";
        EXPECT_EQ(after.palette == dialog.palette, t.kept);
        EXPECT_EQ(after.palette == before.palette, !t.kept);
        // The box that tells where the palette went, over the dimmed screen.
        auto box = r.shot("box.png");
        EXPECT_NE(box.at(300, 15), after.at(300, 15));
        EXPECT_NE(box.at(300, 27), after.at(300, 27));
    }
}

// With PALETTE named in k2chr.cfg, F9 writes that file, without a box, and
// with NOTICES the name box says Saved. A palette edit is no change of the
// character: no '*', and Ctrl+Z takes back the stroke before it.
TEST(Paledit, F9WritesThePaletteFileAndIsNoChange) {
    run r;
    r.config("PALEDIT = on\nNOTICES = on\nUNDO = 5\nPALETTE = \"my.pal\"\n");
    std::vector<uint8_t> mine = defaultpal();
    mine[3 * 7] = 50;
    ASSERT_TRUE(k2test::write_file(r.dir / "my.pal", std::string(mine.begin(), mine.end())));
    r.put("h.chr", blank(16, 32, 1));
    r.go("click " + palpt(7) + " left\nclick " + cellpt(1, 1) + " left\nkey f5\nwait 120\n" + "key q\n" + kB + kClear +
             "type 9\nkey enter\nkey enter\n" + shotaway("edited.png") + "hold ctrl on\nkey z\nhold ctrl off\n" +
             "key f9\n" + shotaway("saved.png") + "key f5\n" + kQuit,
         {"h.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    mine[3 * 7 + 2] = 9;
    EXPECT_EQ(k2test::read_bytes(r.dir / "my.pal"), mine);
    EXPECT_FALSE(k2test::file_exists(r.dir / "k2chr.pal"));
    EXPECT_EQ(r.saved("h.chr").at(0, 1, 1), 0) << "Ctrl+Z took the stroke back";
    // The name box as at the start after the edit, as a character named
    // Saved after F9.
    run ref;
    ref.go(shotaway("plain.png") + "key x\n" + kQuit, {"h.chr"});
    run sav;
    sav.go(shotaway("saved.png") + kQuit, {"Saved"});
    EXPECT_EQ(namebox(r.shot("edited.png")), namebox(ref.shot("plain.png")));
    EXPECT_EQ(namebox(r.shot("saved.png")), namebox(sav.shot("saved.png")));
}

// A palette that cannot be written says so, with the reason.
TEST(Paledit, F9Fails) {
    run r;
    r.config("PALEDIT = on\nPALETTE = \"nowhere/my.pal\"\n");
    r.go(shotaway("a.png") + "key f9\nwait 2\nshot box.png\nkey x\n" + shotaway("b.png") + kQuit);
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    auto a = r.shot("a.png"), box = r.shot("box.png");
    EXPECT_NE(box.at(300, 15), a.at(300, 15));
    EXPECT_NE(box.at(300, 27), a.at(300, 27)) << "the reason's line";
    EXPECT_EQ(r.shot("b.png").index, a.index);
    EXPECT_FALSE(k2test::file_exists(r.dir / "nowhere"));
}

// Without the key q and F9 do nothing.
TEST(Paledit, OffWithoutTheKey) {
    run r;
    r.go(shotaway("a.png") + "key q\nkey Q\nkey f9\n" + shotaway("b.png") + kQuit);
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(r.shot("a.png").index, r.shot("b.png").index);
    EXPECT_EQ(r.shot("a.png").palette, r.shot("b.png").palette);
    EXPECT_FALSE(k2test::file_exists(r.dir / "k2chr.pal"));
}

}  // namespace
