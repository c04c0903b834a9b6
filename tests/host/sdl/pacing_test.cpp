// Presenting and sleeping: unchanged pictures are not presented again,
// changes at most once a display frame, and waits give the processor away.
#include <chrono>
#include <cstdlib>

#include "sdl_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

TEST_F(SdlHostTest, AnUnchangedPictureIsNotPresentedAgain) {
    open();
    host->poll();
    uint64_t before = host->presents();
    auto t = Clock::now();
    for (int i = 0; i < 40; ++i) host->poll();
    EXPECT_EQ(host->presents(), before);
    // Empty polls sleep: 40 of them take tens of milliseconds, not microseconds.
    EXPECT_GE(ms_since(t), 30.0);
    // Memory written again with the same picture: nothing to present.
    for (int i = 0; i < 5; ++i) {
        rec.rewrite();
        SDL_Delay(20);
        host->poll();
    }
    EXPECT_EQ(host->presents(), before);
    rec.change();
    SDL_Delay(20);
    host->poll();
    EXPECT_EQ(host->presents(), before + 1);
}

TEST_F(SdlHostTest, ChangesArePresentedAtMostOnceAFrame) {
    open();
    host->poll();
    uint64_t before = host->presents();
    auto t = Clock::now();
    for (int i = 0; i < 200; ++i) {
        rec.change();
        host->poll();
    }
    double ms = ms_since(t);
    uint64_t n = host->presents() - before;
    EXPECT_GE(n, 1u);
    EXPECT_LE(double(n), ms / 16.0 + 2) << "over " << ms << " ms";
}

TEST_F(SdlHostTest, AHeldBackChangeIsShownWhileWaitingForAKey) {
    open();
    rec.change();
    host->poll();       // may be too soon after the first frame
    uint64_t before = host->presents();
    rec.change();
    SDL_Event q{};
    q.type = SDL_QUIT;
    // The key comes only after a frame's time: the wait must show the picture.
    SDL_AddTimer(60, [](Uint32, void* e) -> Uint32 {
        SDL_PushEvent(static_cast<SDL_Event*>(e));
        return 0;
    }, &q);
    SDL_InitSubSystem(SDL_INIT_TIMER);
    host->wait_key();
    EXPECT_GT(host->presents(), before);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

TEST_F(SdlHostTest, ClockCountsAt1193180HzAndALoopOnItSleeps) {
    open();
    auto wa = Clock::now();
    uint64_t t0 = host->ticks();
    auto wb = Clock::now();
    uint64_t t1 = t0;
    for (int i = 0; i < 2000; ++i) {
        uint64_t t = host->ticks();
        ASSERT_GE(t, t1);
        t1 = t;
    }
    auto wc = Clock::now();
    uint64_t t2 = host->ticks();
    auto wd = Clock::now();
    auto span = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    // 2000 reads with no poll between them sleep now and then.
    EXPECT_GE(span(wb, wc), 20.0);
    // The clock ran as long as the wall clock, within the reads around it.
    double ticks_ms = double(t2 - t0) * 1000.0 / 1193180.0;
    EXPECT_GE(ticks_ms, span(wb, wc) - 0.01);
    EXPECT_LE(ticks_ms, span(wa, wd) + 0.01);
}

TEST_F(SdlHostTest, ANewModeResizesTheWindowToItsShape) {
    open(2);
    int w = 0, h = 0;
    SDL_GetWindowSize(host->window(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    rec.w = 640;
    rec.h = 480;
    rec.change();
    host->render();
    SDL_GetWindowSize(host->window(), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(host->picture_width(), 640);
    // Mouse positions follow the new mode.
    EXPECT_EQ(host->map(1279, 959).cx, 1279);
    EXPECT_EQ(host->map(1279, 959).dy, 479);
}

TEST(SdlDisplayCheck, NoDisplaySaysSoAndSuggestsHeadless) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("WAYLAND_DISPLAY");
            setenv("DISPLAY", ":9999", 1);
            Recorder rec;
            auto h = sdlhost::SdlHost::open(HostOptions{}, rec);
            std::exit(h ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "no display could be opened(.|\n)*--headless");
}

}  // namespace
