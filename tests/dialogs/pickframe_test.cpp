// The frame picker with 16 x 32 frames on the 320 x 200 screen: cells of
// 17 x 33, 18 columns of 5 rows, filled column by column.
#include "dialogs/k2cemod.h"
#include "support/dlgfix.h"

using namespace dlgfix;

namespace {

// Every script line carries its own newline, so clicks can be joined with each other and with key
// or move lines without a separator.
std::string click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

// The middle of the cell of the f-th frame on the screen.
std::string cell(int f) { return click((f / 5) * 17 + 9, (f % 5) * 33 + 29); }

// Both points are button centres: the boxes span 309 to 319 and 42 to 52 across, and 0 to 10 down.
const std::string kNext = click(314, 5), kBack = click(47, 5);

std::string times(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

class PickFrame : public DlgTest {
protected:
    // Run this before each case. It puts edframe back to 3, a frame that no case expects to pick,
    // so a 3 after the run means that nothing was picked.
    void use(int frames) {
        start(1, 16, 32, frames);
        edframe = 3;
    }
};

TEST_F(PickFrame, ClickPicksTheFrameUnderThePointer) {
    // Frame f fills 16 x 32 pixels from x = (f / 5) * 17 + 1 and y = (f % 5) * 33 + 13. Frame 7
    // covers (18, 79) to (33, 110), so x = 34 and y = 111 hit the gaps and y = 112 is already
    // frame 8. With 30 frames the columns from 6 on are empty, which is why (111, 29) and (305,
    // 29) pick nothing although they lie inside cells.
    struct Case {
        int x, y, picked;  // -1: nothing, Esc then leaves
    } cases[] = {
        {26, 95, 7},   {1, 13, 0},    {16, 44, 0},  {0, 20, -1},   {17, 20, -1},  {18, 20, 5},
        {34, 95, -1},  {26, 111, -1}, {26, 112, 8}, {101, 29, 25}, {111, 29, -1}, {305, 29, -1},
        {306, 29, -1}, {9, 177, -1},  {9, 12, -1},  {9, 176, 4},   {94, 161, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        use(30);
        feed(click(c.x, c.y) + "key esc\n");
        run(pickframe);
        EXPECT_EQ(edframe, c.picked < 0 ? 3 : c.picked);
        // A pick closes the dialog at once and leaves the Esc line unread; a miss keeps it open
        // until Esc is read.
        EXPECT_EQ(allread(), c.picked < 0);
    }
}

TEST_F(PickFrame, GridShowsEveryFrameAtFullSize) {
    use(30);
    // The pointer is parked in the screen's corner, away from the grid and the label.
    feed("move 319 199\nshot " + path("grid.png") + "\nkey esc\n");
    run(pickframe);
    screenfix::Shot s = fromfile("grid.png");
    for (int f : {0, 7, 29}) {
        // Mismatches are counted so that a wrong frame gives one failure instead of up to 512.
        int x0 = (f / 5) * 17 + 1, y0 = (f % 5) * 33 + 13, bad = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) bad += s.at(x0 + x, y0 + y) != framepix(f, x, y);
        EXPECT_EQ(bad, 0) << "frame " << f;
    }
    screenfix::expectbox(s, 0, 0, 40, 10, screenfix::raisededges(kCols), "label");
    EXPECT_TRUE(textshown(s, 2, 2, "0", TEXT));
    screenfix::expectbox(s, 42, 0, 52, 10, screenfix::raisededges(kCols), "<");
    screenfix::expectbox(s, 309, 0, 319, 10, screenfix::raisededges(kCols), ">");
    EXPECT_EQ(s.at(0, 12), FEAL);  // grid panel (0, 12)-(307, 178)
    EXPECT_EQ(s.at(307, 178), FEAS);
    EXPECT_EQ(s.at(120, 50), FACE);  // column 7 is empty
}

TEST_F(PickFrame, HoverLabelShowsTheFrameNumber) {
    use(30);
    // Column 34 is the gap right of frame 7, so the second shot shows whether leaving a frame
    // wipes its number from the label.
    feed("move 200 190\nmove 26 95\nshot " + path("on.png") + "\nmove 34 95\nshot " + path("gap.png") + "\nkey esc\n");
    run(pickframe);
    screenfix::Shot on = fromfile("on.png"), gap = fromfile("gap.png");
    EXPECT_TRUE(textshown(on, 2, 2, "7", TEXT));
    for (int y = 2; y < 9; ++y)
        for (int x = 2; x < 38; ++x) ASSERT_EQ(gap.at(x, y), FACE) << x << "," << y;
}

// Scrolling moves by one column; the last step is corrected so that the
// column holding the last frame stays the last one shown.
TEST_F(PickFrame, ScrollingByOneColumn) {
    // The button cases at the end of the table show that the border pixels don't react: 309 and
    // 319 do nothing, while 310, 311 and 318 scroll.
    struct Case {
        int frames;
        std::string clicks;
        int first;  // frame in the first cell afterwards
    } cases[] = {
        {100, kNext, 5},
        {100, times(kNext, 19), 95},
        {100, times(kNext, 20), 95},  // 100 corrected to 95
        {100, times(kNext, 19) + kBack, 90},
        {100, kBack, 0},
        {96, times(kNext, 19), 95},
        {96, times(kNext, 21), 95},  // dimmed at 95
        {100, click(309, 5), 0},
        {100, click(310, 5), 5},
        {100, click(319, 5), 0},
        {100, click(314, 10), 0},
        {100, click(311, 1) + click(318, 9), 10},
        {100, times(kNext, 2) + click(42, 5) + click(52, 5), 10},
        {100, times(kNext, 2) + click(43, 1) + click(51, 9), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, then:\n" + c.clicks);
        use(c.frames);
        // Picking the first cell turns the scroll position into a frame number: after one step its
        // pick is frame 5. The pick also ends the run, so no Esc is needed.
        feed(c.clicks + cell(0));
        run(pickframe);
        EXPECT_EQ(edframe, c.first);
    }
}

TEST_F(PickFrame, ForwardButtonDimmedOnTheLastFrame) {
    // The button is dimmed when the first cell holds the last frame, not when the last frame is
    // merely in view: 19 steps lead to frame 95, the last of 96 but not of 100.
    struct Case {
        int frames, clicks;
        bool dimmed;
    } cases[] = {{96, 19, true}, {100, 19, false}, {1, 0, true}, {2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames");
        use(c.frames);
        feed(times(kNext, c.clicks) + "move 200 190\nshot " + path("d.png") + "\nkey esc\n");
        run(pickframe);
        screenfix::Shot s = fromfile("d.png");
        screenfix::expectbox(s, 309, 0, 319, 10,
                             c.dimmed ? screenfix::sunkenedges(kCols) : screenfix::raisededges(kCols), ">");
        EXPECT_TRUE(textshown(s, 2, 2, "0", TEXT)) << "label after a full redraw";
    }
}

}  // namespace
