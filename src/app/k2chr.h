// Start-up settings, the clock and the shift-key state.
#pragma once
#include <cstdint>

extern int8_t stpvmd;
extern int8_t backupon;
extern char backupfile[76];
extern uint64_t cheezytimerstart;
extern int32_t timerinterval;

void initctimer();
int ctimer();
uint8_t shiftstats();

// The editor's own main; host options are already taken off argv.
int k2main(int argc, char** argv);

// Configuration file k2chr.cfg (kavetpal: cfg/palette.h).
#include "cfg/palette.h"
void parseconfig();
uint8_t matchcolour(char r, char g, char b, const uint8_t* pal);
