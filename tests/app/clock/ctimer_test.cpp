// The clock in hundredths of a second and the shift-key state.
#include <gtest/gtest.h>
#include "app/clock/ctimer.h"
#include "pc/host.h"
#include "pc/pc.h"

namespace {

class TickHost : public pc::Host {
public:
    uint64_t now = 0;
    void poll() override {}
    void wait_key() override {}
    uint64_t ticks() override { return now; }
};

class Clock : public ::testing::Test {
protected:
    TickHost host;
    void SetUp() override { pc::set_host(&host); }
    void TearDown() override { pc::set_host(nullptr); }
};

}  // namespace

TEST_F(Clock, CountsHundredthsFromInitctimer) {
    // start just below 2^32 ticks: the clock must not wrap there
    host.now = (uint64_t(1) << 32) - 5000;
    initctimer();
    EXPECT_EQ(ctimer(), 0);
    host.now += 11930;
    EXPECT_EQ(ctimer(), 0);
    host.now += 1;
    EXPECT_EQ(ctimer(), 1);
    host.now += pc::kTickHz - 11931;  // one second after initctimer
    EXPECT_EQ(ctimer(), 100);
    host.now += 3600 * pc::kTickHz;  // an hour later
    EXPECT_EQ(ctimer(), int(3601 * pc::kTickHz / 11931));
    initctimer();
    EXPECT_EQ(ctimer(), 0);
}

TEST_F(Clock, ShiftFlags) {
    for (uint8_t f : {0x00, 0x02, 0x04, 0x06, 0x81}) {
        pc::set_shiftflags(f);
        EXPECT_EQ(shiftstats(), f);
    }
    pc::set_shiftflags(0);
}
