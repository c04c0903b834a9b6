// The button panel's hit areas against the button boxes and the editor's
// documented click areas.
#include <gtest/gtest.h>

#include <utility>

#include "editor/edpanel.h"
#include "editor/edview.h"

namespace {

struct hitcase {
    panelbutton b;
    int x1, y1, x2, y2;  // hit area, inclusive
};

const hitcase hits[] = {
    {pbclose, 2, 2, 39, 10},       {pbabout, 43, 2, 81, 10},   {pbnew, 2, 14, 39, 22},    {pbmode, 43, 14, 81, 22},
    {pbload, 2, 27, 27, 34},       {pbqsv, 31, 26, 52, 34},    {pbsave, 56, 26, 81, 34},  {pbstats, 2, 50, 40, 58},
    {pbundo, 44, 50, 81, 58},      {pbframe, 2, 63, 40, 71},   {pbshape, 44, 63, 81, 71}, {pbpaste, 2, 75, 40, 83},
    {pbmask, 44, 75, 81, 83},      {pbcounter, 2, 88, 81, 96}, {pbprev, 2, 100, 9, 108},  {pbnext, 74, 100, 81, 108},
    {pbscripts, 13, 100, 70, 108},
};

struct Panel : testing::Test {
    int8_t keep = clipstats;
    void SetUp() override { clipstats = 1; }
    void TearDown() override { clipstats = keep; }
};

// Each corner of a hit area hits its button, and each point just outside a
// corner hits another button or none; every hit area lies in its box and
// in the panel's click region.
TEST_F(Panel, HitAreasEndWhereTheyShould) {
    for (const hitcase& h : hits) {
        SCOPED_TRACE(panellabel(h.b));
        const panelrect& box = panelbox(h.b);
        EXPECT_TRUE(box.x1 < h.x1 && h.x2 < box.x2 && box.y1 < h.y1 && h.y2 < box.y2);
        for (int x : {h.x1, h.x2})
            for (int y : {h.y1, h.y2}) {
                EXPECT_TRUE(onpanel(x, y)) << x << "," << y;
                EXPECT_EQ(panelhit(x, y), h.b) << x << "," << y;
            }
        for (auto [x, y] : {std::pair{h.x1 - 1, h.y1}, {h.x1, h.y1 - 1}, {h.x2 + 1, h.y2}, {h.x2, h.y2 + 1}})
            EXPECT_NE(panelhit(x, y), h.b) << x << "," << y;
    }
}

TEST_F(Panel, LoadTakesNoClickOnItsSecondRow) {
    EXPECT_EQ(panelhit(10, 26), pbcount);
    EXPECT_EQ(panelhit(10, 27), pbload);
}

TEST_F(Panel, DisplayOnlyBoxesAndAnEmptyClipboardTakeNoClicks) {
    EXPECT_EQ(panelhit(40, 42), pbcount);   // the file name
    EXPECT_EQ(panelhit(40, 115), pbcount);  // the read-out
    EXPECT_EQ(panelhit(20, 80), pbpaste);
    clipstats = 0;
    EXPECT_EQ(panelhit(20, 80), pbcount);
    EXPECT_EQ(panelhit(60, 80), pbcount);
    EXPECT_EQ(panelhit(20, 67), pbframe);
}

}  // namespace
