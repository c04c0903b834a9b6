// The clock in hundredths of a second and the shift-key state.
#include "app/clock/ctimer.h"
#include "pc/pc.h"

uint64_t cheezytimerstart = 0;
int32_t timerinterval = 11931;

void initctimer() { cheezytimerstart = pc::timer_ticks(); }

// Kept in 64 bits from the tick counter on, so the clock never wraps.
int ctimer() {
    uint64_t elapsed = pc::timer_ticks() - cheezytimerstart;
    return int(elapsed / uint64_t(timerinterval));
}

void ctimerhint(int t) { pc::idle_until(cheezytimerstart + uint64_t(t < 0 ? 0 : t) * uint64_t(timerinterval)); }

uint8_t shiftstats() { return pc::int16_shiftflags(); }
