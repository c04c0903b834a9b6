// The script editor: appending, truncating, toggling, quantities, the
// selector, scrolling, the row gaps, the preview and its size limit.
#include "dialogs/k2cemod.h"
#include <vector>

#include "support/dlgfix.h"

using namespace dlgfix;

namespace {

// The op column of list row r, and its quantity column.
std::string oprow(int r, const char* button = "") {
    // Row r is a box from y = (r + 3) * 10 to 9 pixels below, so this clicks its middle: y = 35
    // for row 0 and 185 for row 15.
    return "click 20 " + std::to_string((r + 3) * 10 + 5) + " " + button + "\n";
}

std::string quantity(int r, const std::string& text) {
    std::string s = "click 60 " + std::to_string((r + 3) * 10 + 5) + "\n";
    // Quantities go up to 9999, so five backspaces are enough to empty the field before typing.
    for (int i = 0; i < 5; ++i) s += "key backspace\n";
    return s + "type " + text + "\nkey enter\n";
}

// Script s becomes ops (a string of F and W) with the given quantities.
void setscript(int s, const std::string& ops, const std::vector<int>& q) {
    // The op bytes are the letters themselves, and 255 ends the list, so ops can be written and
    // compared as plain strings.
    for (size_t i = 0; i < ops.size(); ++i) scrops[s].list[i] = uint8_t(ops[i]);
    scrops[s].list[ops.size()] = 255;
    size_t i = 0;
    // Only the quantities given are written; later entries keep what an earlier case left there.
    for (int v : q) squant[s].quan[i++] = uint16_t(v);
}

std::string ops(int s) {
    std::string r;
    // The limit of 200 stops the loop if a script has lost its end mark.
    for (int i = 0; i < 200 && scrops[s].list[i] != 255; ++i) r += char(scrops[s].list[i]);
    return r;
}

class Scripted : public DlgTest {
protected:
    // The base set-up comes first. Script 0 is then selected because most tests below fill and
    // read that one; 30 frames make 29 the highest frame number.
    void SetUp() override {
        DlgTest::SetUp();
        start(1, 16, 16, 30);
        anistr = 0;
    }
};

TEST_F(Scripted, EmptyScriptGrowsByFrameAndWait) {
    // One click on an empty script adds both F and W, the wait starting at 20. After that each
    // click on the end mark adds one op with quantity 0, the opposite of the last: F at row 2,
    // then W at row 3.
    feed(oprow(0) + oprow(2) + oprow(3) + "key esc\n");
    run(scripted);
    EXPECT_EQ(ops(0), "FWFW");
    EXPECT_EQ(squant[0].quan[0], 0);
    EXPECT_EQ(squant[0].quan[1], 20);
    EXPECT_EQ(squant[0].quan[2], 0);
    EXPECT_EQ(squant[0].quan[3], 0);
    EXPECT_EQ(scrops[0].list[4], 255);
}

TEST_F(Scripted, OpColumnToggleTruncateAppend) {
    // A right click on an op puts the end mark in its place, and rows beyond the mark ignore
    // clicks. In the second case the script is cut to F with the mark on row 1, so the clicks on
    // rows 3 and 2 change nothing. In the third the click lands on the mark itself and appends W,
    // whose old quantity 10 becomes 0.
    struct Case {
        const char* ops;
        std::vector<int> q;
        std::string clicks;
        const char* want;
        int q0, q1;
    } cases[] = {
        {"FWFW", {1, 10, 2, 10}, oprow(1, "right"), "F", 1, 10},
        {"FWFW", {1, 10, 2, 10}, oprow(1, "right") + oprow(3) + oprow(2, "right") + oprow(2), "F", 1, 10},
        {"FWFW", {1, 10, 2, 10}, oprow(1, "right") + oprow(1), "FW", 1, 0},
        {"W", {50}, oprow(0), "F", 29, 0},        // Wait 50 to Frame, clamped
        {"F", {7}, oprow(0), "W", 7, 0},          // the quantity stays
        {"F", {7}, oprow(0, "both"), "W", 7, 0},  // left counts first
        {"F", {7}, oprow(0, "right"), "", 7, 0},
        {"F", {7}, oprow(1, "right"), "FW", 7, 0},  // any button appends
        {"FW", {3, 4}, oprow(2, "right") + oprow(4), "FWF", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ops) + " then " + c.clicks);
        setscript(0, c.ops, c.q);
        feed(c.clicks + "key esc\n");
        run(scripted);
        EXPECT_TRUE(allread());
        EXPECT_EQ(ops(0), c.want);
        EXPECT_EQ(squant[0].quan[0], c.q0);
        // The second quantity counts only while the script has a second op; for shorter results q1
        // is not compared.
        if (std::strlen(c.want) > 1) {
            EXPECT_EQ(squant[0].quan[1], c.q1);
        }
    }
}

TEST_F(Scripted, RowsPastTheEndShowNothing) {
    setscript(0, "FWFW", {1, 10, 2, 10});
    // The cut leaves the old ops of rows 2 and 3 behind the end mark, so this also shows that the
    // list is not drawn past the mark.
    feed(oprow(1, "right") + "move 300 190\nshot " + path("t.png") + "\nkey esc\n");
    run(scripted);
    screenfix::Shot s = fromfile("t.png");
    // Only the inside of each row is compared; x from 36 to 38 is skipped because the borders
    // between the two columns lie there.
    for (int r = 2; r < 16; ++r)
        for (int y = (r + 3) * 10 + 1; y < (r + 4) * 10 - 1; ++y)
            for (int x = 4; x < 86; ++x)
                if (x < 36 || x > 38) {
                    ASSERT_EQ(s.at(x, y), DISB) << "row " << r << " (" << x << ", " << y << ")";
                }
    EXPECT_TRUE(textshown(s, 5, 32, "Frame", TEXT));
    EXPECT_TRUE(textshown(s, 40, 32, "1", TEXT));
    EXPECT_TRUE(textshown(s, 5, 42, "End", TEXT));
}

TEST_F(Scripted, QuantitiesAreClamped) {
    // Ten frames make 9 the upper limit for a Frame quantity, while a Wait may go up to 9999.
    start(1, 16, 16, 10);
    // Negative input ends at the upper limit, -1 as 9999 for a Wait and -3 as 9 for a Frame. The
    // field takes four characters, so 12345 becomes 1234, and text without digits gives 0.
    struct Case {
        const char* ops;
        int row;
        const char* typed;
        int want;
    } cases[] = {
        {"WF", 0, "-1", 9999}, {"WF", 0, "12345", 1234}, {"WF", 0, "9999", 9999}, {"WF", 1, "12", 9},
        {"WF", 1, "-3", 9},    {"WF", 1, "x", 0},        {"FW", 0, "9", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ops) + " row " + std::to_string(c.row) + " typed " + c.typed);
        setscript(0, c.ops, {5, 5});
        feed(quantity(c.row, c.typed) + "key esc\n");
        run(scripted);
        EXPECT_TRUE(allread());
        EXPECT_EQ(squant[0].quan[c.row], c.want);
        // With two ops, 1 - row is the other one, whose quantity must stay at 5.
        EXPECT_EQ(squant[0].quan[1 - c.row], 5);
        EXPECT_EQ(ops(0), c.ops);
    }
    // The end mark's row has no quantity to edit: the digits are ignored
    // and Enter leaves the editor.
    setscript(0, "WF", {5, 5});
    // setscript wrote only two quantities, so the third is set here to have a known value to
    // compare with.
    squant[0].quan[2] = 5;
    feed(quantity(2, "7") + "key esc\n");
    run(scripted);
    // Enter has already closed the editor, so the Esc line is left over.
    EXPECT_FALSE(allread());
    EXPECT_EQ(squant[0].quan[2], 5);
}

TEST_F(Scripted, RowGapsAndColumnEdges) {
    // Row 0 is the box (3, 30) to (36, 39) and only its inside reacts: x from 4 to 35 and y from
    // 31 to 38.
    struct Case {
        int x, y;
        bool appends;
    } cases[] = {
        {20, 30, false}, {20, 31, true},  {20, 38, true}, {20, 39, false},
        {20, 40, false}, {20, 41, false},  // row 1, past the end mark
        {3, 35, false},  {4, 35, true},   {35, 35, true}, {36, 35, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        setscript(0, "", {});
        feed("click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nkey esc\n");
        run(scripted);
        EXPECT_EQ(ops(0), c.appends ? "FW" : "");
    }
}

TEST_F(Scripted, SelectorWrapsAroundTheFourWalkingScripts) {
    // The scripts run 0 Left, 1 Right, 2 Up, 3 Down. The last two cases click the outer border of
    // each button, x = 30 and x = 98, and must leave the selection alone.
    struct Case {
        int from;
        const char* click;
        int to;
        const char* name;
    } cases[] = {
        {3, "click 93 15\n", 0, "Left"},  {0, "click 35 15\n", 3, "Down"},  {1, "click 93 15\n", 2, "Up"},
        {2, "click 35 15\n", 1, "Right"}, {1, "click 30 15\n", 1, "Right"}, {1, "click 98 15\n", 1, "Right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.click);
        anistr = c.from;
        feed(std::string(c.click) + "move 300 190\nshot " + path("sel.png") + "\nkey esc\n");
        run(scripted);
        EXPECT_EQ(anistr, c.to);
        screenfix::Shot s = fromfile("sel.png");
        EXPECT_TRUE(textshown(s, 44, 12, c.name, TEXT));
        screenfix::expectbox(s, 30, 10, 40, 20, screenfix::raisededges(kCols), "<");
        screenfix::expectbox(s, 88, 10, 98, 20, screenfix::raisededges(kCols), ">");
    }
}

// Appending stops at 198 ops and the end mark; the end mark is reached by
// scrolling it onto the last row.
TEST_F(Scripted, AppendingStopsAt198Ops) {
    // 197 ops leave room for one more and 198 leave none, so both must end with 198 ops.
    for (int n : {197, 198}) {
        SCOPED_TRACE(n);
        std::string o;
        for (int i = 0; i < n; ++i) o += i % 2 ? 'W' : 'F';
        setscript(0, o, {});
        std::string s;
        // Each click scrolls by one op. With 197 ops, 182 clicks put op 182 on row 0 and the end
        // mark, at index 197, on row 15, where the next click appends.
        for (int i = 0; i < n - 15; ++i) s += "click 93 185\n";
        feed(s + oprow(15) + "key esc\n");
        run(scripted);
        EXPECT_EQ(ops(0).size(), 198u);
        EXPECT_EQ(scrops[0].list[198], 255);
    }
}

// Mode 1 has 16 rows. A script of 20 ops (and the end mark) scrolls by one
// op per click until the end mark sits on the last row.
TEST_F(Scripted, ScrollingDownStopsAtTheEndMark) {
    std::string o;
    for (int i = 0; i < 20; ++i) o += i % 2 ? 'W' : 'F';
    // Each quantity equals its op's index, so the number shown on row 0 tells how far the list has
    // scrolled.
    setscript(0, o, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    const std::string down = "click 93 185\n", up = "click 93 35\n";
    // The pointer is moved off the buttons before every shot so that it can't cover what is
    // compared.
    std::string s = "move 300 190\nshot " + path("0.png") + "\n" + down + "move 300 190\nshot " + path("1.png") + "\n";
    for (int i = 0; i < 4; ++i) s += down;
    s += "move 300 190\nshot " + path("5.png") + "\n" + down + down + "move 300 190\nshot " + path("5b.png") + "\n";
    s += up + "move 300 190\nshot " + path("4.png") + "\nkey esc\n";
    feed(s);
    run(scripted);
    // The end mark has index 20 and reaches row 15 when op 5 is on row 0. From there the down
    // button is drawn sunken and two more clicks change nothing; one click up raises it again.
    struct Want {
        const char* shot;
        int first;    // op in row 0
        bool raised;  // the down button
    } want[] = {{"0.png", 0, true}, {"1.png", 1, true}, {"5.png", 5, false}, {"5b.png", 5, false}, {"4.png", 4, true}};
    for (const Want& w : want) {
        SCOPED_TRACE(w.shot);
        screenfix::Shot sc = fromfile(w.shot);
        screenfix::expectbox(sc, 88, 180, 98, 189,
                             w.raised ? screenfix::raisededges(kCols) : screenfix::sunkenedges(kCols), "down");
        screenfix::expectbox(sc, 88, 30, 98, 39, screenfix::raisededges(kCols), "up");
        EXPECT_TRUE(textshown(sc, 5, 32, w.first % 2 ? "Wait" : "Frame", TEXT));
        EXPECT_TRUE(textshown(sc, 40, 32, std::to_string(w.first), TEXT));
        int last = w.first + 15;
        EXPECT_TRUE(textshown(sc, 5, 182, last == 20 ? "End" : last % 2 ? "Wait" : "Frame", TEXT));
    }
}

// The preview keeps time by the clock: Frame 0, Wait 100, Frame 1, Wait 100.
// A frame never changes before its wait is over; the host's clock moves at
// every poll, so a change may come a few units late.
TEST_F(Scripted, PreviewPacedByTheClock) {
    setscript(0, "FWFW", {0, 100, 1, 100});
    // One round takes 200 units: frame 0 until 100, frame 1 until 200, then frame 0 again. 99 and
    // 199 are the last units before a change, where an early one would show; 130 and 230 leave
    // room for a late one.
    struct Want {
        int t, frame;
    } want[] = {{5, 0}, {90, 0}, {99, 0}, {130, 1}, {190, 1}, {199, 1}, {230, 0}, {290, 0}};
    std::string s;
    int t = 0;
    for (const Want& w : want) {
        // The times in the table are absolute but wait takes a span, so each step waits for the
        // difference: 5, then 85, then 9.
        s += "wait " + std::to_string(w.t - t) + "\nshot " + path(std::to_string(w.t) + ".png") + "\n";
        t = w.t;
    }
    feed("move 300 190\n" + s + "key esc\n");
    run(scripted);
    for (const Want& w : want) {
        screenfix::Shot sc = fromfile(std::to_string(w.t) + ".png");
        int bad = 0;
        // The preview's top left pixel is (103, 0), so a 16 x 16 frame ends at x = 118 and y = 15,
        // just inside the border at 102, 119 and 16.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) bad += sc.at(103 + x, y) != framepix(w.frame, x, y);
        EXPECT_EQ(bad, 0) << "at " << w.t << " frame " << w.frame;
        // The border; the frame covers its top line.
        EXPECT_EQ(sc.at(102, 5), LIGH);
        EXPECT_EQ(sc.at(119, 5), SHAD);
        EXPECT_EQ(sc.at(110, 16), SHAD);
    }
}

// A character too large for the preview: the message, no frame, and the
// border cut at the screen's edge.
TEST_F(Scripted, TooLargeToDisplay) {
    // 216 is the narrowest width tried here that counts as too large. The height of 201 exceeds
    // the 200 screen lines; in that case no border is drawn, and its bottom line would lie off the
    // screen anyway.
    struct Case {
        int w, h;
        bool border;
    } cases[] = {{230, 40, true}, {230, 150, true}, {216, 40, true}, {100, 201, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        start(1, c.w, c.h, 3);
        setscript(0, "FW", {1, 10});
        // The wait of 30 outlasts the script's 10, so the preview has had time to draw frame 1 if
        // it were going to.
        feed("move 90 190\nwait 30\nshot " + path("big.png") + "\nkey esc\n");
        run(scripted);
        screenfix::Shot s = fromfile("big.png");
        int shown = 0;
        // Twenty pixels of row 1 are compared with frame 1. One or two may match the background by
        // chance, so fewer than three still counts as no frame.
        for (int x = 0; x < 20; ++x) shown += s.at(103 + x, 1) == framepix(1, x, 1);
        EXPECT_LT(shown, 3);
        if (c.border) {
            EXPECT_EQ(s.at(102, 0), FEAL);
            EXPECT_EQ(s.at(318, 0), LIGH);
            EXPECT_EQ(s.at(102, c.h), FACE);
            EXPECT_EQ(s.at(103, c.h), SHAD);
        } else {
            EXPECT_EQ(s.at(102, 0), 0);
        }
        EXPECT_TRUE(textshown(s, 105, 97, "CHR is too large to display.", TEXT));
    }
}

TEST_F(Scripted, Mode3HasFortyFourRows) {
    start(3, 16, 16, 30);
    setscript(0, "FW", {2, 30});
    // The shot comes before the click on the down button, so it shows the list unscrolled.
    feed("move 600 400\nshot " + path("m3.png") + "\n" + "click 93 465\nkey esc\n");
    run(scripted);
    screenfix::Shot s = fromfile("m3.png");
    screenfix::expectbox(s, 0, 0, 100, 479, screenfix::raisededges(kCols), "panel");
    // Row 43 starts at (43 + 3) * 10 = 460 and is the last of the 44 rows.
    screenfix::expectbox(s, 3, 460, 36, 469, screenfix::sunkenedges(kCols), "row 43");
    // Two ops and the end mark fit on the list, so there is nothing to scroll and the button is
    // sunken from the start.
    screenfix::expectbox(s, 88, 460, 98, 469, screenfix::sunkenedges(kCols), "down");
    EXPECT_TRUE(textshown(s, 5, 52, "End", TEXT));
    EXPECT_EQ(ops(0), "FW");
}

}  // namespace
