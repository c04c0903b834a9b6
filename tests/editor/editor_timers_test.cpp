// The editor's timers on the script host's virtual clock: the preview, the
// screen saver and the backup.
#include "support/edrun.h"

using namespace edtest;

namespace {

// The preview of a 16 x 32 character stands at (87, 0).
uint8_t previewcol(const k2test::IndexedPng& p) { return p.at(87 + 8, 16); }

// A shot after every clock unit; the frame changes must follow the waits.
// The script host lets one unit pass per poll and an idle turn polls three
// times, so every script step without a wait (F, the end mark) costs three
// units here and a change shows up to a turn late: each frame stands for
// its wait within a few units, and a cycle lasts the sum of the waits.
TEST(EditorTimers, PreviewPlaysFramesForTheirWaits) {
    run r;
    chrfile c = blank(16, 32, 3);
    for (int f = 0; f < 3; f++)
        for (int i = 0; i < 512; i++) c.px[size_t(f * 512 + i)] = uint8_t(40 + f);
    c.scripts[0] = "F0W100F1W100";
    r.put("ani.chr", c);
    std::string script;
    const int n = 520;
    for (int t = 1; t <= n; t++) script += "wait 1\nshot p" + std::to_string(t) + ".png\n";
    r.go(script + kQuit, {"ani.chr"});
    quitok(r);
    std::vector<int> changes;  // clock units at which the preview changed
    int last = 40;
    for (int t = 1; t <= n; t++) {
        int col = previewcol(r.shot("p" + std::to_string(t) + ".png"));
        ASSERT_TRUE(col == 40 || col == 41) << t;
        if (col != last) changes.push_back(t);
        last = col;
    }
    ASSERT_GE(changes.size(), 4u);
    EXPECT_GE(changes[0], 100);
    EXPECT_LE(changes[0], 106);
    for (size_t i = 1; i < changes.size(); i++) {
        EXPECT_GE(changes[i] - changes[i - 1], 94) << i;
        EXPECT_LE(changes[i] - changes[i - 1], 109) << i;
    }
    for (size_t i = 2; i < changes.size(); i++) {
        EXPECT_GE(changes[i] - changes[i - 2], 200) << i;
        EXPECT_LE(changes[i] - changes[i - 2], 209) << i;
    }
}

TEST(EditorTimers, PreviewOffForAScriptWithoutFrames) {
    run r;
    chrfile c = blank(16, 32, 2);
    for (uint8_t& p : c.px) p = 40;
    c.scripts[0] = "W10W20";
    r.put("w.chr", c);
    r.go(std::string("move 250 160\nwait 50\nshot a.png\n") + kQuit, {"w.chr"});
    quitok(r);
    EXPECT_EQ(previewcol(r.shot("a.png")), 12);  // blanked in DISB
}

// The panel's face shows at (83, 60) on the editor screen.
constexpr int kFace = 16;

// The script host lets a unit pass at every poll: the pass's first mouse
// poll takes two units before the idle timer is set, and a shot shows the
// screen up to one idle turn (three polls) late. So the saver, due when
// more than 6000 units have passed, is not on after 6002 units of waiting
// and is on after 6006.
TEST(EditorTimers, ScreenSaverAfterAMinuteEndsOnMovement) {
    run r;
    r.go(std::string("wait 6002\nshot a.png\nwait 4\nshot b.png\nwait 10\nmove 200 150\nwait 10\nshot c.png\n") +
         kQuit);
    quitok(r);
    auto a = r.shot("a.png"), b = r.shot("b.png"), c = r.shot("c.png");
    EXPECT_EQ(a.at(83, 60), kFace);
    EXPECT_NE(a.palette, b.palette) << "the saver loads palettes of its own";
    EXPECT_NE(b.at(83, 60), kFace);
    int same = 0;
    for (size_t i = 0; i < a.index.size(); i++) same += a.index[i] == b.index[i];
    EXPECT_LT(same, int(a.index.size()) / 2) << "the saver's picture covers the screen";
    EXPECT_EQ(c.at(83, 60), kFace);
    EXPECT_EQ(a.palette, c.palette) << "the palette comes back";
}

TEST(EditorTimers, ScreenSaverUsesUpItsKey) {
    run r;
    r.go(std::string("wait 6010\nshot s.png\nkey a\nwait 10\nkey f5\n") + kQuit);
    quitok(r);
    EXPECT_NE(r.shot("s.png").at(83, 60), kFace);  // the saver was on
    EXPECT_EQ(r.saved().frames, 30);               // the a did not insert a frame
}

TEST(EditorTimers, ButtonThatEndsTheSaverIsAClick) {
    run r;
    r.go("move " + palpt(50) + "\nwait 10\nshot e.png\nwait 6010\nshot s.png\ndown left\nup\nclick " + cellpt(1, 1) +
         " left\nkey f5\n" + kQuit);
    quitok(r);
    EXPECT_NE(r.shot("e.png").palette, r.shot("s.png").palette);
    EXPECT_EQ(r.saved().at(0, 1, 1), 50);
}

TEST(EditorTimers, TKeyStartsTheSaverAtOnce) {
    run r;
    r.go(std::string("wait 10\nshot a.png\nkey t\nwait 20\nshot b.png\nmove 200 150\nwait 10\nshot c.png\n") + kQuit);
    quitok(r);
    auto a = r.shot("a.png"), b = r.shot("b.png"), c = r.shot("c.png");
    EXPECT_NE(a.palette, b.palette);
    EXPECT_NE(b.at(83, 60), kFace);
    EXPECT_EQ(a.palette, c.palette);
    EXPECT_EQ(c.at(83, 60), kFace);
}

TEST(EditorTimers, MovingKeepsTheSaverAway) {
    run r;
    r.go(std::string("wait 5000\nmove 250 150\nwait 5000\nmove 250 151\nwait 5000\nshot a.png\n") + kQuit);
    quitok(r);
    EXPECT_EQ(r.shot("a.png").at(83, 60), kFace);
}

// Three minutes of idle wait, kept from the saver by a move every 50 s.
std::string idle(int last) {
    return "wait 5000\nmove 250 150\nwait 5000\nmove 250 151\nwait 5000\nmove 250 152\nwait " + std::to_string(last) +
           "\n";
}

TEST(EditorTimers, BackupAfter18001UnitsNotBefore) {
    {
        run r;
        r.go(idle(3000) + kQuit);
        quitok(r);
        EXPECT_FALSE(k2test::file_exists(r.dir / "$BACK$.CHR"));
    }
    {
        run r;
        r.go(std::string("click ") + palpt(4) + " left\nclick " + cellpt(2, 3) + " left\n" + idle(3001) + kQuit);
        quitok(r);
        chrfile b;
        ASSERT_TRUE(readk2(r.dir / "$BACK$.CHR", b));
        EXPECT_EQ(b.frames, 30);
        EXPECT_EQ(b.at(0, 2, 3), 4);
    }
}

TEST(EditorTimers, BackupIntoAMissingDirectoryTurnsTheBackupOff) {
    run r;
    r.go(idle(3011) + "shot m.png\nkey x\nmove 250 160\nwait 10\nshot e.png\n" + idle(3011) + "shot n.png\n" + kQuit,
         {"-bfnodir/back.chr"});
    quitok(r);  // a second failure box would have eaten the Esc
    auto m = r.shot("m.png"), e = r.shot("e.png"), n = r.shot("n.png");
    EXPECT_EQ(m.at(300, 15), kFace);  // "Invalid backup file."
    EXPECT_EQ(m.at(300, 27), kFace);  // "Backup option turned off. Press a key..."
    EXPECT_EQ(e.at(300, 15), 0);
    EXPECT_EQ(n.at(300, 15), 0);
    EXPECT_EQ(e.at(83, 60), kFace);
    EXPECT_FALSE(k2test::file_exists(r.dir / "nodir"));
}

}  // namespace
