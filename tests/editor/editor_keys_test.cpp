// Keyboard commands of the editor, driven through the real program.
#include "support/edrun.h"

using namespace edtest;

namespace {

// Frame f filled with colour f + 1.
chrfile numbered(int frames) {
    chrfile c = blank(16, 32, frames);
    for (int f = 0; f < frames; f++)
        for (int i = 0; i < 16 * 32; i++) c.px[size_t(f * 512 + i)] = uint8_t(f + 1);
    return c;
}

TEST(EditorKeys, InsertFrameMovesFramesAndRenumbersScripts) {
    run r;
    chrfile c = numbered(30);
    c.scripts[0] = "F5W10F3W10F29";
    c.scripts[2] = "F4W7";
    c.idle[0] = 20;
    r.put("ins.chr", c);
    r.go(std::string("key +\nkey +\nkey +\nkey a\nkey f5\n") + kQuit, {"ins.chr"});
    quitok(r);
    chrfile o = r.saved("ins.chr");
    ASSERT_EQ(o.frames, 31);
    for (int f = 0; f < 31; f++) {
        int want = f < 4 ? f + 1 : f == 4 ? 0 : f;
        EXPECT_EQ(o.at(f, 0, 0), want) << "frame " << f;
        EXPECT_EQ(o.at(f, 15, 31), want) << "frame " << f;
    }
    EXPECT_EQ(o.scripts[0], "F6W10F3W10F30");
    EXPECT_EQ(o.scripts[2], "F5W7");
    EXPECT_EQ(o.idle[0], 20);  // idle frames are not renumbered
}

// A CHR file holds at most 1024 frames: the 1024th can be inserted, then
// the key only shows a box, and after a key the screen is as it was.
TEST(EditorKeys, InsertFrameStopsAtTheMostACHRFileHolds) {
    run r;
    r.put("big.chr", numbered(1023));
    r.go(std::string("key a\nmove 250 160\nwait 10\nshot a.png\nkey a\nwait 10\nshot box.png\n"
                     "key x\nmove 250 160\nwait 10\nshot after.png\nkey f5\n") +
             kQuit,
         {"big.chr"});
    quitok(r);
    chrfile o = r.saved("big.chr");
    ASSERT_EQ(o.frames, 1024);
    EXPECT_EQ(o.at(1, 0, 0), 0);                 // the one blank frame, behind frame 0
    EXPECT_EQ(o.at(1023, 0, 0), uint8_t(1023));  // the last frame moved up by one
    auto box = r.shot("box.png");
    EXPECT_EQ(box.at(300, 15), 16);  // the box's two lines over the dimmed screen
    EXPECT_EQ(box.at(300, 27), 16);
    EXPECT_EQ(r.shot("after.png").index, r.shot("a.png").index);
}

TEST(EditorKeys, InsertFrameOnTheLastFrameAppends) {
    run r;
    r.put("two.chr", numbered(2));
    r.go(std::string("key +\nkey a\nkey +\nkey a\nkey f5\n") + kQuit, {"two.chr"});
    quitok(r);
    chrfile o = r.saved("two.chr");
    ASSERT_EQ(o.frames, 4);
    EXPECT_EQ(o.at(0, 3, 3), 1);
    EXPECT_EQ(o.at(1, 3, 3), 2);
    EXPECT_EQ(o.at(2, 3, 3), 0);
    EXPECT_EQ(o.at(3, 3, 3), 0);
}

// One frame with a few marked pixels; each command's result on it.
struct framecase {
    const char* keys;  // typed after the colours are set (ecoll 7, ecolr 9)
    void (*check)(chrfile&);
};

TEST(EditorKeys, MirrorSwapReplace) {
    const framecase cases[] = {
        {"key h\n",
         [](chrfile& o) {
             EXPECT_EQ(o.at(0, 15, 0), 7);
             EXPECT_EQ(o.at(0, 14, 31), 9);
             EXPECT_EQ(o.at(0, 0, 0), 0);
         }},
        {"key v\n",
         [](chrfile& o) {
             EXPECT_EQ(o.at(0, 0, 31), 7);
             EXPECT_EQ(o.at(0, 1, 0), 9);
             EXPECT_EQ(o.at(0, 0, 0), 0);
         }},
        {"key K\n",
         [](chrfile& o) {
             EXPECT_EQ(o.at(0, 0, 0), 9);
             EXPECT_EQ(o.at(0, 1, 31), 7);
             EXPECT_EQ(o.at(0, 5, 5), 3);
         }},
        {"key l\n",
         [](chrfile& o) {
             EXPECT_EQ(o.at(0, 0, 0), 7);
             EXPECT_EQ(o.at(0, 1, 31), 7);
             EXPECT_EQ(o.at(0, 5, 5), 3);
         }},
        // Undo after a command brings the frame back.
        {"key H\nclick 60 54 left\n",
         [](chrfile& o) {
             EXPECT_EQ(o.at(0, 0, 0), 7);
             EXPECT_EQ(o.at(0, 15, 0), 0);
         }},
    };
    for (const framecase& fc : cases) {
        run r;
        chrfile c = blank(16, 32, 2);
        c.at(0, 0, 0) = 7;
        c.at(0, 1, 31) = 9;
        c.at(0, 5, 5) = 3;
        r.put("f.chr", c);
        r.go(std::string("click ") + palpt(7) + " left\nclick " + palpt(9) + " right\n" + fc.keys + "key f5\n" + kQuit,
             {"f.chr"});
        quitok(r);
        chrfile o = r.saved("f.chr");
        SCOPED_TRACE(fc.keys);
        fc.check(o);
        EXPECT_EQ(o.at(1, 0, 0), 0);
    }
}

// [ ] { } step the two colours with wrap-around; a paint shows each.
TEST(EditorKeys, ColourKeysWrap) {
    run r;
    r.go(std::string("key [\nclick ") + cellpt(0, 0) + " left\n" +    // ecoll 255
         "key ]\nkey ]\nclick " + cellpt(1, 0) + " left\n" +          // 1
         "key }\nclick " + cellpt(2, 0) + " right\n" +                // ecolr 0 after 255
         "key }\nkey }\nkey {\nclick " + cellpt(3, 0) + " right\n" +  // 1
         "key f5\n" + kQuit);
    quitok(r);
    chrfile o = r.saved();
    EXPECT_EQ(o.at(0, 0, 0), 255);
    EXPECT_EQ(o.at(0, 1, 0), 1);
    EXPECT_EQ(o.at(0, 2, 0), 0);
    EXPECT_EQ(o.at(0, 3, 0), 1);
}

// z and x change the zoom within 0..3; the paint at (115, 9) lands on
// (9 >> zoom, 9 >> zoom).
TEST(EditorKeys, ZoomKeysAndTheirLimits) {
    run r;
    const std::string paint = "key ]\nclick 115 9 left\n";
    r.go("key x\nkey X\n" + paint +         // 3 (stays): colour 1 at (1,1)
         "key z\n" + paint +                // 2: colour 2 at (2,2)
         "key z\nkey Z\nkey z\n" + paint +  // 0 (stays): colour 3 at (9,9)
         "key x\n" + paint +                // 1: colour 4 at (4,4)
         "key f5\n" + kQuit);
    quitok(r);
    chrfile o = r.saved();
    EXPECT_EQ(o.at(0, 1, 1), 1);
    EXPECT_EQ(o.at(0, 2, 2), 2);
    EXPECT_EQ(o.at(0, 9, 9), 3);
    EXPECT_EQ(o.at(0, 4, 4), 4);
}

// g draws the grid over the view in the label colour; g again takes it off.
TEST(EditorKeys, GridToggle) {
    run r;
    r.go(std::string("move 250 160\nkey g\nwait 10\nshot on.png\nkey G\nwait 10\nshot off.png\n") + kQuit);
    quitok(r);
    auto on = r.shot("on.png"), off = r.shot("off.png");
    EXPECT_EQ(on.at(106 + 4, 4), 255);  // grid crossing
    EXPECT_EQ(on.at(106 + 6, 4), 255);  // a row line
    EXPECT_EQ(on.at(106 + 6, 6), 0);    // inside a cell
    EXPECT_EQ(off.at(106 + 4, 4), 0);
    EXPECT_EQ(off.at(106 + 6, 4), 0);
}

// s swaps black and white in the hardware palette only.
TEST(EditorKeys, InvertSwapsBlackAndWhiteInTheDac) {
    run r;
    r.go(std::string("move 250 160\nwait 10\nshot a.png\nkey s\nwait 10\nshot b.png\nkey S\nwait 10\nshot c.png\n") +
         kQuit);
    quitok(r);
    auto a = r.shot("a.png"), b = r.shot("b.png"), c = r.shot("c.png");
    ASSERT_GE(b.entries(), 256);
    EXPECT_EQ(b.palette[0], 255);
    EXPECT_EQ(b.palette[255 * 3], 0);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.palette, c.palette);
}

TEST(EditorKeys, QuickSaveWritesUnderTheShownName) {
    run r;
    r.put("hero.chr", blank(8, 8, 2));
    r.go(std::string("click ") + palpt(3) + " left\nclick 108 2 left\nkey f5\n" + kQuit, {"hero.chr"});
    quitok(r);
    chrfile o = r.saved("hero.chr");
    EXPECT_EQ(o.w, 8);
    EXPECT_EQ(o.frames, 2);
    EXPECT_EQ(o.at(0, 1, 0), 3);  // 8 x 8 at zoom 3: the view starts at 98
}

// F5 saves under any name the start-up took, also one longer than the 19
// characters of the selector's name buffer; the name box shows the 13
// glyphs that fit inside it and draws nothing beyond.
TEST(EditorKeys, QuickSaveUnderTheNameItShows) {
    for (size_t len : {size_t(19), size_t(20), size_t(74)}) {
        SCOPED_TRACE(len);
        run r;
        const std::string name = std::string(len - 4, 'n') + ".chr";
        r.go(std::string("click ") + cellpt(2, 3) + " right\nmove 250 160\nwait 10\nshot s.png\nkey f5\n" + kQuit,
             {name});
        quitok(r);
        chrfile o = r.saved(name);
        EXPECT_EQ(o.at(0, 2, 3), 255);
        auto s = r.shot("s.png");
        int inbox = 0;
        for (int y = 39; y <= 45; y++) {
            for (int x = 4; x <= 81; x++) inbox += s.at(x, y) == 255;
            for (int x = 83; x < 320; x++) ASSERT_NE(s.at(x, y), 255) << x << "," << y;
        }
        EXPECT_GT(inbox, 13 * 6) << "13 glyphs of n";
        int last = 0;  // the 13th glyph, columns 76 to 80
        for (int y = 40; y <= 45; y++)
            for (int x = 76; x <= 80; x++) last += s.at(x, y) == 255;
        EXPECT_GT(last, 4);
    }
}

TEST(EditorKeys, QuitQuestion) {
    run r;
    r.go("key esc\nwait 10\nshot q.png\nkey n\nmove 250 160\nwait 10\nshot back.png\nkey f10\nkey Y\n");
    quitok(r);
    auto q = r.shot("q.png");
    EXPECT_EQ(q.at(95, 105), 16);  // the question's box
    EXPECT_EQ(r.shot("back.png").at(95, 105), 0);
}

TEST(EditorKeys, QuitQuestionIgnoresOtherKeys) {
    run r;
    r.go("key esc\nkey esc\nkey q\nkey y\n");
    quitok(r);
}

TEST(EditorKeys, NoMouse) {
    run r;
    r.go("nomouse\n");
    EXPECT_EQ(r.res.status, 1);
    EXPECT_EQ(r.res.out, "Sorry, the mouse could not be found.\n");
}

}  // namespace
