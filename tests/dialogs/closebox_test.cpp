// "Quit without saving?" in mode 1: xc = 159, ty = 88; "Yes" is the box
// (140, 98)-(161, 108), "No" (163, 98)-(178, 108), both hit strictly inside.
#include "dialogs/k2cemod.h"
#include "support/dlgfix.h"

using namespace dlgfix;

namespace {

// Asks the quit question with scripted input and checks the char that gpclosebox returns, 0 for
// yes and 1 for no. The other test takes a screen shot while the question waits and checks its
// texts and frame.
class CloseBox : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        start(1, 16, 32, 30);
    }
};

TEST_F(CloseBox, AnswersByKeyAndByClick) {
    // A click on a border is followed by the key for the opposite answer: (140, 99) touches the
    // edge of "Yes", then n must give 1. Had the click counted, the result would be 0 and the n
    // would stay unread.
    struct Case {
        const char* in;
        int answer;
    } cases[] = {
        {"key y\n", 0},
        {"key Y\n", 0},
        {"key n\n", 1},
        {"key N\n", 1},
        {"key esc\nkey y\n", 0},
        {"key f10\nkey n\n", 1},
        {"click 141 99\n", 0},
        {"click 160 107\n", 0},
        {"click 140 99\nkey n\n", 1},
        {"click 141 98\nkey n\n", 1},
        {"click 141 108\nkey n\n", 1},
        {"click 161 100\nkey n\n", 1},
        {"click 164 100\n", 1},
        {"click 177 107\n", 1},
        {"click 163 100\nkey y\n", 0},
        {"click 178 100\nkey y\n", 0},
        {"click 170 100 right\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        feed(c.in);
        // 9 is neither answer.
        char got = 9;
        run([&] { got = gpclosebox(); });
        EXPECT_EQ(got, c.answer);
        EXPECT_TRUE(allread());
    }
}

TEST_F(CloseBox, Layout) {
    feed("move 5 5\nshot " + path("q.png") + "\nkey n\n");
    run([] { gpclosebox(); });
    k2test::IndexedPng img = png(path("q.png"));
    // Twenty characters of 6 pixels are 120 wide, so the text starts 60 left of the centre, 159.
    EXPECT_TRUE(textshown(img, 159 - 60, 90, "Quit without saving?", TEXT));
    EXPECT_TRUE(textshown(img, 160 - 60, 91, "Quit without saving?", DTEX, TEXT));
    EXPECT_TRUE(textshown(img, 142, 100, "Yes", TEXT));
    EXPECT_TRUE(textshown(img, 165, 100, "No", TEXT));
    screenfix::Shot s;
    s.p.width = img.width;
    s.p.height = img.height;
    s.p.index = img.index;
    screenfix::expectbox(s, 89, 88, 229, 110, screenfix::raisededges(kCols), "box");
}

}  // namespace
