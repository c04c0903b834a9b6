// The six primitives behave the same in all three modes, seen both
// through getpix and in the scanned-out picture; off-screen parts are cut.
#include <tuple>
#include "videofix.h"

namespace {

// Runs the same drawing checks in modes 1, 2 and 3, so callers can rely on one behaviour. SetUp
// resets the machine before it enters the mode. The tests draw through the bound pointers and
// mostly compare shown() with a complete list of lit pixels, so a stray write fails as surely as a
// missing one; getpix is checked beside it.
class Prims : public VideoTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        InitVideo(GetParam());
    }
    // The visible picture after presenting.
    pc::Picture shown() {
        // Mode 3 draws into the back buffer, so without this call the picture would lack the
        // drawing. In modes 1 and 2 it does nothing.
        vesabuffer();
        return picture();
    }
    using Px = std::tuple<int, int, int>;
    // Lists pixels row by row from the left, the order lit() uses, so the vectors compare
    // directly. The corners must be given in ascending order, or the list is empty.
    static std::vector<Px> rect(int x1, int y1, int x2, int y2, int c) {
        std::vector<Px> v;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) v.emplace_back(x, y, c);
        return v;
    }
};

TEST_P(Prims, HlineEitherOrderBothEndsIncluded) {
    hline(10, 3, 5, 7);
    hline(7, 4, 7, 8);
    std::vector<Px> want = rect(5, 3, 10, 3, 7);
    want.emplace_back(7, 4, 8);
    EXPECT_EQ(lit(shown()), want);
    EXPECT_EQ(getpix(5, 3), 7);
    EXPECT_EQ(getpix(4, 3), 0);
}

TEST_P(Prims, VlineAndPlot) {
    vline(9, 12, 2, 0x105);  // low 8 bits only
    plot(0, 0, 3);
    std::vector<Px> want = {{0, 0, 3}};
    for (Px p : rect(9, 2, 9, 12, 5)) want.push_back(p);
    // Sorts by row and then column like lit(); the tuple's own order would compare x first.
    std::sort(want.begin(), want.end(), [](const Px& a, const Px& b) {
        return std::tie(std::get<1>(a), std::get<0>(a)) < std::tie(std::get<1>(b), std::get<0>(b));
    });
    EXPECT_EQ(lit(shown()), want);
    EXPECT_EQ(getpix(9, 12), 5);
}

TEST_P(Prims, BoxCornersInAnyOrder) {
    box(20, 30, 10, 25, 9);
    EXPECT_EQ(lit(shown()), rect(10, 25, 20, 30, 9));
}

TEST_P(Prims, ClsClearsEveryPixel) {
    box(0, 0, int(sw) - 1, int(sh) - 1, 4);
    pc::Picture p = shown();
    EXPECT_EQ(lit(p).size(), size_t(sw) * sh);
    cls();
    EXPECT_TRUE(lit(shown()).empty());
    EXPECT_EQ(getpix(int(sw) - 1, int(sh) - 1), 0);
}

TEST_P(Prims, EdgesAndCornersAreReachable) {
    int r = int(sw) - 1, b = int(sh) - 1;
    plot(r, b, 1);
    hline(r, 0, r - 5, 2);
    vline(0, b, b - 3, 3);
    pc::Picture p = shown();
    EXPECT_EQ(at(p, r, b), 1);
    EXPECT_EQ(at(p, r - 5, 0), 2);
    EXPECT_EQ(at(p, 0, b - 3), 3);
    EXPECT_EQ(getpix(r, b), 1);
}

TEST_P(Prims, OffScreenPartsAreCutAndNothingElseChanges) {
    int r = int(sw) - 1, b = int(sh) - 1;
    hline(-5, 1, r + 40, 6);      // whole row 1
    vline(r, -3, 2, 7);           // rows 0..2 of the last column
    box(-4, b - 1, 2, b + 9, 8);  // bottom-left corner 3x2
    plot(-1, 0, 9);
    plot(0, int(sh), 9);
    hline(0, -1, 10, 9);
    hline(0, int(sh), 10, 9);
    // One column too far: in mode 1, x = 320 on row 0 has the same address as x = 0 on row 1, so
    // an uncut line would show at the left edge.
    vline(int(sw), 0, 10, 9);
    box(int(sw), 0, int(sw) + 5, 5, 9);
    std::vector<Px> want = {{r, 0, 7}};
    // The vertical line is drawn after row 1, so (r, 1) ends as 7 and the run of 6 stops at r - 1.
    for (Px p : rect(0, 1, r - 1, 1, 6)) want.push_back(p);
    want.emplace_back(r, 1, 7);
    want.emplace_back(r, 2, 7);
    for (Px p : rect(0, b - 1, 2, b, 8)) want.push_back(p);
    EXPECT_EQ(lit(shown()), want);
    EXPECT_EQ(getpix(-1, 0), 0);
    EXPECT_EQ(getpix(0, int(sh)), 0);
}

INSTANTIATE_TEST_SUITE_P(AllModes, Prims, ::testing::Values(1, 2, 3),
                         [](const auto& i) { return "mode" + std::to_string(i.param); });

}  // namespace
