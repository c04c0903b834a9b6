// The clock in hundredths of a second (units of 11931 ticks of the
// 1193180 Hz PC timer, counted from initctimer) and the shift-key state.
#pragma once
#include <cstdint>

extern uint64_t cheezytimerstart;
extern int32_t timerinterval;

void initctimer();
int ctimer();
// Tells the machine that nothing is due before ctimer() reaches t unless
// input comes.
void ctimerhint(int t);
uint8_t shiftstats();
