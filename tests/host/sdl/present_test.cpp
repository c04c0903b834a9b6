// Presenting only what changed: after any run of changes the window shows
// exactly the picture, as a whole present would.
#include "host/sdl/viewmap.h"
#include "sdl_fixture.h"

namespace {

// Every output pixel of the renderer against the picture pixel it shows.
void expect_window_shows(sdlhost::SdlHost& h, Recorder& rec, const char* step) {
    int ow = 0, oh = 0;
    ASSERT_EQ(SDL_GetRendererOutputSize(h.renderer(), &ow, &oh), 0);
    std::vector<uint32_t> out(std::size_t(ow) * std::size_t(oh));
    ASSERT_EQ(SDL_RenderReadPixels(h.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), ow * 4), 0);
    std::vector<uint32_t> pic;
    int pw = 0, ph = 0;
    ASSERT_TRUE(rec.picture_rgb(pic, pw, ph));
    const sdlhost::View v = sdlhost::fit_view(ow, oh, pw, ph);
    int wrong = 0;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            uint32_t want = 0;
            if (x >= v.dx && x < v.dx + v.dw && y >= v.dy && y < v.dy + v.dh)
                want = pic[std::size_t(sdlhost::sample(y, v.dy, v.dh, ph)) * std::size_t(pw) +
                           std::size_t(sdlhost::sample(x, v.dx, v.dw, pw))];
            if ((out[std::size_t(y) * std::size_t(ow) + std::size_t(x)] & 0xFFFFFF) != want && ++wrong <= 3)
                ADD_FAILURE() << step << ": output (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0) << step;
}

TEST_F(SdlHostTest, OnlyWhatChangedIsDrawnAgainAndTheWholeIsRight) {
    open(3);  // 960 x 720: three output rows and columns a picture pixel
    const std::size_t w = 320;
    struct Step {
        const char* name;
        std::vector<std::pair<std::size_t, uint32_t>> marks;
        uint32_t tint;
    };
    const Step steps[] = {
        {"one pixel", {{7 * w + 5, 0x123456}}, 0},
        {"two far apart", {{7 * w + 5, 0x123456}, {199 * w + 319, 0xABCDEF}, {100 * w + 160, 0x010203}}, 0},
        {"one taken back, a band of rows near another",
         {{199 * w + 319, 0xABCDEF}, {3 * w + 9, 1}, {5 * w + 300, 2}},
         0},
        {"everything (a palette change)", {}, 0x100},
        {"back to the start", {}, 0},
    };
    for (const Step& s : steps) {
        rec.marks = s.marks;
        rec.tint = s.tint;
        rec.rewrite();
        host->render();
        expect_window_shows(*host, rec, s.name);
    }
}

}  // namespace
