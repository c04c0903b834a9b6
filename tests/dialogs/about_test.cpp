// The About box in mode 1 (box (89, 75)-(229, 125)): its lines, closing on
// any input, the hidden trigger that needs Ctrl, and the reveal a key stops.
#include <vector>

#include "dialogs/k2cemod.h"
#include "support/dlgfix.h"

using namespace dlgfix;

namespace {

constexpr int TX = 89, TY = 75;

class About : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        start(1, 16, 32, 30);
        const uint8_t* d = pc::dac_entries();
        pal.assign(d, d + 768);
    }
    std::vector<uint8_t> pal;
};

TEST_F(About, FiveCentredLinesWithShadows) {
    feed("move 5 5\nshot " + path("about.png") + "\nkey a\n");
    run(gpabout);
    k2test::IndexedPng img = png(path("about.png"));
    struct Line {
        const char* s;
        int y;
    } lines[] = {
        {"About", 2}, {"K2 CHR Graphic Editor", 13}, {"v1.5", 21}, {"by the k2chr team", 29}, {"05/22/00", 37}};
    for (const Line& l : lines) {
        int n = int(std::strlen(l.s));
        int x = TX + 70 - n * 6 / 2;
        EXPECT_TRUE(textshown(img, x, TY + l.y, l.s, TEXT)) << l.s;
        EXPECT_TRUE(textshown(img, x + 1, TY + l.y + 1, l.s, DTEX, TEXT)) << l.s;
        EXPECT_GT(x, TX) << l.s << " fits inside the box";
        EXPECT_LT(x + n * 6 - 1, TX + 140) << l.s << " fits inside the box";
    }
    screenfix::Shot s;
    s.p.width = img.width;
    s.p.height = img.height;
    s.p.index = img.index;
    screenfix::expectbox(s, TX, TY, TX + 140, TY + 50, screenfix::raisededges(kCols), "box");
}

TEST_F(About, ClosesOnAnyKeyOrClick) {
    for (const char* in : {"key a\n", "key f1\n", "key esc\n", "click 150 100\n", "click 5 5 right\n", "click 5 198\n",
                           "click 89 125\n"}) {
        SCOPED_TRACE(in);
        feed(in);
        run(gpabout);
        EXPECT_TRUE(allread());
        // The editor screen is back: its "Close" button, raised.
        screenfix::expectbox(shot(), 1, 1, 40, 11, screenfix::raisededges(kCols), "Close");
    }
}

// The trigger: a click on the last four rows of the screen's first ten
// columns, or on the box's bottom left corner, with Ctrl held.
TEST_F(About, HiddenTriggerNeedsCtrlAndItsCorner) {
    struct Case {
        int x, y;
        bool ctrl, asks;
    } cases[] = {
        {9, 196, true, true},   {0, 199, true, true},   {10, 196, true, false},
        {9, 195, true, false},  {89, 125, true, true},  {90, 125, true, false},
        {89, 124, true, false}, {9, 196, false, false}, {89, 125, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.ctrl ? " with Ctrl" : ""));
        std::string q = path(std::to_string(c.x) + "_" + std::to_string(c.y) + (c.ctrl ? "c" : "") + ".png");
        // Asked: the question waits for its key, so the shot shows it and
        // the answer is read. Not asked: the box has closed at once.
        feed(std::string("hold ctrl ") + (c.ctrl ? "on" : "off") + "\nclick " + std::to_string(c.x) + " " +
             std::to_string(c.y) + "\nshot " + q + "\nkey n\n");
        run(gpabout);
        EXPECT_EQ(allread(), c.asks);
        EXPECT_EQ(k2test::file_exists(q), c.asks);
        if (c.asks) {
            EXPECT_TRUE(textshown(png(q), 12, 12, "Initiate the secret large breasted stuff? Y/N", TEXT));
        }
        EXPECT_EQ(std::vector<uint8_t>(pc::dac_entries(), pc::dac_entries() + 768), pal) << "no picture shown";
    }
}

TEST_F(About, KeyStopsTheRevealAndThePaletteComesBack) {
    // The shift state is read once the button is up; the wait lets that
    // happen before Ctrl is let go (Ctrl+Y would be code 25).
    feed("hold ctrl on\nclick 5 198\nwait 2\nhold ctrl off\nkey y\nwait 50\nkey a\nshot " + path("s.png") +
         "\nkey b\n");
    run(gpabout);
    EXPECT_TRUE(allread());
    EXPECT_EQ(std::vector<uint8_t>(pc::dac_entries(), pc::dac_entries() + 768), pal);
    k2test::IndexedPng img = png(path("s.png"));
    for (int i = 0; i < 768; ++i) ASSERT_EQ(img.palette[size_t(i)], secpal[i] * 4 + secpal[i] / 16) << i;
    EXPECT_TRUE(textshown(img, 22, 1, "Hey hey all you mammophiles, the moment you've", 1));
    EXPECT_TRUE(textshown(img, 61, 10, "all been waiting for has arrived!", 1));
    EXPECT_TRUE(textshown(img, 136, 130, "Breasts!", 1));
    EXPECT_TRUE(textshown(img, 49, 189, "Show's over. Press a key to finish...", 1));
    // Partly risen: the bottom line holds a picture row, mirrored on the
    // left; the middle of the screen is still empty.
    for (int i = 0; i < kSecretW; ++i) {
        ASSERT_NE(img.at(320 - 126 + i, 199), 0) << i;
        ASSERT_EQ(img.at(125 - i, 199), img.at(320 - 126 + i, 199)) << i;
    }
    EXPECT_EQ(img.at(250, 100), 0);
    EXPECT_EQ(img.at(60, 100), 0);
}

}  // namespace
