// HOTSPOT = ON: the view outlines the hotspot, dotted in the highlight
// colour, and key w sets it to two corners picked on the view.
#include "support/edrun.h"

using namespace edtest;

namespace {

constexpr uint8_t kHigh = 239;  // the highlight colour of the default palette

chrfile withhotspot(int hx, int hy, int hw, int hh, int frames = 1) {
    chrfile c = blank(16, 32, frames);
    c.hx = hx, c.hy = hy, c.hw = hw, c.hh = hh;
    return c;
}

// The outline in a shot: on the screen lines of the rectangle's outer cell
// edges every pixel whose x + y is even, clipped to the view; no other
// pixel of the view in the highlight colour.
void outline(const k2test::IndexedPng& p, int zoom, int offy, int viewbottom, const chrfile& c) {
    const int cell = 1 << zoom, left = 106, right = left + 16 * cell;  // the frame's columns
    const int l = left + c.hx * cell, r = left + (c.hx + c.hw) * cell - 1;
    const int t = (c.hy - offy) * cell, b = (c.hy + c.hh - offy) * cell - 1;
    int wrong = 0, drawn = 0;
    for (int y = 0; y < viewbottom; y++)
        for (int x = left; x < right; x++) {
            const bool inside = x >= l && x <= r && y >= t && y <= b;
            const bool edge = inside && (x == l || x == r || y == t || y == b);
            const bool want = edge && (x + y) % 2 == 0;
            drawn += p.at(x, y) == kHigh;
            if ((p.at(x, y) == kHigh) != want) wrong++;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 0);
    for (int y = viewbottom; y < viewbottom + 5 && y < p.height; y++)
        for (int x = left; x < right; x++) ASSERT_NE(p.at(x, y), kHigh) << x << "," << y << ": below the view";
}

// The outline at every zoom and in every video mode, scrolled and clipped.
TEST(Hotspot, OutlineInEveryZoomAndMode) {
    std::string downs;
    for (int i = 0; i < 9; i++) downs += "key down\n";
    struct tcase {
        const char* what;
        std::vector<std::string> args;
        std::string keys;
        int zoom, offy, viewbottom;
        chrfile c;
    } const cases[] = {
        {"zoom 0", {}, "key z\nkey z\n", 0, 0, 32, withhotspot(2, 3, 5, 4)},
        {"zoom 1", {}, "key z\n", 1, 0, 64, withhotspot(2, 3, 5, 4)},
        {"zoom 2", {}, "", 2, 0, 128, withhotspot(2, 3, 5, 4)},
        {"zoom 3, scrolling", {}, "key x\n", 3, 0, 184, withhotspot(2, 3, 5, 4)},
        {"clipped below", {}, "key x\n", 3, 0, 184, withhotspot(1, 20, 20, 10)},
        {"clipped right, scrolled", {}, "key x\n" + downs, 3, 9, 184, withhotspot(1, 20, 20, 10)},
        {"320 x 240", {"-vmodex"}, "", 2, 0, 128, withhotspot(0, 16, 16, 16)},
        {"640 x 480", {"-vvesa"}, "", 3, 0, 256, withhotspot(2, 3, 5, 4)},
        {"one pixel", {}, "", 2, 0, 128, withhotspot(15, 31, 1, 1)},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        run r;
        r.config("HOTSPOT = on\n");
        r.put("h.chr", t.c);
        std::vector<std::string> args = t.args;
        args.push_back("h.chr");
        r.go(t.keys + shotaway("o.png") + kQuit, args);
        ASSERT_EQ(r.res.status, 0) << r.res.err;
        outline(r.shot("o.png"), t.zoom, t.offy, t.viewbottom, t.c);
    }
}

// The outline is the screen's alone: pixels drawn on it leave it standing,
// a copy, a paste and a fill of the frame never take it, and the file
// never holds it (the fill fills frame 1 whole). A hotspot of no width
// shows nothing.
TEST(Hotspot, NeverInTheFrame) {
    run r;
    r.config("HOTSPOT = on\nGRID = on\n");
    r.put("h.chr", withhotspot(2, 3, 5, 4, 2));
    r.go("click " + palpt(40) + " left\nclick " + cellpt(2, 3) + " left\nclick " + cellpt(6, 6) + " left\n" +
             shotaway("drawn.png") + "key f\nkey +\nkey p\nkey d\nclick " + cellpt(10, 10) + " left\nkey d\nkey f5\n" +
             kQuit,
         {"h.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    auto p = r.shot("drawn.png");
    // Cell (2,3) at (114,12): its top row and left column (the grid's) hold
    // the dots; the rest is the pixel's colour.
    EXPECT_EQ(p.at(114, 12), kHigh);
    EXPECT_EQ(p.at(114, 14), kHigh);
    EXPECT_EQ(p.at(116, 12), kHigh);
    EXPECT_EQ(p.at(115, 13), 40);
    EXPECT_EQ(p.at(117, 15), 40);
    // Cell (6,6) at (130,24): its right column and bottom row.
    EXPECT_EQ(p.at(133, 25), kHigh);
    EXPECT_EQ(p.at(131, 27), kHigh);
    EXPECT_EQ(p.at(132, 26), 40);
    chrfile o = r.saved("h.chr");
    for (int f = 0; f < 2; f++)
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 16; x++) {
                const bool drawn = (x == 2 && y == 3) || (x == 6 && y == 6);
                ASSERT_EQ(o.at(f, x, y), f == 1 || drawn ? 40 : 0) << f << ": " << x << "," << y;
            }

    run z;
    z.config("HOTSPOT = on\n");
    z.put("h.chr", withhotspot(2, 3, 0, 4));
    z.go(shotaway("z.png") + kQuit, {"h.chr"});
    ASSERT_EQ(z.res.status, 0) << z.res.err;
    auto s = z.shot("z.png");
    for (int y = 0; y < 128; y++)
        for (int x = 106; x < 170; x++) ASSERT_NE(s.at(x, y), kHigh) << x << "," << y;
}

// w, then two corners in any order: the hotspot is their rectangle, and
// Stats shows it. Keys meanwhile pick nothing and run nothing (a over the
// view inserts no frame); the zoom box still zooms.
TEST(Hotspot, KeyWSetsItFromTwoCorners) {
    run r;
    r.config("HOTSPOT = on\n");
    r.put("h.chr", withhotspot(0, 16, 16, 16, 2));
    r.go("key w\nmove " + cellpt(9, 8) + "\nkey a\nkey x\nclick " + cellpt(9, 8) + " left\nclick 314 194 left\n" +
             "click " + std::to_string(106 + 4 * 8 + 4) + " " + std::to_string(2 * 8 + 4) +
             " right\n" +  // (4,2) at zoom 3
             "click 20 54\n" + "move 250 160\nwait 5\nshot stats.png\nkey enter\nkey f5\n" + kQuit,
         {"h.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    chrfile o = r.saved("h.chr");
    EXPECT_EQ(o.frames, 2);
    EXPECT_EQ(o.hx, 4);
    EXPECT_EQ(o.hy, 2);
    EXPECT_EQ(o.hw, 6);
    EXPECT_EQ(o.hh, 7);
    // Stats shows what it shows for a file with that hotspot.
    run ref;
    ref.config("HOTSPOT = on\n");
    ref.put("h.chr", withhotspot(4, 2, 6, 7, 2));
    ref.go("key x\nclick 20 54\nmove 250 160\nwait 5\nshot stats.png\nkey enter\n" + std::string(kQuit), {"h.chr"});
    ASSERT_EQ(ref.res.status, 0) << ref.res.err;
    EXPECT_EQ(r.shot("stats.png").index, ref.shot("stats.png").index);
}

// Esc, or a click away from the view, cancels; the click does nothing else
// (Stats does not open, the pixel is not drawn). The screen is the editor's
// again.
TEST(Hotspot, EscOrAClickAwayCancels) {
    struct tcase {
        const char* what;
        std::string cancel;
    } const cases[] = {
        {"esc at once", "key esc\n"},
        {"esc after a corner", "click " + cellpt(3, 3) + " left\nkey esc\n"},
        {"a click on Stats", "click " + cellpt(3, 3) + " left\nclick 20 54 left\n"},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        run r;
        r.config("HOTSPOT = on\n");
        r.put("h.chr", withhotspot(0, 16, 16, 16));
        r.go(shotaway("before.png") + "key w\n" + t.cancel + shotaway("after.png") + "key f5\n" + kQuit, {"h.chr"});
        ASSERT_EQ(r.res.status, 0) << r.res.err;
        EXPECT_EQ(r.shot("before.png").index, r.shot("after.png").index);
        chrfile o = r.saved("h.chr");
        EXPECT_EQ(o.hx, 0);
        EXPECT_EQ(o.hy, 16);
        EXPECT_EQ(o.hw, 16);
        EXPECT_EQ(o.hh, 16);
        EXPECT_EQ(o.at(0, 3, 3), 0);
    }
}

// With UNDO a new hotspot is one change, taken back and brought again.
TEST(Hotspot, UndoAndRedo) {
    const std::string set = "key w\nclick " + cellpt(1, 2) + " left\nclick " + cellpt(3, 5) + " left\n";
    struct tcase {
        std::string keys;
        int hx, hy, hw, hh;
    } const cases[] = {
        {set + kUndoKeys, 0, 16, 16, 16},
        {set + kUndoKeys + kRedoKeys, 1, 2, 3, 4},
    };
    for (const tcase& t : cases) {
        run r;
        r.config("HOTSPOT = on\nUNDO = 5\n");
        r.put("h.chr", withhotspot(0, 16, 16, 16));
        r.go(t.keys + "key f5\n" + kQuit, {"h.chr"});
        ASSERT_EQ(r.res.status, 0) << r.res.err;
        chrfile o = r.saved("h.chr");
        EXPECT_EQ(o.hx, t.hx);
        EXPECT_EQ(o.hy, t.hy);
        EXPECT_EQ(o.hw, t.hw);
        EXPECT_EQ(o.hh, t.hh);
    }
}

// Without the key there is no outline and w does nothing: the clicks after
// it draw as ever.
TEST(Hotspot, OffWithoutTheKey) {
    run r;
    r.put("h.chr", withhotspot(2, 3, 5, 4));
    r.go("click " + palpt(40) + " left\n" + shotaway("a.png") + "key w\nkey W\n" + shotaway("b.png") + "click " +
             cellpt(1, 2) + " left\nkey f5\n" + kQuit,
         {"h.chr"});
    ASSERT_EQ(r.res.status, 0) << r.res.err;
    auto a = r.shot("a.png");
    EXPECT_EQ(a.index, r.shot("b.png").index);
    for (int y = 0; y < 128; y++)
        for (int x = 106; x < 170; x++) ASSERT_NE(a.at(x, y), kHigh) << x << "," << y;
    chrfile o = r.saved("h.chr");
    EXPECT_EQ(o.at(0, 1, 2), 40);
    EXPECT_EQ(o.hx, 2);
}

}  // namespace
