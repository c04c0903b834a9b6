// The dialogs reached from the editor's buttons in the real program: what
// they change is checked in the file F5 saves and in screen shots.
#include <string>

#include "chr/chr.h"
#include "support/dlgfix.h"
#include "support/edrun.h"

using namespace edtest;

namespace {

// Text that edits the number field at (x, y): clear it, type, Enter.
std::string edit(int x, int y, const std::string& text) {
    std::string s = "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int i = 0; i < 5; ++i) s += "key backspace\n";
    return s + "type " + text + "\nkey enter\n";
}

const std::string kNew = "click 20 18\n", kStats = "click 20 54\n", kScripts = "click 40 104\n",
                  kFrames = "click 40 92\n", kAbout = "click 60 6\n", kSave = "key f5\n";

// The New dialog's value boxes (origin (50, 60) on the 320 x 200 screen).
const int kNewFrames[2] = {120, 77}, kNewWidth[2] = {120, 89}, kNewHeight[2] = {120, 101};

// Text checks need the font: a mode of our own in this process.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { screenfix::startmode(1); }
    void TearDown() override { screenfix::stopmode(); }
};

TEST_F(Dialogs, NewClampsFramesAndWidth) {
    struct Case {
        const char *frames, *width;
        int wantframes, wantwidth;
    } cases[] = {{"0", "16", 1, 16}, {"-5", "16", 1, 16}, {"5000", "16", 1024, 16}, {"30", "600", 30, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.frames) + " frames, width " + c.width);
        run r;
        r.go(kNew + edit(kNewFrames[0], kNewFrames[1], c.frames) + edit(kNewWidth[0], kNewWidth[1], c.width) +
             "key enter\n" + kSave + kQuit);
        quitok(r);
        chrfile o = r.saved();
        EXPECT_EQ(o.frames, c.wantframes);
        EXPECT_EQ(o.w, c.wantwidth);
        EXPECT_EQ(o.h, 32);
    }
}

TEST_F(Dialogs, NewK1CharacterFromAHundredFrames) {
    run r;
    r.go(kNew + edit(kNewFrames[0], kNewFrames[1], "100") + edit(kNewWidth[0], kNewWidth[1], "40") +
         "click 105 109\n"    // the type box: K1
         "click 187 129\n" +  // Okay
         kSave +
         kQuit);
    quitok(r);
    chrfile o = r.saved();
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.w, 16);
    EXPECT_EQ(o.h, 32);
    EXPECT_EQ(o.hx, 0);
    EXPECT_EQ(o.hy, 16);
    EXPECT_EQ(o.hw, 16);
    EXPECT_EQ(o.hh, 16);
    const int idle[4] = {15, 10, 5, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(o.idle[i], idle[i]) << i;
    for (int s = 0; s < 4; ++s) {
        std::string want;
        for (int i = 0; i < 16; ++i) {
            want += i % 2 ? 'W' : 'F';
            want += std::to_string(k1ccnum[s][i]);
        }
        EXPECT_EQ(o.scripts[s], want) << "script " << s;
    }
}

TEST_F(Dialogs, NewRefusesMoreThanTwentyMegabytes) {
    const std::string size = kNew + edit(kNewWidth[0], kNewWidth[1], "500") + edit(kNewHeight[0], kNewHeight[1], "500");
    run big;
    big.go(size + edit(kNewFrames[0], kNewFrames[1], "84") + "key enter\nshot big.png\nkey a\n" + kSave + kQuit);
    quitok(big);
    chrfile o = big.saved();
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(o.w, 16);
    k2test::IndexedPng p = big.shot("big.png");
    EXPECT_TRUE(dlgfix::textshown(p, 10, 10, "Sorry, your intended CHR would take up far too", gcols[0]));
    EXPECT_TRUE(dlgfix::textshown(p, 10, 20, "much memory. Please reduce your dimenstions or", gcols[0]));
    EXPECT_TRUE(dlgfix::textshown(p, 10, 30, "frames and try again. Press a key...", gcols[0]));

    run fits;
    fits.go(size + edit(kNewFrames[0], kNewFrames[1], "83") + "key enter\n" + kSave + kQuit);
    quitok(fits);
    o = fits.saved();
    EXPECT_EQ(o.frames, 83);
    EXPECT_EQ(o.w, 500);
    EXPECT_EQ(o.h, 500);
}

// The clipboard survives a new character of the same frame size only:
// "Paste" stays enabled (raised) or goes dim.
TEST_F(Dialogs, NewKeepsTheClipboardForTheSameSize) {
    for (const char* width : {"16", "17"}) {
        SCOPED_TRACE(width);
        run r;
        r.go("click 20 67\n" + kNew + edit(kNewWidth[0], kNewWidth[1], width) +
             "key enter\nmove 250 160\nshot s.png\n" + kQuit);
        quitok(r);
        k2test::IndexedPng p = r.shot("s.png");
        bool kept = std::string(width) == "16";
        EXPECT_EQ(p.at(1, 74), kept ? gcols[7] : gcols[8]) << "Paste's top left corner";
        EXPECT_TRUE(dlgfix::textshown(p, 3, 76, "Paste", kept ? gcols[0] : gcols[1]));
    }
}

TEST_F(Dialogs, StatsClampAndEscKeepsTheEdits) {
    run r;
    r.go(kStats + edit(120, 75, "45") + edit(120, 114, "12345") + edit(210, 126, "-99999") + "key esc\n" + kSave +
         kQuit);
    quitok(r);
    chrfile o = r.saved();
    EXPECT_EQ(o.idle[2], 29);  // Up
    EXPECT_EQ(o.hx, 1234);
    EXPECT_EQ(o.hh, -999);
    EXPECT_EQ(o.hy, 16);
}

TEST_F(Dialogs, ScriptEditorChangesAreSaved) {
    run r;
    r.go(kScripts + "click 20 35\n" + edit(60, 45, "-1") +  // Left: Frame 0, Wait 9999
         "click 93 15\nclick 20 35\nclick 20 55\n" +        // Right: Frame 0, Wait 20, Frame 0
         "click 93 15\nclick 93 15\nclick 93 15\nclick 35 15\nclick 20 35\nclick 20 45 right\n" +  // Down: Frame 0
         "key esc\n" + kSave + kQuit);
    quitok(r);
    chrfile o = r.saved();
    EXPECT_EQ(o.scripts[0], "F0W9999");
    EXPECT_EQ(o.scripts[1], "F0W20F0");
    EXPECT_EQ(o.scripts[2], "");
    EXPECT_EQ(o.scripts[3], "F0");
}

// Frame f of a loaded character is filled with colour f + 1: the script
// editor's preview and, after it, the editor's own preview play the script
// just written.
TEST_F(Dialogs, ScriptEditorPreviewAndTheRestartAfterIt) {
    run r;
    chrfile c = blank(16, 32, 30);
    for (int f = 0; f < 30; f++)
        for (int i = 0; i < 16 * 32; i++) c.px[size_t(f * 512 + i)] = uint8_t(f + 1);
    c.scripts[0] = "F3W100";
    r.put("num.chr", c);
    // F3 W100 becomes F3 W100 F5 W100; no time passes while it is typed.
    r.go(kScripts + "move 300 190\nshot open.png\n" + "click 20 55\nclick 20 65\n" + edit(60, 55, "5") +
             edit(60, 65, "100") +
             "move 300 190\nwait 90\nshot t90.png\nwait 50\nshot t140.png\nwait 50\nshot t190.png\n" +
             "wait 50\nshot t240.png\nkey esc\n" +
             "move 250 160\nwait 50\nshot after50.png\nwait 100\nshot after150.png\n" + kQuit,
         {"num.chr"});
    quitok(r);
    struct Want {
        const char* shot;
        int colour;
    } want[] = {{"open.png", 4}, {"t90.png", 4}, {"t140.png", 6}, {"t190.png", 6}, {"t240.png", 4}};
    for (const Want& w : want) {
        k2test::IndexedPng p = r.shot(w.shot);
        int bad = 0;
        for (int y = 1; y < 32; ++y)
            for (int x = 0; x < 16; ++x) bad += p.at(103 + x, y) != w.colour;
        EXPECT_EQ(bad, 0) << w.shot;
    }
    // Back in the editor the preview plays the new script from its start.
    // Its first wait also counts the time spent in the script editor (the
    // editor's count-down runs from the end of its last wait), so Frame 5
    // follows at once and Frame 3 comes back after the second wait.
    EXPECT_EQ(r.shot("after50.png").at(90, 5), 6);
    EXPECT_EQ(r.shot("after150.png").at(90, 5), 4);
}

TEST_F(Dialogs, FramePickerSetsTheCurrentFrame) {
    struct Case {
        std::string in;
        const char* counter;
    } cases[] = {
        {kFrames + "click 26 95\n", "7/30"},           // column 1, row 2
        {kFrames + "click 34 95\nkey esc\n", "0/30"},  // the gap right of frame 7
        {kFrames + "click 314 5\nclick 9 29\n", "5/30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        run r;
        r.go(c.in + "move 250 160\nshot s.png\n" + kQuit);
        quitok(r);
        EXPECT_TRUE(dlgfix::textshown(r.shot("s.png"), 3, 89, c.counter, gcols[0]));
    }
}

TEST_F(Dialogs, AboutClosesAndItsHiddenPicture) {
    run plain;
    plain.go(kAbout + "move 250 160\nshot about.png\nkey a\n" + "shot editor.png\n" + kQuit);
    quitok(plain);
    EXPECT_TRUE(dlgfix::textshown(plain.shot("about.png"), 144, 77, "About", gcols[0]));
    EXPECT_TRUE(dlgfix::textshown(plain.shot("editor.png"), 3, 3, "Close", gcols[0]));

    run hidden;
    hidden.go(kAbout +
              "hold ctrl on\nclick 5 198\nwait 2\nhold ctrl off\nkey y\n"
              "wait 100\nkey a\nshot end.png\nkey b\nmove 250 160\nshot editor.png\n" +
              kQuit);
    quitok(hidden);
    k2test::IndexedPng end = hidden.shot("end.png"), ed = hidden.shot("editor.png");
    EXPECT_TRUE(dlgfix::textshown(end, 136, 130, "Breasts!", 1));
    EXPECT_TRUE(dlgfix::textshown(end, 49, 189, "Show's over. Press a key to finish...", 1));
    EXPECT_EQ(end.at(250, 60), 0) << "the reveal stopped before the picture rose this far";
    EXPECT_NE(end.at(250, 199), 0);
    EXPECT_EQ(ed.palette, plain.shot("editor.png").palette) << "the editor palette is back";
}

}  // namespace
