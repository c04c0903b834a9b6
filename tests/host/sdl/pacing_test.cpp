// Presenting and waiting: unchanged pictures are not presented again,
// changes when the program waits and at most once a display frame; waits
// give the processor away until the clock's next unit or an event.
#include <chrono>
#include <cstdlib>

#include "sdl_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A look at the clock, then polls alone, more than the host takes for a
// busy program's: the program waits for input, or the clock's next unit.
void idle_polls(sdlhost::SdlHost& h, int n = 12) {
    h.ticks();
    for (int i = 0; i < n; ++i) h.poll();
}

TEST_F(SdlHostTest, AnUnchangedPictureIsNotPresentedAgain) {
    open();
    idle_polls(*host);
    uint64_t before = host->presents(), waits = host->waits();
    idle_polls(*host, 24);
    EXPECT_EQ(host->presents(), before);
    EXPECT_GE(host->waits(), waits + 14);  // polls that find nothing give the processor away
    // Memory written again with the same picture: nothing to present.
    for (int i = 0; i < 5; ++i) {
        rec.rewrite();
        SDL_Delay(20);
        idle_polls(*host);
    }
    EXPECT_EQ(host->presents(), before);
    rec.change();
    SDL_Delay(20);
    idle_polls(*host);
    EXPECT_EQ(host->presents(), before + 1);
}

TEST_F(SdlHostTest, AChangeIsShownWhenTheProgramWaitsNotOnTheWay) {
    open();
    SDL_Delay(20);
    uint64_t before = host->presents();
    // The pointer taken off, a poll, the new drawing: one frame, the last.
    rec.change();
    host->poll();
    EXPECT_EQ(host->presents(), before);
    rec.change();
    idle_polls(*host);
    EXPECT_EQ(host->presents(), before + 1);
    // What the window shows at its top left: the last drawing.
    SDL_Rect r{0, 0, 1, 1};
    uint32_t px = 0;
    ASSERT_EQ(SDL_RenderReadPixels(host->renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &px, 4), 0);
    EXPECT_EQ(px & 0xFFFFFF, Recorder::code(0, 0) + rec.ink);
}

TEST_F(SdlHostTest, ChangesArePresentedAtMostOnceAFrame) {
    open();
    idle_polls(*host);
    uint64_t before = host->presents();
    auto t = Clock::now();
    // A program drawing in every turn of its loop, a poll and the clock.
    for (int i = 0; i < 200; ++i) {
        rec.change();
        host->poll();
        host->ticks();
    }
    double ms = ms_since(t);
    uint64_t n = host->presents() - before;
    EXPECT_GE(n, 1u);
    EXPECT_LE(double(n), ms / 16.0 + 2) << "over " << ms << " ms";
}

TEST_F(SdlHostTest, AHeldBackChangeIsShownWhileWaitingForAKey) {
    open();
    rec.change();
    idle_polls(*host);  // may be too soon after the first frame
    uint64_t before = host->presents();
    rec.change();
    SDL_Event q{};
    q.type = SDL_QUIT;
    // The key comes only after a frame's time: the wait must show the picture.
    SDL_AddTimer(
        60,
        [](Uint32, void* e) -> Uint32 {
            SDL_PushEvent(static_cast<SDL_Event*>(e));
            return 0;
        },
        &q);
    SDL_InitSubSystem(SDL_INIT_TIMER);
    host->wait_key();
    EXPECT_GT(host->presents(), before);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

// The turns of an idle loop (the editor's: the mouse twice, the clock,
// the keyboard) wake once a clock unit, each seeing the clock in a later
// unit than the last, and read it exact. Between the waits come a few
// turns at once: a preview script's end mark, frame and wait take one each.
TEST_F(SdlHostTest, AnIdleLoopWakesOnceAClockUnitAndReadsTheClockExact) {
    open();
    const uint64_t unit = host::kClockUnit;
    uint64_t last = host->ticks(), waits = host->waits();
    int woken = 0, turns = 0;
    auto t0 = Clock::now();
    uint64_t c0 = last;
    for (int turn = 0; turn < 200 && woken < 10; ++turn) {
        host->poll();
        host->poll();
        uint64_t w = host->waits();
        uint64_t t = host->ticks();
        host->ticks();
        host->poll();
        ASSERT_GE(t, last);
        ++turns;
        if (host->waits() != w) {
            EXPECT_GT(t / unit, last / unit) << turn;
            if (woken > 0) {
                EXPECT_GT(turns, 3) << turn;
            }
            ++woken;
            turns = 0;
        }
        last = t;
    }
    EXPECT_EQ(woken, 10);
    // No more than a turn's waits per unit: the host does not wake for
    // nothing in between.
    EXPECT_LE(host->waits() - waits, uint64_t(10 + 2 * 10));
    uint64_t c1 = host->ticks();
    double clock_ms = double(c1 - c0) * 1000.0 / double(pc::kTickHz);
    EXPECT_GE(clock_ms, 9 * 10.0);             // ten waits for later units
    EXPECT_LE(clock_ms, ms_since(t0) + 0.01);  // never ahead of the wall clock
}

TEST_F(SdlHostTest, AnEventEndsAWaitAtOnce) {
    open();
    // A program polling for input alone waits long; a key 30 ms on ends it.
    SDL_InitSubSystem(SDL_INIT_TIMER);
    struct Push {
        SDL_Event e{};
    } k;
    k.e.type = SDL_TEXTINPUT;
    k.e.text.windowID = win_id();
    SDL_strlcpy(k.e.text.text, "k", sizeof k.e.text.text);
    auto t0 = Clock::now();
    SDL_TimerID id = SDL_AddTimer(
        30,
        [](Uint32, void* p) -> Uint32 {
            SDL_PushEvent(&static_cast<Push*>(p)->e);
            return 0;
        },
        &k);
    for (int i = 0; i < 200 && rec.keys.empty(); ++i) host->poll();
    double ms = ms_since(t0);
    SDL_RemoveTimer(id);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    ASSERT_EQ(rec.keys, std::vector<int>{'k'});
    EXPECT_GE(host->waits(), 1u);
    EXPECT_LT(ms, 30 + 50.0);  // well before a long wait's end
}

TEST_F(SdlHostTest, ClockCountsAt1193180HzAndALoopOnItSleeps) {
    open();
    auto wa = Clock::now();
    uint64_t t0 = host->ticks();
    auto wb = Clock::now();
    uint64_t t1 = t0, waits = host->waits();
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
    // 2000 reads with no poll between them wait now and then, for a
    // later unit each time.
    EXPECT_GE(host->waits() - waits, 2000u / 65);
    EXPECT_GE(span(wb, wc), 25 * 10.0);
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
