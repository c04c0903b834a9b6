// Mouse commands of the editor, driven through the real program.
#include "support/edrun.h"

using namespace edtest;

namespace {

TEST(EditorMouse, StrokesInTheLeftAndRightColours) {
    run r;
    r.go(std::string("click ") + palpt(37) + " left\n" + "click " + palpt(200) + " right\n" +
         // A left stroke over three cells, a right one over two.
         "move " + cellpt(3, 5) + "\ndown left\nmove " + cellpt(4, 5) + "\nmove " + cellpt(5, 5) + "\nup\n" + "move " +
         cellpt(2, 9) + "\ndown right\nmove " + cellpt(2, 10) + "\nup\n" +
         "move 250 160\nwait 10\nshot s.png\nkey f5\n" + kQuit);
    quitok(r);
    chrfile c = r.saved();
    for (int x = 3; x <= 5; x++) EXPECT_EQ(c.at(0, x, 5), 37) << x;
    EXPECT_EQ(c.at(0, 2, 9), 200);
    EXPECT_EQ(c.at(0, 2, 10), 200);
    int changed = 0;
    for (uint8_t p : c.px) changed += p != 0;
    EXPECT_EQ(changed, 5);
    auto s = r.shot("s.png");
    EXPECT_EQ(cellcol(s, 4, 5), 37);
    EXPECT_EQ(cellcol(s, 2, 10), 200);
    EXPECT_EQ(cellcol(s, 6, 5), 0);
}

// A frame of colour 1 with a hole of colour 2, and an area of colour 1 that
// touches the filled one only at a corner.
TEST(EditorMouse, FillKeepsHolesAndDiagonalNeighbours) {
    run r;
    chrfile c = blank();
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) c.at(0, x, y) = 1;
    c.at(0, 4, 4) = 2;
    c.at(0, 10, 10) = 1;  // diagonal to (9, 9)
    c.at(1, 0, 0) = 1;    // another frame is left alone
    r.put("pat.chr", c);
    r.go(std::string("click ") + palpt(9) + " left\nkey d\nclick " + cellpt(2, 2) + " left\nkey f5\n" + kQuit,
         {"pat.chr"});
    quitok(r);
    chrfile o = r.saved("pat.chr");
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) EXPECT_EQ(o.at(0, x, y), (x == 4 && y == 4) ? 2 : 9) << x << "," << y;
    EXPECT_EQ(o.at(0, 10, 10), 1);
    EXPECT_EQ(o.at(0, 10, 9), 0);
    EXPECT_EQ(o.at(1, 0, 0), 1);
}

TEST(EditorMouse, LeftShiftPicksFromTheFrameWithoutDrawing) {
    run r;
    chrfile c = blank();
    c.at(0, 1, 1) = 77;
    c.at(0, 2, 1) = 88;
    r.put("pick.chr", c);
    r.go(std::string("hold lshift on\nclick ") + cellpt(1, 1) + " left\nclick " + cellpt(2, 1) +
             " right\nhold lshift off\n" + "click " + cellpt(5, 5) + " left\nclick " + cellpt(6, 6) +
             " right\nkey f5\n" + kQuit,
         {"pick.chr"});
    quitok(r);
    chrfile o = r.saved("pick.chr");
    EXPECT_EQ(o.at(0, 1, 1), 77);
    EXPECT_EQ(o.at(0, 2, 1), 88);
    EXPECT_EQ(o.at(0, 5, 5), 77);
    EXPECT_EQ(o.at(0, 6, 6), 88);
}

TEST(EditorMouse, PaletteWithBothButtonsSetsBothColours) {
    run r;
    r.go(std::string("click ") + palpt(123) + " both\nclick " + cellpt(0, 0) + " left\nclick " + cellpt(1, 0) +
         " right\nkey f5\n" + kQuit);
    quitok(r);
    chrfile o = r.saved();
    EXPECT_EQ(o.at(0, 0, 0), 123);
    EXPECT_EQ(o.at(0, 1, 0), 123);
}

// The zoom box (bottom right) changes the zoom: a paint at one screen point
// then lands on frame pixel (9 >> zoom, 9 >> zoom). The left colour goes up
// by one before each paint.
TEST(EditorMouse, ZoomBoxLeftRightBothAndLimits) {
    run r;
    const std::string zoombox = "click 314 194 ";
    const std::string paint = "key ]\nclick 115 9 left\n";
    r.go(zoombox + "left\n" + paint +                                               // 3: colour 1 at (1,1)
         zoombox + "left\n" + paint +                                               // stays 3: colour 2 at (1,1)
         zoombox + "right\n" + paint +                                              // 2: colour 3 at (2,2)
         zoombox + "right\n" + zoombox + "right\n" + zoombox + "right\n" + paint +  // 0: colour 4 at (9,9)
         zoombox + "both\n" + paint +                                               // 1: colour 5 at (4,4)
         "key f5\n" + kQuit);
    quitok(r);
    chrfile o = r.saved();
    EXPECT_EQ(o.at(0, 1, 1), 2);
    EXPECT_EQ(o.at(0, 2, 2), 3);
    EXPECT_EQ(o.at(0, 9, 9), 4);
    EXPECT_EQ(o.at(0, 4, 4), 5);
    int changed = 0;
    for (uint8_t p : o.px) changed += p != 0;
    EXPECT_EQ(changed, 4);
}

// 99 x 10 at zoom 1: the view starts at 189, the thumb track is 100 pixels,
// 60 columns are visible, scrxmax is 39. A paint at (190, 1) lands on
// column scroffx of row 0.
TEST(EditorMouse, ThumbDragToTheRightEndAndClickWithoutMove) {
    const std::string setup = "key x\nkey right\nkey right\nkey right\nkey right\nkey right\n";
    {
        run r;
        r.put("wide.chr", blank(99, 10, 2));
        // The thumb stands at 203 for scroffx 5; a click on it without a
        // move gives (203 - 198) * 99 / 100 = 4.
        r.go(setup + "click 230 194 left\nkey ]\nclick 190 1 left\nkey f5\n" + kQuit, {"wide.chr"});
        quitok(r);
        chrfile o = r.saved("wide.chr");
        EXPECT_EQ(o.at(0, 4, 0), 1);
        EXPECT_EQ(o.at(0, 5, 0), 0);
    }
    {
        run r;
        r.put("wide.chr", blank(99, 10, 2));
        // Dragged to the end: exactly 39, where the division gives 38.
        r.go(setup + "move 230 194\ndown left\nmove 280 194\nmove 319 194\nup\nkey ]\nclick 190 1 left\nkey f5\n" +
                 kQuit,
             {"wide.chr"});
        quitok(r);
        chrfile o = r.saved("wide.chr");
        EXPECT_EQ(o.at(0, 39, 0), 1);
        EXPECT_EQ(o.at(0, 38, 0), 0);
    }
    {
        run r;
        r.put("wide.chr", blank(99, 10, 2));
        // Dragged far left: 0. A click on the thumb's border column does
        // not start a drag (the offset stays 5).
        r.go(setup + "move 230 194\ndown left\nmove 100 194\nup\nkey ]\nclick 190 1 left\n" +
                 "key right\nkey right\nkey right\nkey right\nkey right\nclick 203 194 left\nkey ]\nclick 190 1 "
                 "left\nkey f5\n" +
                 kQuit,
             {"wide.chr"});
        quitok(r);
        chrfile o = r.saved("wide.chr");
        EXPECT_EQ(o.at(0, 0, 0), 1);
        EXPECT_EQ(o.at(0, 5, 0), 2);
    }
}

// 10 x 99 at zoom 1: the vertical thumb is 158 rows long and moves only
// between rows 11 and 19; at its lowest place the offset is exactly
// scrymax = 5, where the division gives 4. A paint at (101, 1) lands on
// row scroffy of column 0.
TEST(EditorMouse, VerticalThumbDragToTheBottomEnd) {
    run r;
    r.put("tall.chr", blank(10, 99, 2));
    r.go(std::string(
             "key x\nmove 314 50\ndown left\nmove 314 120\nmove 314 199\nup\nkey ]\nclick 101 1 left\nkey f5\n") +
             kQuit,
         {"tall.chr"});
    quitok(r);
    chrfile o = r.saved("tall.chr");
    EXPECT_EQ(o.at(0, 0, 5), 1);
    EXPECT_EQ(o.at(0, 0, 4), 0);
}

// A click on the preview chooses the script it plays: left goes back (3
// after 0), right goes on.
TEST(EditorMouse, PreviewScriptChoice) {
    run r;
    chrfile f3 = blank(16, 32, 3);
    for (int f = 0; f < 3; f++)
        for (int i = 0; i < 512; i++) f3.px[size_t(f * 512 + i)] = uint8_t(40 + f);
    f3.scripts[0] = "F0";
    f3.scripts[1] = "F1";
    f3.scripts[3] = "F2";
    r.put("pv.chr", f3);
    r.go(std::string("wait 10\nshot a.png\nclick 95 16 left\nmove 250 160\nwait 10\nshot b.png\n") +
             "click 95 16 right\nclick 95 16 right\nmove 250 160\nwait 10\nshot c.png\n" + kQuit,
         {"pv.chr"});
    quitok(r);
    auto a = r.shot("a.png"), b = r.shot("b.png"), c = r.shot("c.png");
    EXPECT_EQ(a.at(95, 16), 40);
    EXPECT_EQ(b.at(95, 16), 42);
    EXPECT_EQ(c.at(95, 16), 41);
    // The label over the "Scripts" button: "Scr: 3", then "Scr: 1".
    auto differ = [](const k2test::IndexedPng& p, const k2test::IndexedPng& q) {
        int n = 0;
        for (int y = 100; y < 109; y++)
            for (int x = 13; x < 71; x++) n += p.at(x, y) != q.at(x, y);
        return n;
    };
    EXPECT_GT(differ(a, b), 0);
    EXPECT_GT(differ(b, c), 0);
}

// Choosing a script without a frame turns the preview off and blanks it;
// in the 640 x 480 mode the label is shown too.
TEST(EditorMouse, PreviewChoiceOfAScriptWithoutFrameBlanksIt) {
    for (const char* mode : {"-v13h", "-vvesa"}) {
        SCOPED_TRACE(mode);
        run r;
        chrfile c = blank(16, 32, 2);
        for (int i = 0; i < 512; i++) c.px[size_t(i)] = 40;
        c.scripts[0] = "F0";
        c.scripts[1] = "W10";
        r.put("pv.chr", c);
        r.go(std::string("wait 10\nshot a.png\nclick 95 16 right\nmove 250 160\nwait 10\nshot b.png\n") + kQuit,
             {mode, "pv.chr"});
        quitok(r);
        auto a = r.shot("a.png"), b = r.shot("b.png");
        EXPECT_EQ(a.at(95, 16), 40);
        EXPECT_EQ(b.at(95, 16), 12);  // the DISB blank
        int changed = 0;
        for (int y = 100; y < 109; y++)
            for (int x = 13; x < 71; x++) changed += a.at(x, y) != b.at(x, y);
        EXPECT_GT(changed, 0);  // "Scr: 1" over "Scripts"
    }
}

// "Undo" swaps the undo frame and the current one: twice brings the change back.
TEST(EditorMouse, UndoTwice) {
    run r;
    r.go(std::string("click ") + palpt(5) + " left\nclick " + cellpt(3, 3) +
         " left\nmove 250 160\nwait 10\nshot a.png\n" +
         "click 60 54 left\nmove 250 160\nwait 10\nshot b.png\nclick 60 54 left\nmove 250 160\nwait 10\nshot "
         "c.png\nkey f5\n" +
         kQuit);
    quitok(r);
    EXPECT_EQ(cellcol(r.shot("a.png"), 3, 3), 5);
    EXPECT_EQ(cellcol(r.shot("b.png"), 3, 3), 0);
    EXPECT_EQ(cellcol(r.shot("c.png"), 3, 3), 5);
    EXPECT_EQ(r.saved().at(0, 3, 3), 5);
}

// Stepping past either end keeps the frame but refreshes the undo frame, so
// a following Undo changes nothing.
TEST(EditorMouse, FrameSteppingAtBothEndsRefreshesUndo) {
    run r;
    chrfile c = blank(16, 32, 3);
    r.put("three.chr", c);
    r.go(std::string("click ") + palpt(6) + " left\n" + "click " + cellpt(1, 1) +
             " left\nclick 5 104 left\nclick 60 54 left\n" +                 // "<" on frame 0, Undo
             "click 77 104 left\nclick 77 104 left\nclick 77 104 left\n" +   // ">" to frame 2, and once more
             "click " + cellpt(2, 2) + " left\nkey +\nclick 60 54 left\n" +  // "+" on the last, Undo
             "click " + cellpt(3, 3) + " left\nclick 60 54 left\n" +         // a plain Undo does undo
             "key -\nkey -\nclick " + cellpt(4, 4) + " left\nkey -\nclick 60 54 left\n" +  // "-" on frame 0, Undo
             "key f5\n" + kQuit,
         {"three.chr"});
    quitok(r);
    chrfile o = r.saved("three.chr");
    EXPECT_EQ(o.at(0, 1, 1), 6);
    EXPECT_EQ(o.at(2, 2, 2), 6);
    EXPECT_EQ(o.at(2, 3, 3), 0);
    EXPECT_EQ(o.at(0, 4, 4), 6);
    EXPECT_EQ(o.at(1, 1, 1), 0);
}

TEST(EditorMouse, DrawFillButtonTogglesTheMode) {
    run r;
    r.go(std::string("click ") + palpt(3) + " left\nclick 60 18 left\nclick " + cellpt(0, 0) +
         " left\nclick 60 18 left\nclick " + palpt(4) + " left\nclick " + cellpt(1, 1) + " left\nkey f5\n" + kQuit);
    quitok(r);
    chrfile o = r.saved();
    EXPECT_EQ(o.at(0, 15, 31), 3);  // filled
    EXPECT_EQ(o.at(0, 1, 1), 4);    // then drawn
    EXPECT_EQ(o.at(0, 2, 2), 3);
}

TEST(EditorMouse, QuickSaveButtonAndClose) {
    run r;
    r.go(std::string("click ") + palpt(3) + " left\nclick " + cellpt(0, 0) + " left\nclick 40 30 left\n" +
         "click 20 6 left\nmove 250 160\nkey n\nclick 20 6 left\nkey y\n");
    quitok(r);
    EXPECT_EQ(r.saved().at(0, 0, 0), 3);
}

}  // namespace
