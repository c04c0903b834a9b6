// The editor's timers on the script host's virtual clock: the preview, the
// screen saver and the backup.
#include "edrun.h"

using namespace edtest;

namespace {

void quitok(run& r)
{
    EXPECT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(r.res.out, kClosing);
}

// The preview of a 16 x 32 character stands at (87, 0).
uint8_t previewcol(const k2test::IndexedPng& p) { return p.at(87 + 8, 16); }

TEST(EditorTimers, PreviewPlaysFramesForTheirWaits)
{
    run r;
    chrfile c = blank(16, 32, 3);
    for (int f = 0; f < 3; f++)
        for (int i = 0; i < 512; i++) c.px[size_t(f * 512 + i)] = uint8_t(40 + f);
    c.scripts[0] = "F0W10F1W10";
    r.put("ani.chr", c);
    r.go(std::string("move 250 160\n") +
             "wait 2\nshot a.png\nwait 6\nshot b.png\n" +    // 2, 8: frame 0
             "wait 4\nshot c.png\nwait 6\nshot d.png\n" +    // 12, 18: frame 1
             "wait 4\nshot e.png\nwait 10\nshot f.png\n" +   // 22: frame 0, 32: frame 1
             kQuit,
         {"ani.chr"});
    quitok(r);
    EXPECT_EQ(previewcol(r.shot("a.png")), 40);
    EXPECT_EQ(previewcol(r.shot("b.png")), 40);
    EXPECT_EQ(previewcol(r.shot("c.png")), 41);
    EXPECT_EQ(previewcol(r.shot("d.png")), 41);
    EXPECT_EQ(previewcol(r.shot("e.png")), 40);
    EXPECT_EQ(previewcol(r.shot("f.png")), 41);
}

TEST(EditorTimers, PreviewOffForAScriptWithoutFrames)
{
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

TEST(EditorTimers, ScreenSaverAfterAMinuteEndsOnMovement)
{
    run r;
    r.go(std::string("wait 5999\nshot a.png\nwait 2\nshot b.png\nmove 200 150\nshot c.png\n") + kQuit);
    quitok(r);
    auto a = r.shot("a.png"), b = r.shot("b.png"), c = r.shot("c.png");
    EXPECT_EQ(a.at(83, 60), kFace);
    EXPECT_NE(a.palette, b.palette) << "the saver loads palettes of its own";
    int same = 0;
    for (size_t i = 0; i < a.index.size(); i++) same += a.index[i] == b.index[i];
    EXPECT_LT(same, int(a.index.size()) / 2) << "the saver's picture covers the screen";
    EXPECT_EQ(c.at(83, 60), kFace);
    EXPECT_EQ(a.palette, c.palette) << "the palette comes back";
}

TEST(EditorTimers, ScreenSaverUsesUpItsKey)
{
    run r;
    r.go(std::string("wait 6001\nshot s.png\nkey a\nkey f5\n") + kQuit);
    quitok(r);
    EXPECT_EQ(r.saved().frames, 30);  // the a did not insert a frame
}

TEST(EditorTimers, ButtonThatEndsTheSaverIsAClick)
{
    run r;
    r.go("move " + palpt(50) + "\nshot e.png\nwait 6001\nshot s.png\ndown left\nup\nclick " + cellpt(1, 1) +
         " left\nkey f5\n" + kQuit);
    quitok(r);
    EXPECT_NE(r.shot("e.png").palette, r.shot("s.png").palette);
    EXPECT_EQ(r.saved().at(0, 1, 1), 50);
}

TEST(EditorTimers, MovingKeepsTheSaverAway)
{
    run r;
    r.go(std::string("wait 5000\nmove 250 150\nwait 5000\nmove 250 151\nwait 5000\nshot a.png\n") + kQuit);
    quitok(r);
    EXPECT_EQ(r.shot("a.png").at(83, 60), kFace);
}

// Three minutes of idle wait, kept from the saver by a move every 50 s.
std::string idle(int last)
{
    return "wait 5000\nmove 250 150\nwait 5000\nmove 250 151\nwait 5000\nmove 250 152\nwait " + std::to_string(last) + "\n";
}

TEST(EditorTimers, BackupAfter18001UnitsNotBefore)
{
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

TEST(EditorTimers, BackupIntoAMissingDirectoryTurnsTheBackupOff)
{
    run r;
    r.go(idle(3001) + "shot m.png\nkey x\nmove 250 160\nshot e.png\n" + idle(3001) + "shot n.png\n" + kQuit,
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
