// The machine's input side: console queue, mouse driver, shift flags,
// timer, and how each of them reaches the host.
#include <gtest/gtest.h>
#include <thread>
#include "pc/host.h"
#include "pc/pc.h"

namespace {

// wait_key hands over its keys once and then clears them, so a second wait would bring nothing.
struct FakeHost : pc::Host {
    int polls = 0, waits = 0;
    uint64_t now = 0;
    std::vector<int> on_wait;
    void poll() override { ++polls; }
    void wait_key() override {
        ++waits;
        for (int k : on_wait) pc::push_key(k);
        on_wait.clear();
    }
    uint64_t ticks() override { return now; }
};

// The hosts are locals of the tests and are gone by TearDown. The reset has to make the machine
// forget them, and the test with no host counts on that.
class Input : public ::testing::Test {
protected:
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
    // One mouse driver call: AX picks the function (0 reset, 3 read, 7 and 8 the horizontal and
    // vertical range) and the answer comes back in the same registers.
    static pc::MouseRegs call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
        pc::MouseRegs r;
        r.ax = ax, r.cx = cx, r.dx = dx;
        pc::int33(r);
        return r;
    }
};

TEST_F(Input, ConsoleDeliversCodesInOrderWithExtendedKeysAsTwo) {
    EXPECT_EQ(pc::con_kbhit(), 0);
    // 'M' is itself 77, so only the 0 before the second 77 tells the extended key from the letter.
    for (int k : {int('M'), 0, 77, 13, 27}) pc::push_key(k);
    EXPECT_NE(pc::con_kbhit(), 0);
    EXPECT_NE(pc::con_kbhit(), 0);  // consumes nothing
    for (int k : {int('M'), 0, 77, 13, 27}) EXPECT_EQ(pc::con_getch(), k);
    EXPECT_EQ(pc::con_kbhit(), 0);
}

TEST_F(Input, GetchWaitsOnTheHost) {
    FakeHost h;
    h.on_wait = {0, 72};
    pc::set_host(&h);
    EXPECT_EQ(pc::con_getch(), 0);
    EXPECT_EQ(pc::con_getch(), 72);
    // One wait queued both codes, so the second getch found its code without the host.
    EXPECT_EQ(h.waits, 1);
}

TEST_F(Input, GetchWithNothingQueuedAndNoHostFailsLoudly) { EXPECT_DEATH(pc::con_getch(), "no key queued"); }

TEST_F(Input, KbhitMouseReadsAndShiftFlagsPollTheHost) {
    FakeHost h;
    pc::set_host(&h);
    pc::con_kbhit();
    call(0);
    EXPECT_EQ(h.polls, 1);  // a reset is no read
    call(3);
    pc::int16_shiftflags();
    // One poll each for kbhit, the mouse read and the shift flags.
    EXPECT_EQ(h.polls, 3);
}

TEST_F(Input, ShiftFlagsAsSet) {
    EXPECT_EQ(pc::int16_shiftflags(), 0);
    pc::set_shiftflags(0x01 | 0x04);
    EXPECT_EQ(pc::int16_shiftflags(), 0x05);
}

TEST_F(Input, MouseResetReportsTheDriver) {
    pc::MouseRegs r = call(0);
    EXPECT_EQ(r.ax, 0xFFFF);
    pc::set_mouse_present(false);
    EXPECT_EQ(call(0).ax, 0);
}

TEST_F(Input, MousePositionIsClampedToTheRanges) {
    call(0);
    call(7, 0, 639);  // 2 * sw - 1 in a 320-pixel mode
    call(8, 0, 199);
    struct Case {
        int x, y, cx, dx;
    };
    const Case cases[] = {{639, 199, 639, 199}, {700, 300, 639, 199}, {-5, -1, 0, 0}, {320, 7, 320, 7}};
    for (const Case& c : cases) {
        pc::push_mouse(c.x, c.y, 0);
        pc::MouseRegs r = call(3);
        EXPECT_EQ(r.cx, c.cx) << c.x;
        EXPECT_EQ(r.dx, c.dx) << c.y;
    }
}

TEST_F(Input, NarrowingARangeMovesThePointerInside) {
    call(0);
    call(7, 0, 1279);
    call(8, 0, 479);
    pc::push_mouse(1279, 479, 0);
    // This read takes the queued state, so the pointer is at 1279, 479 before the ranges shrink.
    call(3);
    call(7, 0, 639);
    // The range becomes 100 to 200, and 479 is pulled down to 200.
    call(8, 200, 100);  // ends in either order
    pc::MouseRegs r = call(3);
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 200);
}

TEST_F(Input, EachReadTakesOneStateAndKeepsTheLast) {
    call(0);
    pc::push_mouse(10, 20, 1);
    pc::push_mouse(10, 20, 0);
    EXPECT_EQ(call(3).bx, 1);
    EXPECT_EQ(call(3).bx, 0);
    pc::MouseRegs r = call(3);
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 10);
    EXPECT_EQ(r.dx, 20);
}

TEST_F(Input, AFullQueueDropsMotionBeforeButtons) {
    call(0);
    pc::push_mouse(1, 1, 1);  // press
    // 202 states go into a queue of at most 64. The press and the release must survive, or a click
    // would be lost or a button would stay down.
    for (int i = 0; i < 200; ++i) pc::push_mouse(2 + i % 100, 1, 1);
    pc::push_mouse(5, 5, 0);  // release
    EXPECT_LE(pc::mouse_queue_size(), 64u);
    std::vector<unsigned> buttons;
    while (pc::mouse_queue_size()) buttons.push_back(call(3).bx);
    ASSERT_GE(buttons.size(), 2u);
    EXPECT_EQ(buttons.front(), 1u);
    EXPECT_EQ(buttons.back(), 0u);
    // The queue is empty by now, so this read repeats the last state, the release at 5, 5.
    EXPECT_EQ(call(3).cx, 5);
}

TEST_F(Input, TimerTakesTheHostClock) {
    FakeHost h;
    // Wider than 32 bits, so a tick count cut short on the way would show.
    h.now = 0xFFFF'FFFF'0000ull;
    pc::set_host(&h);
    EXPECT_EQ(pc::timer_ticks(), 0xFFFF'FFFF'0000ull);
}

TEST_F(Input, TimerWithoutHostCountsFromStart) {
    uint64_t a = pc::timer_ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint64_t b = pc::timer_ticks();
    EXPECT_LT(a, pc::kTickHz);  // counted from the reset just before
    EXPECT_GE(b - a, pc::kTickHz * 20 / 1000);
    // The upper bound is loose because a busy machine may sleep far longer than 20 ms.
    EXPECT_LT(b - a, pc::kTickHz * 5);
}

TEST_F(Input, TicksFromNanosecondsDoNotOverflowOnLongRuns) {
    const uint64_t cases[] = {
        0, 999'999'999, 1'000'000'000, 3'600'000'000'000ull, 100ull * 365 * 86400 * 1'000'000'000ull, UINT64_MAX};
    for (uint64_t ns : cases) {
        // The product with kTickHz can pass 64 bits, so the expected value is worked out in 128
        // and rounded down.
        unsigned __int128 exact = (unsigned __int128)ns * pc::kTickHz / 1'000'000'000u;
        EXPECT_EQ(pc::ticks_from_ns(ns), uint64_t(exact)) << ns;
    }
}

}  // namespace
