// The window host on the emulated PC itself: what the program reads back
// through the mouse driver, the console and the shift flags.
#include <chrono>

#include "pc/host.h"
#include "pc/pc.h"
#include "sdl_fixture.h"

namespace {

class OnThePc : public ::testing::Test {
protected:
    std::unique_ptr<pc::Host> host;

    void SetUp() override {
        pc::reset();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        HostOptions o;
        o.scale = 2;
        host = make_sdl_host(o);
        ASSERT_TRUE(host);
        pc::set_host(host.get());
        pc::int10_setmode(0x13);
        pc::MouseRegs r;
        pc::int33(r);  // reset: ax 0
        r = {};
        r.ax = 7;
        r.dx = 639;
        pc::int33(r);
        r = {};
        r.ax = 8;
        r.dx = 199;
        pc::int33(r);
        SDL_Delay(20);  // a frame after the window's first
        settle();       // first picture: 320x200 at 640x480
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        pc::set_host(nullptr);
        host.reset();
        pc::reset();
    }
    // The program looks at the clock and polls until it waits: the picture
    // is shown.
    void settle() {
        pc::timer_ticks();
        for (int i = 0; i < 12; ++i) host->poll();
    }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static void button(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    static void motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    static pc::MouseRegs read() {
        pc::MouseRegs r;
        r.ax = 3;
        pc::int33(r);
        return r;
    }
};

// The editor's poll reads the driver twice, buttons from the first read and
// the position from the second: each poll must see one whole state.
struct Poll {
    unsigned buttons;
    int col, row;
};

Poll msepoll() {
    pc::MouseRegs b, p;
    b.ax = p.ax = 3;
    pc::int33(b);
    pc::int33(p);
    return {b.bx, p.cx / 2, p.dx};
}

TEST_F(OnThePc, AClickBetweenTwoPollsIsSeenWithTheButtonDown) {
    button(201, 361, true);  // picture pixel (100, 150)
    button(201, 361, false);
    Poll a = msepoll();
    EXPECT_EQ(a.buttons, 1u);
    EXPECT_EQ(a.col, 100);
    EXPECT_EQ(a.row, 150);
    EXPECT_EQ(msepoll().buttons, 0u);
}

TEST_F(OnThePc, AClickAfterAMoveReachesTheButtonRead) {
    motion(101, 101);
    button(201, 361, true);
    button(201, 361, false);
    Poll m = msepoll(), p = msepoll(), r = msepoll();
    EXPECT_EQ(m.buttons, 0u);  // the move
    EXPECT_EQ(m.col, 50);
    EXPECT_EQ(p.buttons, 1u);  // the press where it happened
    EXPECT_EQ(p.col, 100);
    EXPECT_EQ(p.row, 150);
    EXPECT_EQ(r.buttons, 0u);
}

TEST_F(OnThePc, EveryPositionOfADragReachesAPoll) {
    button(21, 25, true);
    for (int i = 1; i <= 30; ++i) motion(21 + 2 * i, 25);
    button(81, 25, false);
    Poll first = msepoll();
    EXPECT_EQ(first.buttons, 1u);
    EXPECT_EQ(first.col, 10);
    for (int i = 1; i <= 30; ++i) {
        Poll p = msepoll();
        EXPECT_EQ(p.col, 10 + i) << i;
        EXPECT_EQ(p.buttons, 1u) << i;
        // Keyboard polls in between take nothing away.
        if (i % 3 == 0) {
            EXPECT_EQ(pc::con_kbhit(), 0);
        }
    }
    EXPECT_EQ(msepoll().buttons, 0u);
}

TEST_F(OnThePc, AProgramThatStopsReadingTheMouseStillSleeps) {
    for (int i = 0; i < 20; ++i) motion(10 + i, 10);
    pc::timer_ticks();  // it reads the clock: its waits end at the clock's next unit
    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < 24; ++i) pc::con_kbhit();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    EXPECT_GE(ms, 30.0);
    // What was queued is still there for the next reads.
    EXPECT_EQ(msepoll().col, 5);
}

TEST_F(OnThePc, KeysShiftFlagsAndClosing) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LSHIFT;
    e.key.keysym.mod = KMOD_LSHIFT;
    push(e);
    e.key.keysym.sym = SDLK_F1;
    push(e);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    ASSERT_NE(pc::con_kbhit(), 0);
    EXPECT_EQ(pc::int16_shiftflags() & 0x0F, 0x02);
    int want[] = {0, 84, 0, 68};
    for (int w : want) EXPECT_EQ(pc::con_getch(), w);
}

TEST_F(OnThePc, TheWindowFollowsTheMode) {
    pc::vesa_setmode(0x101);
    SDL_Delay(20);  // presented at most once a frame
    settle();
    int w = 0, h = 0;
    SDL_Window* win = SDL_GetWindowFromID(1);
    for (Uint32 id = 1; !win && id < 64; ++id) win = SDL_GetWindowFromID(id);
    ASSERT_TRUE(win);
    SDL_GetWindowSize(win, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    // Driver range of this mode: the last column and row reach the edge.
    pc::MouseRegs r;
    r.ax = 7;
    r.dx = 1279;
    pc::int33(r);
    r = {};
    r.ax = 8;
    r.dx = 479;
    pc::int33(r);
    motion(1279, 959);
    pc::MouseRegs m = read();
    EXPECT_EQ(m.cx, 1279);
    EXPECT_EQ(m.dx, 479);
}

}  // namespace
