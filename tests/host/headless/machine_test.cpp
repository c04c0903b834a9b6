// The hosts' binding to the emulated PC: a mouse state is held for both
// reads of the program's poll, and what is still queued is counted.
#include <gtest/gtest.h>

#include "host/hostmachine.h"
#include "pc/pc.h"

namespace {

pc::MouseRegs read_mouse() {
    pc::MouseRegs r;
    r.ax = 3;
    pc::int33(r);
    return r;
}

TEST(PcMachine, EachMouseStateIsSeenByBothReadsOfAPoll) {
    pc::reset();
    pc::MouseRegs r;
    pc::int33(r);  // reset: ranges 0..639 x 0..199
    auto m = host::pc_machine();
    EXPECT_TRUE(m->mouse_taken());
    m->mouse(100, 50, 1);
    m->mouse(300, 60, 0);
    EXPECT_EQ(m->pending(), 4u);
    const int want[][3] = {{1, 100, 50}, {1, 100, 50}, {0, 300, 60}, {0, 300, 60}};
    for (const auto& w : want) {
        EXPECT_FALSE(m->mouse_taken());
        pc::MouseRegs got = read_mouse();
        EXPECT_EQ(got.bx, w[0]);
        EXPECT_EQ(got.cx, w[1]);
        EXPECT_EQ(got.dx, w[2]);
    }
    EXPECT_TRUE(m->mouse_taken());
    m->key(0);
    m->key(68);
    EXPECT_EQ(m->pending(), 2u);
    EXPECT_TRUE(m->mouse_taken());  // keys are not mouse states
    pc::reset();
}

}  // namespace
