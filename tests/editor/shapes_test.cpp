// SHAPES = ON: key e steps the draw tool through Line, Rect, Box and Oval;
// a press fixes one corner, the shape follows the pointer over the view
// and the release draws it in that button's colour.
#include "support/edrun.h"

using namespace edtest;

namespace {

// The screen point in the cell of frame pixel (px, py) of a 16 x 32
// character at zoom z on the 320 x 200 screen.
std::string at(int z, int px, int py) {
    const int cell = 1 << z;
    return std::to_string(106 + px * cell + cell / 2) + " " + std::to_string(py * cell + cell / 2);
}

std::string drag(int z, int x0, int y0, int x1, int y1, const char* button) {
    return "move " + at(z, x0, y0) + "\ndown " + button + "\nmove " + at(z, x1, y1) + "\nup\n";
}

// Rows 0 to 7, columns 0 to 9 of frame f: '#' for colour c, '.' for 0,
// '?' for anything else.
std::string art(const chrfile& o, int f, uint8_t c) {
    std::string s;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 10; x++) s += o.at(f, x, y) == c ? '#' : o.at(f, x, y) == 0 ? '.' : '?';
        s += '\n';
    }
    return s;
}

// Corners (1,1) and (8,5); the line runs from the first to the second.
const char* const kShapes[] = {
    // Line
    "..........\n"
    ".#........\n"
    "..##......\n"
    "....##....\n"
    "......##..\n"
    "........#.\n"
    "..........\n"
    "..........\n",
    // Rect
    "..........\n"
    ".########.\n"
    ".#......#.\n"
    ".#......#.\n"
    ".#......#.\n"
    ".########.\n"
    "..........\n"
    "..........\n",
    // Box
    "..........\n"
    ".########.\n"
    ".########.\n"
    ".########.\n"
    ".########.\n"
    ".########.\n"
    "..........\n"
    "..........\n",
    // Oval
    "..........\n"
    "...####...\n"
    "..#....#..\n"
    ".#......#.\n"
    "..#....#..\n"
    "...####...\n"
    "..........\n"
    "..........\n",
};

// Every tool on a frame of its own, at zoom 0 and 3 (and in the 640 x 480
// mode), the buttons taking turns (left colour 40, right 44); corners given
// in both orders.
TEST(Shapes, EveryToolAtZoom0And3BothButtons) {
    struct tcase {
        int zoom;
        const char* zoomkeys;
        const char* first;  // the button of the line and the box; the other draws rect and oval
        std::vector<std::string> mode;
    } const cases[] = {
        {0, "key z\nkey z\n", "left", {}},
        {3, "key x\n", "right", {}},
        {3, "", "left", {"-vvesa"}},  // 640 x 480 chooses zoom 3
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(std::to_string(t.zoom) + (t.mode.empty() ? "" : " " + t.mode[0]));
        const std::string first = t.first, second = first == "left" ? "right" : "left";
        run r;
        r.config("SHAPES = on\n");
        r.put("s.chr", blank(16, 32, 4));
        // The palette's squares, from the bottom of the screen.
        const int top = (t.mode.empty() ? 200 : 480) - 64;
        auto pal = [top](int c) {
            return std::to_string(4 * (c % 16) + 1) + " " + std::to_string(top + 4 * (c / 16) + 1);
        };
        std::vector<std::string> args = t.mode;
        args.push_back("s.chr");
        r.go("click " + pal(40) + " left\nclick " + pal(44) + " right\n" + t.zoomkeys +  //
                 "key e\n" + drag(t.zoom, 1, 1, 8, 5, first.c_str()) +                   // line
                 "key +\nkey e\n" + drag(t.zoom, 8, 5, 1, 1, second.c_str()) +           // rect
                 "key +\nkey e\n" + drag(t.zoom, 1, 5, 8, 1, first.c_str()) +            // box
                 "key +\nkey e\n" + drag(t.zoom, 8, 1, 1, 5, second.c_str()) +           // oval
                 "key f5\n" + kQuit,
             args);
        ASSERT_EQ(r.res.status, 0) << r.res.err;
        chrfile o = r.saved("s.chr");
        for (int f = 0; f < 4; f++) {
            const uint8_t c = (f == 0 || f == 2) == (first == "left") ? 40 : 44;
            EXPECT_EQ(art(o, f, c), kShapes[f]) << "frame " << f;
        }
    }
}

// Degenerate shapes: one pixel, a single row, a single column.
TEST(Shapes, OnePixelRowAndColumn) {
    run r;
    r.config("SHAPES = on\n");
    r.put("s.chr", blank(16, 32, 3));
    r.go("click " + palpt(40) + " left\nkey e\nkey e\nkey e\nkey e\n" +  // Oval
             drag(2, 2, 2, 2, 2, "left") + "key +\n" + drag(2, 1, 3, 6, 3, "left") + "key +\n" +
             drag(2, 4, 1, 4, 5, "left") + "key f5\n" + kQuit,
         {"s.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    chrfile o = r.saved("s.chr");
    auto count = [&](int f) {
        int n = 0;
        for (int i = 0; i < 16 * 32; i++) n += o.px[size_t(f * 16 * 32 + i)] == 40;
        return n;
    };
    EXPECT_EQ(count(0), 1);
    EXPECT_EQ(o.at(0, 2, 2), 40);
    EXPECT_EQ(count(1), 6);
    for (int x = 1; x <= 6; x++) EXPECT_EQ(o.at(1, x, 3), 40) << x;
    EXPECT_EQ(count(2), 5);
    for (int y = 1; y <= 5; y++) EXPECT_EQ(o.at(2, 4, y), 40) << y;
}

// While the button is held the shape is shown over the view only: the
// frame takes the shape as it stands at the release, nothing of where the
// pointer went before. A press outside the view draws nothing; left Shift
// still picks.
TEST(Shapes, LiveOverTheViewDrawnOnRelease) {
    run r;
    r.config("SHAPES = on\n");
    chrfile c = blank(16, 32, 1);
    c.at(0, 12, 20) = 9;
    r.put("s.chr", c);
    r.go("click " + palpt(40) + " left\nkey e\nkey e\n" +                      // Rect
             "move " + cellpt(1, 1) + "\ndown left\nmove " + cellpt(10, 10) +  //
             "\nwait 5\nshot live.png\nmove " + cellpt(4, 6) + "\nup\n" +      //
             "click 250 100 left\n" +                                          // outside the view
             "hold lshift on\nclick " + cellpt(12, 20) + " right\nhold lshift off\n" +
             "move 250 160\nwait 5\nshot done.png\nkey f5\n" + kQuit,
         {"s.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    auto live = r.shot("live.png");
    EXPECT_EQ(cellcol(live, 1, 1), 40);
    EXPECT_EQ(cellcol(live, 10, 1), 40);
    EXPECT_EQ(cellcol(live, 1, 10), 40);
    EXPECT_EQ(cellcol(live, 10, 5), 40);  // (10,10) is under the pointer
    EXPECT_EQ(cellcol(live, 5, 10), 40);
    EXPECT_EQ(cellcol(live, 5, 5), 0);
    chrfile o = r.saved("s.chr");
    int drawn = 0;
    for (uint8_t p : o.px) drawn += p == 40;
    EXPECT_EQ(drawn, 2 * 4 + 2 * 4) << "only the 4 x 6 outline";
    EXPECT_EQ(o.at(0, 4, 6), 40);
    EXPECT_EQ(o.at(0, 10, 10), 0);
    EXPECT_EQ(o.at(0, 12, 20), 9) << "the Shift pick drew nothing";
    auto done = r.shot("done.png");
    EXPECT_EQ(done.at(60, 130), 9) << "the right swatch shows the picked colour";
}

// The label: Draw, Line, Rect, Box, Oval and Draw again; Fill mode shows
// Fill whatever the tool.
TEST(Shapes, KeyEStepsTheToolLabel) {
    run r;
    r.config("SHAPES = on\n");
    std::string s = "move 250 160\n";
    for (int i = 0; i <= 5; i++) s += "wait 2\nshot t" + std::to_string(i) + ".png\nkey e\n";
    s += "key d\nwait 2\nshot fill.png\nkey e\nwait 2\nshot fill2.png\nkey d\n";
    r.go(s + kQuit);
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    // The Draw/Fill button, (42,13)-(82,23).
    auto label = [&](const std::string& name) { return region(r.shot(name), 42, 13, 82, 23); };
    std::vector<uint8_t> l[6];
    for (int i = 0; i <= 5; i++) l[i] = label("t" + std::to_string(i) + ".png");
    EXPECT_EQ(l[5], l[0]) << "five steps come back to Draw";
    for (int i = 0; i < 5; i++)
        for (int j = i + 1; j < 5; j++) EXPECT_NE(l[i], l[j]) << i << " " << j;
    EXPECT_EQ(label("fill.png"), label("fill2.png"));
    EXPECT_NE(label("fill.png"), l[4]);
}

// With UNDO a shape is one change; without it the Undo button takes it
// back and brings it again as it does a stroke.
TEST(Shapes, OneChangeForUndo) {
    struct tcase {
        const char* cfg;
        std::string undo, redo;
    } const cases[] = {
        {"SHAPES = on\nUNDO = 5\n", kUndoKeys, kRedoKeys},
        {"SHAPES = on\n", "click 60 54\n", "click 60 54\n"},
    };
    for (const tcase& t : cases) {
        for (bool again : {false, true}) {
            SCOPED_TRACE(std::string(t.cfg) + (again ? " redo" : " undo"));
            run r;
            r.config(t.cfg);
            r.put("s.chr", blank(16, 32, 1));
            r.go("click " + palpt(40) + " left\nkey e\nkey e\nkey e\n" + drag(2, 0, 0, 3, 3, "left") +  // Box
                     t.undo + (again ? t.redo : "") + "key f5\n" + kQuit,
                 {"s.chr"});
            ASSERT_EQ(r.res.status, 0) << r.res.err;
            chrfile o = r.saved("s.chr");
            int drawn = 0;
            for (uint8_t p : o.px) drawn += p == 40;
            EXPECT_EQ(drawn, again ? 16 : 0);
        }
    }
}

// Without the key e does nothing: the label stays and a press draws one
// pixel as ever.
TEST(Shapes, OffWithoutTheKey) {
    run r;
    r.go("click " + palpt(40) + " left\nmove 250 160\nwait 2\nshot a.png\nkey e\nkey E\nwait 2\nshot b.png\n" +
         drag(2, 1, 1, 5, 5, "left") + "key f5\n" + kQuit);
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(r.shot("a.png").index, r.shot("b.png").index);
    chrfile o = r.saved();
    int drawn = 0;
    for (uint8_t p : o.px) drawn += p != 0;
    EXPECT_EQ(drawn, 2);
}

}  // namespace
