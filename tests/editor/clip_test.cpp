// The clipboard, driven through the real program: a 16 x 32 character of
// two frames at zoom 2 (the view starts at column 106, cells of 4). Frame 0
// holds a pattern without 0, frame 1 is blank unless a test says otherwise.
#include "support/edrun.h"

using namespace edtest;

namespace {

uint8_t pat(int x, int y) { return uint8_t(1 + (x * 7 + y * 3) % 200); }

chrfile patterned(int frame1 = 0) {
    chrfile c = blank(16, 32, 2);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 16; x++) {
            c.at(0, x, y) = pat(x, y);
            c.at(1, x, y) = uint8_t(frame1);
        }
    return c;
}

// Panel buttons and the zoom box.
const std::string kFrameBtn = "click 20 67\n";
const std::string kPasteBtn = "click 20 79\n";
const std::string kUndoBtn = "click 60 54\n";
// Held for a while, as a hand holds a button: the click outlives the
// paste mode it ends.
const std::string kNextBtn = "move 78 104\ndown\nwait 20\nup\n";
std::string maskbtn(const char* buttons) { return std::string("click 60 79 ") + buttons + "\n"; }
std::string at(int px, int py) { return "click " + cellpt(px, py) + "\n"; }
std::string moveto(int px, int py) { return "move " + cellpt(px, py) + "\n"; }

// Frame f of the saved character against frame `into` of c with the
// rectangle (sx, sy, w, h) of frame 0 pasted at (dx, dy), cut at the
// edges; pixels of colour mask (>= 0) are not pasted.
void expectpasted(const chrfile& o, int f, const chrfile& c, int into, int sx, int sy, int w, int h, int dx, int dy,
                  int mask = -1) {
    ASSERT_EQ(o.px.size(), c.px.size());
    chrfile want = c;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            uint8_t v = want.at(0, sx + i, sy + j);
            if (dx + i < 16 && dy + j < 32 && v != mask) want.at(into, dx + i, dy + j) = v;
        }
    int bad = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 16; x++)
            if (o.px[size_t(f * 512 + y * 16 + x)] != want.at(into, x, y) && bad++ < 5)
                ADD_FAILURE() << "frame " << f << " pixel " << x << "," << y << " is "
                              << int(o.px[size_t(f * 512 + y * 16 + x)]) << ", want " << int(want.at(into, x, y));
}

// Corners in either order, the same pixel twice, a key picking a corner and
// committing a paste; the paste goes to frame 1 at (0, 0) unless given. (The
// picking drops every key waiting after the one that picked, so the script
// pauses before its next key.)
TEST(Clip, CornerPickingAndRectanglePaste) {
    struct tcase {
        std::string pick;
        int sx, sy, w, h;
        std::string paste = "key p\n" + at(0, 0);
        int dx = 0, dy = 0;
    } const cases[] = {
        {"key o\n" + at(2, 3) + at(5, 7), 2, 3, 4, 5},
        {"key O\n" + at(5, 7) + at(2, 3), 2, 3, 4, 5},
        {"key o\n" + at(5, 3) + at(2, 7), 2, 3, 4, 5},
        {"key o\n" + at(4, 4) + at(4, 4), 4, 4, 1, 1},
        {"key o\n" + moveto(2, 3) + "key q\n" + moveto(5, 7) + "key esc\nwait 1\n", 2, 3, 4, 5,
         "key P\n" + moveto(6, 9) + "key q\nwait 1\n", 6, 9},
        {"key o\n" + at(0, 0) + at(3, 4), 0, 0, 4, 5, "key p\n" + at(14, 29), 14, 29},  // cut at both edges
        {"key o\n" + at(0, 0) + at(15, 31), 0, 0, 16, 32, "key p\n" + at(13, 0), 13, 0},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.pick + t.paste);
        run r;
        chrfile c = patterned();
        r.put("c.chr", c);
        r.go(t.pick + "key +\n" + t.paste + "key f5\n" + kQuit, {"c.chr"});
        quitok(r);
        chrfile o = r.saved("c.chr");
        expectpasted(o, 1, c, 1, t.sx, t.sy, t.w, t.h, t.dx, t.dy);
        expectpasted(o, 0, c, 0, 0, 0, 0, 0, 0, 0);  // the source is untouched
    }
}

// The preview follows the pointer and leaves nothing behind it; the view
// is drawn undimmed over the dimmed screen.
TEST(Clip, LivePreview) {
    run r;
    r.put("c.chr", patterned());
    r.go("key o\n" + at(0, 0) + at(3, 3) + "key +\nkey p\n" + moveto(3, 3) + "wait 1\nshot a.png\n" + moveto(8, 8) +
             "wait 1\nshot b.png\nkey esc\nwait 1\nkey f5\n" + kQuit,
         {"c.chr"});
    quitok(r);
    auto a = r.shot("a.png"), b = r.shot("b.png");
    EXPECT_EQ(cellcol(a, 6, 6), pat(3, 3));  // the rectangle's last pixel, clear of the pointer
    EXPECT_EQ(cellcol(a, 7, 7), 0);
    EXPECT_EQ(cellcol(b, 6, 6), 0);
    EXPECT_EQ(cellcol(b, 11, 11), pat(3, 3));
    EXPECT_EQ(b.at(0, 199), b.at(2, 199));  // the dimming
    EXPECT_NE(b.at(0, 199), b.at(1, 199));
    chrfile o = r.saved("c.chr");
    ASSERT_EQ(o.px.size(), 1024u);
    for (int i = 512; i < 1024; i++) ASSERT_EQ(o.px[size_t(i)], 0) << i;  // Esc: nothing pasted
}

// The read-out box of a shot, rows 111 to 120 of columns 1 to 82.
std::vector<uint8_t> readoutbox(const k2test::IndexedPng& p) {
    std::vector<uint8_t> v;
    for (int y = 111; y <= 120; y++)
        for (int x = 1; x <= 82; x++) v.push_back(p.at(x, y));
    return v;
}

// Each move of the pointer during a paste and during the picking clears the
// read-out before it writes the new pixel: coming to (8, 8) from (3, 3) or
// from (5, 5) leaves the same box, and one that differs from (3, 3)'s.
TEST(Clip, ReadOutFollowsThePointerInTheModes) {
    const std::string copy = "key o\n" + at(0, 0) + at(3, 3) + "key +\n";
    for (const std::string& mode : {copy + "key p\n", std::string("key o\n")}) {
        SCOPED_TRACE(mode);
        std::vector<uint8_t> box[3];
        int i = 0;
        for (int from : {3, 5, 3}) {
            run r;
            r.put("c.chr", patterned());
            const bool stay = i == 2;
            r.go(mode + moveto(from, from) + "wait 1\n" + (stay ? "" : moveto(8, 8) + "wait 1\n") +
                     "shot s.png\nkey esc\nwait 1\n" + at(0, 0) + at(0, 0) + kQuit,
                 {"c.chr"});
            quitok(r);
            box[i++] = readoutbox(r.shot("s.png"));
        }
        EXPECT_EQ(box[0], box[1]);
        EXPECT_NE(box[0], box[2]);
    }
}

// Masked pastes: frame 1 of colour 200 under a clipboard holding 0, the left
// colour 7 and others. ecoll is 7.
TEST(Clip, MaskedPasteKeysAndButton) {
    struct tcase {
        std::string copy;  // whole frame or the rectangle (0, 0)-(15, 31)
        std::string paste;
        int mask;
    } const cases[] = {
        {"key f\n", "key m\n", 0},
        {"key f\n", "key M\n", 7},
        {"key f\n", "key p\n", -1},
        {"key f\n", maskbtn("left"), 0},
        {"key f\n", maskbtn("right"), 7},
        {"key f\n", maskbtn("both"), 7},
        {kFrameBtn, kPasteBtn, -1},
        {"key o\n" + at(0, 0) + at(15, 31), "key m\n" + at(0, 0), 0},
        {"key o\n" + at(0, 0) + at(15, 31), "key M\n" + at(0, 0), 7},
        {"key o\n" + at(0, 0) + at(15, 31), maskbtn("left") + at(0, 0), 0},
        {"key o\n" + at(0, 0) + at(15, 31), maskbtn("both") + at(0, 0), 7},
        {"key o\n" + at(0, 0) + at(15, 31), kPasteBtn + at(0, 0), -1},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.copy + t.paste);
        run r;
        chrfile c = patterned(200);
        for (int y = 0; y < 32; y++) {
            c.at(0, 1, y) = 0;
            c.at(0, 2, y) = 7;
        }
        r.put("c.chr", c);
        r.go("click " + palpt(7) + " left\n" + t.copy + "key +\n" + t.paste + "key f5\n" + kQuit, {"c.chr"});
        quitok(r);
        expectpasted(r.saved("c.chr"), 1, c, 1, 0, 0, 16, 32, 0, 0, t.mask);
    }
}

// Nothing to paste: a drawn pixel, then p or the Paste and Mask buttons,
// then Undo: Undo still takes the pixel back, so nothing took an undo copy.
// Loading a character of another size empties the clipboard; the same size
// keeps it.
TEST(Clip, EmptyClipboardPastesNothing) {
    struct tcase {
        std::string before;
        bool pasted;
    } const cases[] = {
        {"", false},
        {"key f\nkey f4\n" + std::string("click 30 90\nclick 138 143\n"), false},  // S.CHR, 8 x 8 (after c.chr)
        {"key f\nkey f4\n" + std::string("click 30 100\nclick 138 143\n"), true},  // T.CHR, 16 x 32
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.before);
        run r;
        r.put("c.chr", patterned());
        chrfile s = blank(8, 8, 2);
        r.put("S.CHR", s);
        r.put("T.CHR", patterned(0));
        // The next frame of the loaded character; the drawn pixel in the
        // left colour 3.
        r.go(t.before + "key +\nclick " + palpt(3) + " left\n" + at(1, 1) + "key p\n" + kPasteBtn + maskbtn("left") +
                 "move 250 160\n" + (t.pasted ? "" : kUndoBtn) + "key f5\n" + kQuit,
             {"c.chr"});
        quitok(r);
        std::string saved = t.pasted ? "T.CHR" : t.before.empty() ? "c.chr" : "S.CHR";
        chrfile o = r.saved(saved);
        ASSERT_EQ(o.frames, 2);
        if (t.pasted) {
            // The frame copied before the load, pasted three times.
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 16; x++) ASSERT_EQ(o.at(1, x, y), pat(x, y)) << x << "," << y;
        } else {
            for (uint8_t p : std::vector<uint8_t>(o.px.begin() + o.w * o.h, o.px.end())) ASSERT_EQ(p, 0);
        }
    }
}

// Copy frame 0, + , paste: frame 1 is a copy; Undo brings it back. The
// same for a committed rectangle paste.
TEST(Clip, UndoTakesAPasteBack) {
    struct tcase {
        std::string copy, paste;
        bool undo;
    } const cases[] = {
        {"key f\n", "key p\n", false},
        {"key f\n", "key p\n", true},
        {"key o\n" + at(0, 0) + at(15, 31), "key p\n" + at(0, 0), true},
        {kFrameBtn, kPasteBtn, true},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.copy + t.paste + (t.undo ? "undo" : ""));
        run r;
        chrfile c = patterned(5);
        r.put("c.chr", c);
        r.go(t.copy + "key +\n" + t.paste + (t.undo ? kUndoBtn : "") + "key f5\n" + kQuit, {"c.chr"});
        quitok(r);
        expectpasted(r.saved("c.chr"), 1, c, 1, 0, 0, t.undo ? 0 : 16, t.undo ? 0 : 32, 0, 0);
    }
}

// Esc cancels a rectangle paste; a click away from the view ends it without
// effect. That click is used up by the key version, while after the button
// version it is an ordinary click (here ">", so the pixel drawn afterwards
// lands in frame 1).
TEST(Clip, PasteEndsWithEscOrAClickAway) {
    struct tcase {
        std::string paste;
        int drawnframe;  // where the pixel drawn at (0, 31) lands
    } const cases[] = {
        {"key p\n" + moveto(3, 3) + "key esc\n", 0},
        {kPasteBtn + moveto(3, 3) + "key esc\n", 0},
        {"key p\n" + moveto(3, 3) + kNextBtn, 0},
        {kPasteBtn + moveto(3, 3) + kNextBtn, 1},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.paste);
        run r;
        chrfile c = patterned();
        r.put("c.chr", c);
        r.go("key o\n" + at(0, 0) + at(1, 1) + t.paste + "click " + palpt(9) + " left\n" + at(0, 31) + "key f5\n" +
                 kQuit,
             {"c.chr"});
        quitok(r);
        chrfile o = r.saved("c.chr");
        c.at(t.drawnframe, 0, 31) = 9;
        expectpasted(o, 0, c, 0, 0, 0, 0, 0, 0, 0);
        expectpasted(o, 1, c, 1, 0, 0, 0, 0, 0, 0);
    }
}

// Inside the picking and the paste, the zoom box zooms in (zoom 3, cells of
// 8, the view scrolls vertically) and the vertical thumb dragged to its end
// scrolls to the last rows (offset 9); both keep the mode.
TEST(Clip, ZoomAndThumbInsideTheModes) {
    const std::string zoomin = "click 314 194 left\n";
    const std::string drag = "move 314 50\ndown\nmove 314 120\nup\n";
    auto at3 = [](int vx, int vy) {  // view cell at zoom 3
        return "click " + std::to_string(106 + 8 * vx + 4) + " " + std::to_string(8 * vy + 4) + "\n";
    };
    struct tcase {
        std::string script;
        int sx, sy, w, h, dx, dy;
    } const cases[] = {
        // paste at view cell (1, 1) of the scrolled view: frame pixel (1, 10)
        {"key o\n" + at(0, 0) + at(1, 1) + "key +\nkey p\n" + moveto(3, 3) + zoomin + drag + at3(1, 1), 0, 0, 2, 2, 1,
         10},
        {"key o\n" + at(0, 0) + at(1, 1) + "key +\n" + kPasteBtn + zoomin + at3(1, 1), 0, 0, 2, 2, 1, 1},
        // corners picked after the zoom and after the drag
        {"key o\n" + zoomin + at3(2, 2) + drag + at3(3, 14) + "key z\nkey +\nkey p\n" + at(0, 0), 2, 2, 2, 22, 0, 0},
    };
    for (const tcase& t : cases) {
        SCOPED_TRACE(t.script);
        run r;
        chrfile c = patterned();
        r.put("c.chr", c);
        r.go(t.script + "key f5\n" + kQuit, {"c.chr"});
        quitok(r);
        expectpasted(r.saved("c.chr"), 1, c, 1, t.sx, t.sy, t.w, t.h, t.dx, t.dy);
    }
}

}  // namespace
