// The mouse mapping against what the renderer actually draws: every window
// column and row maps onto the picture pixel shown there.
#include <set>

#include "sdl_fixture.h"

namespace {

// One picture size shown in one window size; leaving out the last member keeps the host's default
// picture shape.
struct Case {
    int pic_w, pic_h, win_w, win_h;
    bool square = false;  // --aspect square
};

// googletest prints a failing case through this, as "320x200 in 700x700 square" for example,
// instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << c.pic_w << "x" << c.pic_h << " in " << c.win_w << "x" << c.win_h << (c.square ? " square" : "");
}

class MappingTest : public SdlHostTest, public ::testing::WithParamInterface<Case> {};

// The recorder paints each pixel with its own column and row, so the pixels read back tell what
// was drawn where. One scan along the middle row checks the columns, and one down the middle
// column checks the rows.
TEST_P(MappingTest, EveryRowAndColumnMapsToThePixelDrawnThere) {
    const Case c = GetParam();
    open(1, c.pic_w, c.pic_h, c.square);
    SDL_SetWindowSize(host->window(), c.win_w, c.win_h);
    SDL_PumpEvents();
    int ow = 0, oh = 0;
    // The loops walk output pixels but hand them to map() as window points, which holds only while
    // both sizes agree.
    ASSERT_EQ(SDL_GetRendererOutputSize(host->renderer(), &ow, &oh), 0);
    ASSERT_EQ(ow, c.win_w);
    ASSERT_EQ(oh, c.win_h);
    host->render();
    std::vector<uint32_t> px(std::size_t(ow) * std::size_t(oh));
    ASSERT_EQ(SDL_RenderReadPixels(host->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), ow * 4), 0)
        << SDL_GetError();
    // Drops the alpha byte, which is no part of the recorder's codes.
    auto at = [&](int x, int y) { return px[std::size_t(y) * std::size_t(ow) + std::size_t(x)] & 0xFFFFFF; };

    const sdlhost::View v = sdlhost::fit_view(ow, oh, c.pic_w, c.pic_h, host->aspect());
    // The view's middle lies inside the picture, so a bar met on either scan belongs to the axis
    // being walked.
    const int mid_x = v.dx + v.dw / 2, mid_y = v.dy + v.dh / 2;
    std::set<int> cols, rows;
    for (int wx = 0; wx < ow; ++wx) {
        uint32_t p = at(wx, mid_y);
        sdlhost::DriverPos d = host->map(wx, mid_y);
        ASSERT_GE(d.cx, 0);
        ASSERT_LT(d.cx, 2 * c.pic_w);
        // Bit 23 is set in the recorder's codes and clear in black, so it tells picture from bar.
        // Column 5 of row 7 reads 0x805007: the shift and mask give 5, the low 12 bits give 7.
        if (p & 0x800000) {
            // Driver columns come two to a picture column: cx 10 and 11 both mean column 5.
            ASSERT_EQ(int((p >> 12) & 0x7FF), d.cx / 2) << "column " << wx;
            cols.insert(d.cx / 2);
        } else {
            // Black bars: the pointer stops at the nearest edge.
            ASSERT_EQ(p, 0u) << "column " << wx;
            // For 320x200 in 1280x720 the view starts at 160 and is 960 wide, so window columns 0
            // to 159 give 0 and 1120 to 1279 give 639.
            ASSERT_EQ(d.cx, wx < v.dx ? 0 : 2 * c.pic_w - 1) << "column " << wx;
        }
    }
    for (int wy = 0; wy < oh; ++wy) {
        uint32_t p = at(mid_x, wy);
        sdlhost::DriverPos d = host->map(mid_x, wy);
        if (p & 0x800000) {
            // Rows are not doubled as columns are: dy is the picture row itself.
            ASSERT_EQ(int(p & 0xFFF), d.dy) << "row " << wy;
            rows.insert(d.dy);
        } else {
            ASSERT_EQ(p, 0u) << "row " << wy;
            ASSERT_EQ(d.dy, wy < v.dy ? 0 : c.pic_h - 1) << "row " << wy;
        }
    }
    // At one step or more no picture column or row is left out.
    if (v.dw >= c.pic_w) {
        // The set keeps distinct columns, so one skipped column makes it too small. A view 200
        // pixels wide cannot show 320 columns, hence the condition.
        EXPECT_EQ(int(cols.size()), c.pic_w);
    }
    if (v.dh >= c.pic_h) {
        EXPECT_EQ(int(rows.size()), c.pic_h);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MappingTest,
                         ::testing::Values(Case{320, 200, 960, 720}, Case{320, 240, 960, 720}, Case{640, 480, 640, 480},
                                           Case{320, 200, 1280, 720}, Case{320, 240, 1280, 720},
                                           Case{640, 480, 1280, 720}, Case{320, 200, 700, 700},
                                           Case{320, 240, 700, 700}, Case{640, 480, 700, 700}, Case{320, 200, 200, 150},
                                           Case{320, 200, 1280, 960, true}, Case{320, 200, 1280, 720, true},
                                           Case{320, 200, 700, 700, true}, Case{640, 480, 1280, 960, true},
                                           Case{320, 200, 200, 150, true}));

// In the default shape one step of a 320x200 picture is 320x240. In 700x700 two steps fit,
// 640x480, centred at (700 - 640) / 2 = 30 and (700 - 480) / 2 = 110. Below one step the view
// shrinks to fit: 300x100 gives a height of 100, a width of 133 and a left bar of 83.
TEST(ViewTest, ShapesAndLetterboxes) {
    struct Row {
        int ow, oh, pw, ph;
        sdlhost::View v;
    } rows[] = {
        {960, 720, 320, 200, {0, 0, 960, 720}},     // 4:3 like a CRT
        {640, 400, 320, 200, {160, 80, 320, 240}},  // whole steps only
        {1280, 720, 320, 200, {160, 0, 960, 720}},    {700, 700, 320, 200, {30, 110, 640, 480}},
        {700, 700, 640, 480, {30, 110, 640, 480}},    {960, 720, 320, 240, {0, 0, 960, 720}},
        {1920, 1080, 640, 480, {320, 60, 1280, 960}}, {200, 150, 320, 200, {0, 0, 200, 150}},  // smaller than one step
        {300, 100, 320, 200, {83, 0, 133, 100}},
    };
    for (const Row& r : rows) {
        sdlhost::View v = sdlhost::fit_view(r.ow, r.oh, r.pw, r.ph);
        EXPECT_EQ(v.dx, r.v.dx) << r.ow << "x" << r.oh;
        EXPECT_EQ(v.dy, r.v.dy) << r.ow << "x" << r.oh;
        EXPECT_EQ(v.dw, r.v.dw) << r.ow << "x" << r.oh;
        EXPECT_EQ(v.dh, r.v.dh) << r.ow << "x" << r.oh;
    }
}

// Here a step of 320x200 stays 320x200. In 1280x960 four steps give 1280x800, leaving 160 rows, 80
// above and 80 below. In 200x150 the height becomes 125, and the odd 25 rows left put the top at
// 12.
TEST(ViewTest, SquarePixelsGiveEvenRows) {
    struct Row {
        int ow, oh, pw, ph;
        sdlhost::View v;
    } rows[] = {
        {1280, 960, 320, 200, {0, 80, 1280, 800}},  // every row 4 pixels tall
        {1600, 1200, 320, 200, {0, 100, 1600, 1000}}, {700, 700, 320, 200, {30, 150, 640, 400}},
        {640, 480, 640, 480, {0, 0, 640, 480}},  // the other modes are square anyway
        {200, 150, 320, 200, {0, 12, 200, 125}},
    };
    for (const Row& r : rows) {
        sdlhost::View v = sdlhost::fit_view(r.ow, r.oh, r.pw, r.ph, sdlhost::Aspect::square);
        EXPECT_EQ(v.dx, r.v.dx) << r.ow << "x" << r.oh;
        EXPECT_EQ(v.dy, r.v.dy) << r.ow << "x" << r.oh;
        EXPECT_EQ(v.dw, r.v.dw) << r.ow << "x" << r.oh;
        EXPECT_EQ(v.dh, r.v.dh) << r.ow << "x" << r.oh;
    }
}

TEST_F(SdlHostTest, SquarePixelsMakeTheWindowOfTheirShape) {
    open(4, 320, 200, true);
    int w = 0, h = 0;
    SDL_GetWindowSize(host->window(), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 800);
    EXPECT_EQ(host->map(0, 799).dy, 199);
    // At scale 4 window rows 0 to 3 show picture row 0, so point 4 is the first of row 1.
    EXPECT_EQ(host->map(0, 4).dy, 1);
    EXPECT_EQ(host->map(1279, 0).cx, 639);
}

TEST(ViewTest, HighDpiPointsLandOnTheirPixels) {
    // A 640x360 window whose output has twice (or 1.5 times) the pixels:
    // each point maps to a pixel inside its own footprint.
    for (int out : {1280, 960}) {
        // With 960 pixels for 640 points, point 1 covers 1.5 up to 3, so pixel 2 is the only whole
        // one starting inside it; rounding 1.5 down to 1 would fail the lower bound.
        for (int p = 0; p < 640; ++p) {
            int px = sdlhost::point_to_pixel(p, 640, out);
            EXPECT_GE(px * 640, p * out) << p;
            EXPECT_LT(px * 640, (p + 1) * out) << p;
        }
    }
    // With the same output as window, a point is its pixel.
    EXPECT_EQ(sdlhost::point_to_pixel(123, 640, 640), 123);
    // The driver position of a high-DPI point is that of its pixel.
    sdlhost::DriverPos a = sdlhost::map_point(480, 360, 960, 720, 1920, 1440, 320, 200);
    // Point (480, 360) is pixel (960, 720), the middle of an output the view fills: half of 640
    // driver columns and half of 200 rows.
    EXPECT_EQ(a.cx, 320);
    EXPECT_EQ(a.dy, 100);
}

}  // namespace
