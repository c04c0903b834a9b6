// The extras that k2chr.cfg turns on (UNDO = n, ONION = ON, LINES = ON),
// driven through the real program, and the same scripts without them.
#include "support/edrun.h"

using namespace edtest;

namespace {

// Frame f filled with colour f + 1.
chrfile numbered(int frames, int w = 16, int h = 32) {
    chrfile c = blank(w, h, frames);
    for (int f = 0; f < frames; f++)
        for (int i = 0; i < w * h; i++) c.px[size_t(f * w * h + i)] = uint8_t(f + 1);
    return c;
}

const std::string kUndoButton = "click 60 54\n";

std::string stroke(int x0, int y0, int x1, int y1, const char* button = "left") {
    return "move " + cellpt(x0, y0) + "\ndown " + button + "\nmove " + cellpt(x1, y1) + "\nup\n";
}

// Strokes on two frames taken back from a third, across frames, then
// brought again; a new change drops what could have come again.
TEST(Extras, UndoAcrossFramesAndRedo) {
    run r;
    r.config("UNDO = 50\n");
    r.put("u.chr", numbered(3));
    r.go("click " + palpt(40) + " left\n" + stroke(1, 1, 2, 1) +  // frame 0: (1,1), (2,1)
             "key +\nclick " + cellpt(3, 3) + " left\n" +         // frame 1: (3,3)
             "key +\n" + kUndoKeys + shotaway("u1.png", 10) +     // frame 1 shown, (3,3) back
             kUndoButton + shotaway("u0.png", 10) +               // frame 0, the stroke gone
             kUndoKeys + shotaway("none.png", 10) +               // nothing more: no change
             kRedoKeys + shotaway("r0.png", 10) +                 // the stroke again
             "key f5\n" + kQuit,
         {"u.chr"});
    quitok(r);
    auto u1 = r.shot("u1.png"), u0 = r.shot("u0.png"), r0 = r.shot("r0.png");
    EXPECT_EQ(cellcol(u1, 0, 0), 2) << "frame 1 is shown";
    EXPECT_EQ(cellcol(u1, 3, 3), 2);
    EXPECT_EQ(cellcol(u0, 0, 0), 1) << "frame 0 is shown";
    EXPECT_EQ(cellcol(u0, 1, 1), 1);
    EXPECT_EQ(cellcol(u0, 2, 1), 1);
    EXPECT_EQ(r.shot("none.png").index, u0.index);
    EXPECT_EQ(cellcol(r0, 1, 1), 40);
    EXPECT_EQ(cellcol(r0, 2, 1), 40);
    chrfile o = r.saved("u.chr");
    EXPECT_EQ(o.at(0, 1, 1), 40);
    EXPECT_EQ(o.at(0, 2, 1), 40);
    EXPECT_EQ(o.at(1, 3, 3), 2);

    // Undo, a new change, then redo: nothing comes again.
    run n;
    n.config("UNDO = 2\n");
    n.put("u.chr", numbered(3));
    n.go("click " + palpt(40) + " left\nclick " + cellpt(1, 1) + " left\nclick " + cellpt(2, 2) + " left\n" +
             kUndoKeys + "click " + cellpt(5, 5) + " left\n" + kRedoKeys + "key f5\n" + kQuit,
         {"u.chr"});
    quitok(n);
    chrfile p = n.saved("u.chr");
    EXPECT_EQ(p.at(0, 1, 1), 40);
    EXPECT_EQ(p.at(0, 2, 2), 1);
    EXPECT_EQ(p.at(0, 5, 5), 40);
}

// Frame insertion and its scripts are one change; fills, mirrors and
// pastes are one change each.
TEST(Extras, UndoTakesBackEveryKindOfChange) {
    run r;
    r.config("UNDO = 10\n");
    chrfile c = numbered(3);
    c.at(0, 0, 0) = 9;
    c.scripts[0] = "F0W5F1F2";
    r.put("u.chr", c);
    r.go("key a\n" + kUndoKeys +  // insertion and renumbering
             "key h\nkey d\nclick " + cellpt(4, 4) +
             " right\nkey d\n"          // mirror, fill
             "key f\nkey +\nkey p\n" +  // a pasted frame on frame 1
             kUndoKeys +
             kUndoKeys + kUndoKeys + "key f5\n" + kQuit,
         {"u.chr"});
    quitok(r);
    chrfile o = r.saved("u.chr");
    ASSERT_EQ(o.frames, 3);
    EXPECT_EQ(o.scripts[0], "F0W5F1F2");
    for (int f = 0; f < 3; f++) EXPECT_EQ(o.at(f, 5, 5), f + 1) << f;
    EXPECT_EQ(o.at(0, 0, 0), 9);
    EXPECT_EQ(o.at(0, 15, 0), 1);
}

// Loading a character or making a new one empties the history: Ctrl+Z and
// Undo then take back nothing of the old character's stroke.
TEST(Extras, LoadAndNewEmptyTheHistory) {
    std::string backspaces;
    for (int i = 0; i < 11; i++) backspaces += "key backspace\n";
    struct tcase {
        const char* what;
        std::string steps, saved;
        int frames;
    } const cases[] = {
        {"new", "click 10 18\nkey enter\n", "u.chr", 30},
        {"load", "key f4\nclick 80 67\n" + backspaces + "type B.CHR\nkey enter\nkey enter\n", "B.CHR", 3},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.what);
        run r;
        r.config("UNDO = 10\n");
        r.put("u.chr", numbered(2));
        chrfile b = numbered(3);
        for (uint8_t& p : b.px) p = uint8_t(p + 4);
        r.put("B.CHR", b);
        r.go("click " + palpt(40) + " left\nclick " + cellpt(1, 1) + " left\n" + t.steps + kUndoKeys + kUndoButton +
                 "key f5\n" + kQuit,
             {"u.chr"});
        quitok(r);
        chrfile o = r.saved(t.saved);
        ASSERT_EQ(o.frames, t.frames);
        const int blank = t.frames == 30 ? 0 : 5;  // the new character, or B's frame 0
        EXPECT_EQ(o.at(0, 0, 0), blank);
        EXPECT_EQ(o.at(0, 1, 1), blank) << "nothing of the old character's stroke";
    }
}

// At most 64 MB: a 500 x 500 character, a stroke, then whole-frame colour
// swaps of 250000 bytes each. With 300 swaps the history drops the oldest
// changes (the stroke among them), so no Undo takes the stroke back; with
// 20 it does.
TEST(Extras, UndoHoldsAtMost64MB) {
    for (int swaps : {20, 300}) {
        SCOPED_TRACE(swaps);
        run r;
        r.config("UNDO = 1000\n");
        r.put("big.chr", blank(500, 500, 2));
        // (6,5) of frame 0 in colour 7; then frame 1, where k swaps 0 and 255.
        std::string s = "click " + palpt(7) + " left\nclick 95 5 left\nclick " + palpt(0) + " left\nkey +\n";
        for (int i = 0; i < swaps; i++) s += "key k\n";
        for (int i = 0; i < swaps + 20; i++) s += kUndoKeys;
        r.go(s + "key f5\n" + kQuit, {"big.chr"});
        quitok(r);
        chrfile o = r.saved("big.chr");
        ASSERT_EQ(o.frames, 2);
        EXPECT_EQ(o.at(0, 6, 5), swaps < 100 ? 0 : 7);
        const uint8_t v = o.at(1, 0, 0);
        if (swaps < 100) {
            EXPECT_EQ(v, 0);
        }
        for (int i = 0; i < 500 * 500; i++) ASSERT_EQ(o.px[size_t(500 * 500 + i)], v) << i;
    }
}

// The onion skin in every zoom: frame 0 has 7 at (1,1), 8 at (2,1) and 9 at
// (3,1); frame 1 has its own 5 at (3,1). On frame 1 the previous frame shows
// as a centred dot (every other pixel at zoom 0) where frame 1 has colour 0.
TEST(Extras, OnionInEveryZoomAndKeyN) {
    run r;
    r.config("ONION = on\n");
    chrfile c = blank(16, 32, 2);
    c.at(0, 1, 1) = 7;
    c.at(0, 2, 1) = 8;
    c.at(0, 3, 1) = 9;
    c.at(1, 3, 1) = 5;
    r.put("o.chr", c);
    r.go("key +\n" + shotaway("z2.png", 10) + "key x\n" + shotaway("z3.png", 10) + "key z\nkey z\n" +
             shotaway("z1.png", 10) + "key z\n" + shotaway("z0.png", 10) + "key n\n" + shotaway("off0.png", 10) +
             "key x\nkey x\nkey x\n" + shotaway("off3.png", 10) + "key n\n" + "click " +
             std::to_string(106 + 3 * 8 + 4) + " 12 left\n" +  // erase frame 1's (3,1) with colour 0
             shotaway("erased3.png", 10) + "key -\n" + shotaway("frame0.png", 10) + "key f5\n" + kQuit,
         {"o.chr"});
    quitok(r);
    struct dot {
        int zoom, at;
    } const dots[] = {{1, 1}, {2, 1}, {3, 2}};
    for (const dot& d : dots) {
        SCOPED_TRACE(d.zoom);
        const int cell = 1 << d.zoom;
        auto s = r.shot("z" + std::to_string(d.zoom) + ".png");
        const int x = 106 + cell, y = cell;  // the cell of (1,1)
        EXPECT_EQ(s.at(x + d.at, y + d.at), 7);
        EXPECT_EQ(s.at(x, y), 0) << "the cell itself stays colour 0";
        EXPECT_EQ(s.at(x + cell - 1, y), 0);
        EXPECT_EQ(s.at(106 + 3 * cell, cell), 5) << "the frame's own pixel";
        EXPECT_EQ(s.at(106 + 3 * cell + d.at, cell + d.at), 5);
    }
    auto z0 = r.shot("z0.png");
    EXPECT_EQ(z0.at(107, 1), 7);  // (1,1): shown
    EXPECT_EQ(z0.at(108, 1), 0);  // (2,1): the other half of the pattern
    EXPECT_EQ(z0.at(109, 1), 5);
    auto off0 = r.shot("off0.png"), off3 = r.shot("off3.png");
    EXPECT_EQ(off0.at(107, 1), 0);
    EXPECT_EQ(off3.at(106 + 8 + 2, 8 + 2), 0);
    auto e = r.shot("erased3.png");
    EXPECT_EQ(e.at(106 + 24 + 2, 8 + 2), 9) << "erased: frame 0's pixel shows through";
    EXPECT_EQ(e.at(106 + 24, 8), 0);
    EXPECT_EQ(e.at(106 + 8 + 2, 8 + 2), 7) << "n turned it on again";
    auto f0 = r.shot("frame0.png");
    EXPECT_EQ(f0.at(106 + 8, 8), 7) << "frame 0's own pixel fills its cell";
    chrfile o = r.saved("o.chr");
    EXPECT_EQ(o.at(1, 1, 1), 0);
    EXPECT_EQ(o.at(1, 3, 1), 0);
}

// What the onion skin shows is not in the frame: a copy and paste of the
// frame, a fill over it and the colour pick see colour 0 there.
TEST(Extras, OnionIsNeverCopiedPastedFilledOrPicked) {
    run r;
    r.config("ONION = ON\n");
    chrfile c = blank(16, 32, 3);
    c.at(0, 1, 1) = 7;
    r.put("o.chr", c);
    r.go("click " + palpt(20) +
             " left\nkey +\nkey f\nkey +\nkey p\nkey -\n"  // frame 1 copied onto frame 2
             "click " +
             palpt(12) + " right\nkey d\nclick " + cellpt(8, 8) +
             " right\nkey d\n"  // fill frame 1
             "key +\nkey +\nhold lshift on\nclick " +
             cellpt(1, 1) +
             " left\nhold lshift off\n"  // pick on frame 2
             "click " +
             cellpt(5, 5) + " left\nkey f5\n" + kQuit,
         {"o.chr"});
    quitok(r);
    chrfile o = r.saved("o.chr");
    EXPECT_EQ(o.at(0, 1, 1), 7);
    EXPECT_EQ(o.at(1, 1, 1), 12) << "the fill went over the onion skin";
    EXPECT_EQ(o.at(2, 1, 1), 0) << "pasted without the onion skin";
    EXPECT_EQ(o.at(2, 5, 5), 0) << "the pick took colour 0, not the 12 shown";
}

// A fast stroke: three positions far apart. With LINES every pixel between
// them is drawn (the right button too); without, only the three.
TEST(Extras, LinesJoinAFastStroke) {
    for (bool lines : {false, true}) {
        SCOPED_TRACE(lines);
        run r;
        if (lines) r.config("lines = On\n");
        r.go("click " + palpt(33) + " left\nclick " + palpt(44) + " right\n" + "move " + cellpt(0, 0) +
             "\ndown left\nmove " + cellpt(10, 0) + "\nmove " + cellpt(10, 20) + "\nup\n" +
             stroke(0, 5, 5, 10, "right") + "key f5\n" + kQuit);
        quitok(r);
        chrfile o = r.saved();
        int drawn = 0;
        for (uint8_t p : o.px) drawn += p != 0;
        if (!lines) {
            EXPECT_EQ(drawn, 5);
            EXPECT_EQ(o.at(0, 10, 0), 33);
            EXPECT_EQ(o.at(0, 5, 0), 0);
            continue;
        }
        EXPECT_EQ(drawn, 11 + 20 + 6);
        for (int x = 0; x <= 10; x++) EXPECT_EQ(o.at(0, x, 0), 33) << x;
        for (int y = 0; y <= 20; y++) EXPECT_EQ(o.at(0, 10, y), 33) << y;
        for (int i = 0; i <= 5; i++) EXPECT_EQ(o.at(0, i, 5 + i), 44) << i;
    }
}

// Without the keys (or with them off) nothing changes: the keys they add do
// nothing, Undo keeps its single back-and-forth, a fast stroke has gaps, and
// every shot is the same.
TEST(Extras, WithoutTheKeysNothingChanges) {
    const std::string script = "click " + palpt(40) + " left\nkey +\nclick " + cellpt(2, 2) + " left\nkey -\n" +
                               stroke(1, 1, 6, 1) + shotaway("a.png", 10) + kUndoKeys + kRedoKeys + "key n\n" +
                               shotaway("b.png", 10) + kUndoButton + kUndoButton + kUndoButton + shotaway("c.png", 10) +
                               "key f5\n" + kQuit;
    std::vector<uint8_t> shots[3];
    for (const char* cfg : {"", "UNDO = 1\nUNDO = 1001\nONION = OFF\nLINES = OFF\nONION = maybe\n"}) {
        SCOPED_TRACE(cfg);
        run r;
        r.config(cfg);
        r.put("w.chr", numbered(2));
        r.go(script, {"w.chr"});
        quitok(r);
        auto a = r.shot("a.png"), b = r.shot("b.png"), c = r.shot("c.png");
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(cellcol(a, 1, 1), 40);
        EXPECT_EQ(cellcol(a, 6, 1), 40);
        EXPECT_EQ(cellcol(a, 3, 1), 1) << "a gap in the fast stroke";
        EXPECT_EQ(cellcol(c, 1, 1), 1) << "three Undos: the stroke taken back";
        EXPECT_EQ(cellcol(c, 6, 1), 1);
        if (shots[0].empty()) {
            shots[0] = a.index, shots[1] = b.index, shots[2] = c.index;
        } else {
            EXPECT_EQ(a.index, shots[0]);
            EXPECT_EQ(b.index, shots[1]);
            EXPECT_EQ(c.index, shots[2]);
        }
        chrfile o = r.saved("w.chr");
        EXPECT_EQ(o.at(0, 6, 1), 1);
        EXPECT_EQ(o.at(1, 2, 2), 40);
    }
}

}  // namespace
