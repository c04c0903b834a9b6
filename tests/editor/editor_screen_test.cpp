// The editor screen as drawn by eddrwscr, checked pixel by pixel at the
// layout's coordinates in each video mode: panel, buttons, palette,
// preview, zoomed view with grid, border and scroll bars, and the
// position read-out.
#include <cstdio>
#include <cstring>

#include "chr/chr.h"
#include "support/screenfix.h"
#include "editor/edview.h"

using namespace screenfix;

namespace {

const uint8_t testcols[9] = {201, 202, 203, 204, 205, 206, 207, 208, 209};
enum { TEXT = 201, DTEX, HIGH, FACE, DISB, SHAD, LIGH, FEAL, FEAS };

int framepix(int f, int x, int y) { return (f * 37 + x * 3 + y * 11 + 40) & 255; }

// A character and its view, laid out by hand for the screen of the mode.
struct Layout {
    int mode, w, h, frames;
    int edmode, ecleft, zoom;
    int scrollx, scrolly, ecxmax, ecymax, offx, offy;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(savedcols, gcols, 9);
        std::memcpy(gcols, testcols, 9);
    }
    void TearDown() override {
        std::memcpy(gcols, savedcols, 9);
        cdata = nullptr;
        cfront = nullptr;
        cframes = cwidth = cheight = cfrmsize = 0;
        edframe = 0;
        ecoll = 0;
        ecolr = 255;
        gridon = 0;
        clipstats = 0;
        drawmode = 0;
        anion = anifrm = 0;
        stopmode();
    }

    void use(const Layout& l) {
        startmode(l.mode);
        pixels.assign(size_t(l.frames + 1) * size_t(l.w) * size_t(l.h), 0);
        for (int f = 0; f < l.frames; ++f)
            for (int y = 0; y < l.h; ++y)
                for (int x = 0; x < l.w; ++x)
                    pixels[size_t(f) * size_t(l.w * l.h) + size_t(y * l.w + x)] = uint8_t(framepix(f, x, y));
        cdata = pixels.data();
        cwidth = l.w;
        cheight = l.h;
        cframes = l.frames;
        cfrmsize = l.w * l.h;
        std::snprintf(cfname, sizeof cfname, "DEFAULT.CHR");
        cfront = cfname;
        edframe = 0;
        edmode = char(l.edmode);
        ecleft = l.ecleft;
        zoom = uint8_t(l.zoom);
        scrollxon = char(l.scrollx);
        scrollyon = char(l.scrolly);
        ecxmax = l.ecxmax;
        ecymax = l.ecymax;
        scroffx = l.offx;
        scroffy = l.offy;
        anion = 0;
        anifrm = 0;
    }

    // Every cell of the view: cell (i, j) shows frame pixel (i + offx,
    // j + offy); with the grid its top row and left column are TEXT.
    void expectcells(const Shot& s, int frame, bool grid) {
        const int cell = 1 << zoom;
        const int xfw = (ecxmax - ecleft) / cell, yfw = ecymax / cell;
        const int offx = scrollxon ? scroffx : 0, offy = scrollyon ? scroffy : 0;
        for (int y = 0; y < yfw * cell; ++y)
            for (int x = 0; x < xfw * cell; ++x) {
                const int i = x / cell, j = y / cell;
                int want = framepix(frame, i + offx, j + offy);
                if (grid && (x % cell == 0 || y % cell == 0)) want = TEXT;
                ASSERT_EQ(s.at(ecleft + x, y), want) << "view pixel " << x << "," << y;
            }
    }

    void expectborder(const Shot& s) {
        for (int y = 0; y < ecymax; ++y) {
            ASSERT_EQ(s.at(ecleft - 1, y), LIGH) << "left border " << y;
            ASSERT_EQ(s.at(ecxmax, y), SHAD) << "right border " << y;
        }
        for (int x = ecleft; x < ecxmax; ++x) ASSERT_EQ(s.at(x, ecymax), SHAD) << "bottom border " << x;
        EXPECT_EQ(s.at(ecxmax, ecymax), FEAS);
        EXPECT_EQ(s.at(ecleft - 1, ecymax), FACE);
    }

    uint8_t savedcols[9];
    std::vector<uint8_t> pixels;
};

const Edges raised = raisededges(testcols);
const Edges sunken = sunkenedges(testcols);

// The default character, 30 frames of 16x32, as the view reset lays it out.
const Layout defaults[] = {
    {1, 16, 32, 30, 0, 106, 2, 0, 0, 170, 128, 0, 0},
    {2, 16, 32, 30, 0, 106, 2, 0, 0, 170, 128, 0, 0},
    {3, 16, 32, 30, 0, 106, 3, 0, 0, 234, 256, 0, 0},
};

TEST_F(ScreenTest, PanelButtonsPaletteAndViewInEachMode) {
    for (const Layout& l : defaults) {
        SCOPED_TRACE(testing::Message() << "mode " << l.mode);
        use(l);
        eddrwscr();
        const Shot s = visible();  // eddrwscr presents by itself
        const int w = int(sw), h = int(sh), top = h - 64;

        // Panel background and its shadow lines.
        EXPECT_EQ(s.at(0, 0), FACE);
        EXPECT_EQ(s.at(41, 5), FACE);
        EXPECT_EQ(s.at(83, 60), FACE);
        EXPECT_EQ(s.at(20, 121), FACE);
        for (int y = 0; y < 122; ++y) ASSERT_EQ(s.at(84, y), SHAD) << y;
        for (int x = 0; x < 84; ++x) ASSERT_EQ(s.at(x, 122), SHAD) << x;
        EXPECT_EQ(s.at(84, 122), FEAS);
        // Left alone: between panel and preview, below the panel, right
        // of the palette, right of the view.
        EXPECT_EQ(s.at(85, 40), 0);
        EXPECT_EQ(s.at(40, 123), 0);
        EXPECT_EQ(s.at(70, h - 20), 0);
        EXPECT_EQ(s.at(ecxmax + 5, 40), 0);

        // Buttons.
        expectbox(s, 1, 1, 40, 11, raised, "Close");
        expectlabel(s, 3, 3, "Close", TEXT, DTEX, FACE, "Close");
        expectbox(s, 42, 13, 82, 23, raised, "mode");
        expectlabel(s, 44, 15, "Draw", TEXT, DTEX, FACE, "mode");
        expectbox(s, 1, 37, 82, 47, sunken, "name");
        expectlabel(s, 4, 40, "DEFAULT.CHR", TEXT, -1, DISB, "name");
        expectbox(s, 1, 74, 41, 84, sunken, "Paste");
        expectlabel(s, 3, 76, "Paste", DTEX, -1, DISB, "Paste");
        expectbox(s, 43, 74, 82, 84, sunken, "Mask");
        expectlabel(s, 45, 76, "Mask", DTEX, -1, DISB, "Mask");
        expectbox(s, 1, 87, 82, 97, raised, "counter");
        expectlabel(s, 3, 89, "0/30", TEXT, DTEX, FACE, "counter");
        expectlabel(s, 3, 101, "<", TEXT, DTEX, FACE, "previous");
        expectlabel(s, 75, 101, ">", TEXT, DTEX, FACE, "next");
        expectbox(s, 1, 111, 82, 120, sunken, "read-out");
        EXPECT_EQ(s.at(40, 115), DISB);

        // Palette panel: edge lines, squares, swatches, markers, numbers.
        for (int x = 0; x < 64; ++x) ASSERT_EQ(s.at(x, top - 1), LIGH) << x;
        EXPECT_EQ(s.at(64, top - 1), FACE);
        for (int y = top; y < h; ++y) ASSERT_EQ(s.at(64, y), SHAD) << y;
        for (int c = 1; c < 255; ++c)
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) ASSERT_EQ(s.at(4 * (c % 16) + dx, top + 4 * (c / 16) + dy), c) << c;
        expectbox(s, 0, top - 12, 31, top - 2, raised, "left swatch");
        expectbox(s, 33, top - 12, 64, top - 2, raised, "right swatch");
        EXPECT_EQ(s.at(29, top - 4), 0);
        EXPECT_EQ(s.at(62, top - 4), 255);
        expectlabel(s, 2, top - 10, "0", 4, -1, 0, "left number");
        expectlabel(s, 35, top - 10, "255", 3, -1, 255, "right number");

        // Preview frame; the preview itself is blank while stopped.
        EXPECT_EQ(s.at(86, 0), FEAL);
        EXPECT_EQ(s.at(86, 10), LIGH);
        EXPECT_EQ(s.at(86, 32), FACE);
        EXPECT_EQ(s.at(103, 10), SHAD);
        EXPECT_EQ(s.at(103, 32), FEAS);
        EXPECT_EQ(s.at(95, 32), SHAD);
        for (int y = 0; y < 32; ++y)
            for (int x = 87; x < 103; ++x) ASSERT_EQ(s.at(x, y), DISB) << x << "," << y;

        expectcells(s, 0, false);
        expectborder(s);
        expectbox(s, w - 11, h - 11, w - 1, h - 1, raised, "zoom box");
        expectlabel(s, w - 9, h - 9, std::to_string(l.zoom), TEXT, DTEX, FACE, "zoom");
        stopmode();
    }
}

TEST_F(ScreenTest, ClipboardEnablesPasteAndMask) {
    use(defaults[0]);
    clipstats = 1;
    drawmode = 1;
    eddrwscr();
    const Shot s = visible();
    expectbox(s, 1, 74, 41, 84, raised, "Paste");
    expectlabel(s, 3, 76, "Paste", TEXT, DTEX, FACE, "Paste");
    expectbox(s, 43, 74, 82, 84, raised, "Mask");
    expectlabel(s, 44, 15, "Fill", TEXT, DTEX, FACE, "mode");
}

TEST_F(ScreenTest, MarkersAndSwatchNumbers) {
    struct M {
        int l, r;
    };
    for (const M m : {M{5, 200}, M{77, 77}}) {
        use(defaults[0]);
        ecoll = uint8_t(m.l);
        ecolr = uint8_t(m.r);
        eddrwscr();
        const Shot s = visible();
        const int top = int(sh) - 64;
        // Expected square of each colour, markers applied in order: the
        // left colour's top and left edges in 255, then the right
        // colour's bottom and right edges in 0.
        for (int c : {m.l, m.r}) {
            const int x0 = 4 * (c % 16), y0 = top + 4 * (c / 16);
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) {
                    int want = c;
                    if (c == m.l && (dy == 0 || dx == 0)) want = 255;
                    if (c == m.r && (dy == 3 || dx == 3)) want = 0;
                    EXPECT_EQ(s.at(x0 + dx, y0 + dy), want) << "colour " << c << " square " << dx << "," << dy;
                }
        }
        EXPECT_EQ(s.at(20, top - 5), m.l);
        EXPECT_EQ(s.at(60, top - 5), m.r);
        expectlabel(s, 2, top - 10, std::to_string(m.l), (m.l + 4) & 255, -1, m.l, "left");
        expectlabel(s, 35, top - 10, std::to_string(m.r), (m.r + 4) & 255, -1, m.r, "right");
    }
}

TEST_F(ScreenTest, PreviewShowsItsFrameLifeSize) {
    for (int mode = 1; mode <= 3; ++mode) {
        use(defaults[mode - 1]);
        anion = 1;
        anifrm = 3;
        edframe = 7;
        eddrwscr();
        const Shot s = visible();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(s.at(87 + x, y), framepix(3, x, y)) << x << "," << y;
        expectcells(s, 7, false);
        expectlabel(s, 3, 89, "7/30", TEXT, DTEX, FACE, "counter");
        // Past the last frame the preview is blank.
        anifrm = 30;
        drawani();
        EXPECT_EQ(visible().at(90, 5), DISB);
    }
}

TEST_F(ScreenTest, GridOverCellsNeverAtZoomZero) {
    for (const Layout& l : defaults) {
        use(l);
        gridon = 1;
        eddrwscr();
        const Shot s = visible();
        expectcells(s, 0, true);
        expectborder(s);
    }
    // A 500x500 character at zoom 0: no preview, scrolling down, no grid.
    use({3, 500, 500, 2, 1, 89, 0, 0, 1, 589, 469, 0, 9});
    gridon = 1;
    eddrwscr();
    const Shot s = visible();
    expectcells(s, 0, false);
    expectborder(s);
    EXPECT_EQ(s.at(86, 0), 0);  // no preview frame
    EXPECT_EQ(s.at(87, 5), 0);
}

// Characters that scroll both ways, with both thumbs away from the start.
struct ScrollCase {
    Layout l;
    int bx1, bx2, xmax, by1, by2, ymax;
};

const ScrollCase scrolls[] = {
    {{1, 64, 80, 3, 0, 154, 2, 1, 1, 306, 188, 10, 20}, 184, 264, 26, 52, 150, 33},
    {{2, 64, 80, 3, 0, 154, 2, 1, 1, 306, 228, 10, 20}, 184, 264, 26, 62, 209, 23},
    {{3, 200, 300, 3, 0, 290, 2, 1, 1, 626, 468, 50, 100}, 378, 511, 116, 160, 334, 183},
};

TEST_F(ScreenTest, ScrollBarsAndThumbs) {
    for (const ScrollCase& c : scrolls) {
        SCOPED_TRACE(testing::Message() << "mode " << c.l.mode);
        use(c.l);
        edframe = 1;
        eddrwscr();
        EXPECT_EQ(scrbx1, c.bx1);
        EXPECT_EQ(scrbx2, c.bx2);
        EXPECT_EQ(scrxmax, c.xmax);
        EXPECT_EQ(scrby1, c.by1);
        EXPECT_EQ(scrby2, c.by2);
        EXPECT_EQ(scrymax, c.ymax);
        const Shot s = visible();
        const int w = int(sw), h = int(sh);
        expectcells(s, 1, false);
        expectborder(s);

        // Horizontal: arrow buttons, trough, thumb.
        expectbox(s, ecleft - 1, h - 11, ecleft + 8, h - 1, raised, "left arrow");
        expectlabel(s, ecleft + 1, h - 9, "\xDC", TEXT, DTEX, FACE, "left arrow");
        expectbox(s, w - 22, h - 11, w - 12, h - 1, raised, "right arrow");
        expectlabel(s, w - 20, h - 9, "\xDD", TEXT, DTEX, FACE, "right arrow");
        expectbox(s, c.bx1, h - 11, c.bx2, h - 1, raised, "horizontal thumb");
        EXPECT_EQ(s.at(c.bx1 - 1, h - 11), SHAD);  // trough, left of the thumb
        EXPECT_EQ(s.at(c.bx1 - 1, h - 6), DISB);
        EXPECT_EQ(s.at(c.bx1 - 1, h - 1), LIGH);
        EXPECT_EQ(s.at(c.bx2 + 1, h - 6), DISB);  // and right of it
        EXPECT_EQ(s.at(ecleft + 9, h - 6), DISB);

        // Vertical.
        expectbox(s, w - 11, 0, w - 1, 10, raised, "up arrow");
        expectlabel(s, w - 9, 2, "\xDE", TEXT, DTEX, FACE, "up arrow");
        expectbox(s, w - 11, h - 22, w - 1, h - 12, raised, "down arrow");
        expectlabel(s, w - 9, h - 20, "\xDF", TEXT, DTEX, FACE, "down arrow");
        expectbox(s, w - 11, c.by1, w - 1, c.by2, raised, "vertical thumb");
        EXPECT_EQ(s.at(w - 11, c.by1 - 1), SHAD);
        EXPECT_EQ(s.at(w - 6, c.by1 - 1), DISB);
        EXPECT_EQ(s.at(w - 1, c.by1 - 1), LIGH);
        EXPECT_EQ(s.at(w - 6, c.by2 + 1), DISB);
        EXPECT_EQ(s.at(w - 6, 11), DISB);

        expectbox(s, w - 11, h - 11, w - 1, h - 1, raised, "zoom box");
        expectlabel(s, w - 9, h - 9, "2", TEXT, DTEX, FACE, "zoom");
        stopmode();
    }
}

// Scrolling on one axis only: the other axis shows from 0 whatever its
// offset said.
TEST_F(ScreenTest, OneAxisScrollIgnoresTheOtherOffset) {
    // 64x40 at zoom 2 on 320x200: wide, not tall.
    use({1, 64, 40, 2, 0, 154, 2, 1, 0, 306, 160, 5, 9});
    eddrwscr();
    EXPECT_EQ(scroffy, 0);
    EXPECT_EQ(scroffx, 5);
    const Shot s = visible();
    expectcells(s, 0, false);
    EXPECT_EQ(s.at(int(sw) - 6, 50), 0);  // no vertical bar
    EXPECT_EQ(scrbx1, 154 + 9 + 5 * 135 / 64);
}

TEST_F(ScreenTest, PositionReadOut) {
    use(scrolls[0].l);
    eddrwscr();
    // Cell (5, 7) of the view shows frame pixel (15, 27).
    drawreadout(ecleft + 5 * 4 + 3, 7 * 4 + 1);
    Shot s = drawn();
    expectbox(s, 1, 111, 82, 120, sunken, "read-out");
    expectlabel(s, 3, 113, "15,27", TEXT, -1, DISB, "over the view");
    struct P {
        int x, y;
    };
    for (const P p : {P{ecxmax, 10}, P{ecleft - 1, 10}, P{ecleft, ecymax}, P{20, 20}}) {
        drawreadout(p.x, p.y);
        s = drawn();
        for (int y = 112; y < 120; ++y)
            for (int x = 2; x < 82; ++x) ASSERT_EQ(s.at(x, y), DISB) << "outside the view at " << p.x << "," << p.y;
    }
    drawreadout(ecleft, 0);
    expectlabel(drawn(), 3, 113, "10,20", TEXT, -1, DISB, "first cell");
}

// A character of height 0 puts the preview's blank box on rows -1 and 0:
// what lies on the screen is drawn, nothing is written outside it. A long
// name shows as many whole glyphs as fit its box, and nothing beyond.
TEST_F(ScreenTest, EdgesOfTheScreenAreRespected) {
    for (int mode = 1; mode <= 3; ++mode) {
        use({mode, 16, 0, 1, 0, 106, 0, 0, 0, 0, 0, 0, 0});
        viewreset();
        std::memset(cfname, 'M', sizeof cfname - 1);
        cfname[sizeof cfname - 1] = 0;
        eddrwscr();
        const Shot s = visible();
        EXPECT_EQ(s.at(90, 0), DISB) << "mode " << mode;
        EXPECT_EQ(s.at(86, 0), FACE) << "mode " << mode;  // one-row frame: last corner wins
        EXPECT_EQ(s.at(87, 1), 0) << "mode " << mode;
        // The name (74 characters, 444 pixels): 13 glyphs, the last at
        // columns 76 to 80, inside the box (1,37)-(82,47) ...
        EXPECT_EQ(s.at(76, 41), TEXT) << "mode " << mode;
        EXPECT_EQ(s.at(82, 41), LIGH) << "mode " << mode;
        for (int y = 37; y <= 47; ++y)
            for (int x = 83; x < int(sw); ++x)
                ASSERT_NE(s.at(x, y), TEXT) << "mode " << mode << " at " << x << "," << y;
        // ... and nothing on the start of the rows below.
        for (int y = 40; y < 47; ++y) EXPECT_EQ(s.at(0, y), FACE) << "mode " << mode << " row " << y;
    }
}

}  // namespace
