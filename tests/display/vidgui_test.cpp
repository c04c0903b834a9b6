// Bevelled boxes, the dimming stipple, centred and shadowed text.
#include <cstring>

#include "support/screenfix.h"

using namespace screenfix;

namespace {

// Colours all different, so every pixel tells which step drew it.
const uint8_t testcols[9] = {201, 202, 203, 204, 205, 206, 207, 208, 209};
enum { TEXT = 201, DTEX, HIGH, FACE, DISB, SHAD, LIGH, FEAL, FEAS };

class GuiTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::memcpy(saved, gcols, 9);
        std::memcpy(gcols, testcols, 9);
        startmode(GetParam());
    }
    void TearDown() override {
        std::memcpy(gcols, saved, 9);
        stopmode();
    }
    uint8_t saved[9];
};

const Edges raised = raisededges(testcols);
const Edges sunken = sunkenedges(testcols);

TEST_P(GuiTest, RaisedBoxWithShadowedLabel) {
    guidrawb(10, 20, 60, 30, "Save");
    const Shot s = drawn();
    expectbox(s, 10, 20, 60, 30, raised, "raised");
    expectlabel(s, 12, 22, "Save", TEXT, DTEX, FACE, "raised");
    EXPECT_EQ(s.at(55, 25), FACE);
    EXPECT_EQ(s.at(9, 20), 0);
    EXPECT_EQ(s.at(61, 31), 0);
}

TEST_P(GuiTest, SunkenBoxLabelOneLowerNoShadow) {
    guidrawbc(10, 20, 60, 30, "Save");
    const Shot s = drawn();
    expectbox(s, 10, 20, 60, 30, sunken, "sunken");
    expectlabel(s, 13, 23, "Save", TEXT, -1, DISB, "sunken");
}

TEST_P(GuiTest, DisabledBoxDarkLabel) {
    guidrawbd(10, 20, 60, 30, "Mask");
    const Shot s = drawn();
    expectbox(s, 10, 20, 60, 30, sunken, "disabled");
    expectlabel(s, 12, 22, "Mask", DTEX, -1, DISB, "disabled");
}

TEST_P(GuiTest, EmptyLabelDrawsOnlyTheBox) {
    guidrawb(10, 20, 60, 30, "");
    guidrawbc(70, 20, 120, 30, "");
    const Shot s = drawn();
    for (int y = 21; y < 30; ++y)
        for (int x = 11; x < 60; ++x) {
            ASSERT_EQ(s.at(x, y), FACE);
            ASSERT_EQ(s.at(x + 60, y), DISB);
        }
}

// One pixel high: every step runs in order and the last corner plots win.
TEST_P(GuiTest, ThinBoxesLastCornerWins) {
    guidrawb(10, 20, 20, 20, "");
    guidrawbc(10, 30, 20, 30, "");
    guidrawb(30, 20, 30, 28, "");
    const Shot s = drawn();
    EXPECT_EQ(s.at(10, 20), FACE);  // FEAL, then the bottom-left FACE
    EXPECT_EQ(s.at(20, 20), FACE);  // FEAS, then the top-right FACE
    EXPECT_EQ(s.at(15, 20), SHAD);  // bottom edge over top edge
    EXPECT_EQ(s.at(15, 30), LIGH);
    EXPECT_EQ(s.at(30, 20), FACE);  // FEAL, then the top-right FACE
    EXPECT_EQ(s.at(30, 28), FACE);  // FEAS, then bottom-left FACE
    EXPECT_EQ(s.at(30, 24), SHAD);  // right edge over left edge
}

TEST_P(GuiTest, StippleDimsEveryOtherPixel) {
    pattern();
    const Shot before = drawn();
    guisysgrey();
    const Shot after = drawn();
    EXPECT_EQ(after.at(0, 0), DTEX);
    EXPECT_EQ(after.at(1, 0), before.at(1, 0));
    for (int y = 0; y < int(sh); ++y)
        for (int x = 0; x < int(sw); ++x)
            ASSERT_EQ(after.at(x, y), (x + y) % 2 == 0 ? DTEX : before.at(x, y)) << x << "," << y;
}

TEST_P(GuiTest, CentredTextIsShownAtOnce) {
    gpasbfc(100, 50, "Press", 77);
    gpasbfc(100, 60, "S", 78);
    // Read without presenting: gpasbfc presents by itself.
    const Shot s = visible();
    expectlabel(s, 85, 50, "Press", 77, -1, 0, "five characters start at x-15");
    expectlabel(s, 97, 60, "S", 78, -1, 0, "one character starts at x-3");
}

TEST_P(GuiTest, ShadowedText) {
    bfons(40, 40, "Fill");
    expectlabel(drawn(), 40, 40, "Fill", TEXT, DTEX, 0, "bfons");
}

INSTANTIATE_TEST_SUITE_P(Modes, GuiTest, ::testing::Values(1, 2, 3));

TEST(GuiColours, Defaults) {
    const uint8_t want[9] = {255, 8, 239, 16, 12, 10, 20, 24, 8};
    EXPECT_EQ(0, std::memcmp(gcols, want, 9));
}

}  // namespace
