/*
 * Defines the start-up settings and the clock's start and divisor.
 */
#include "app/k2chr.h"

int8_t stpvmd = 1;
int8_t backupon = 1;
char backupfile[76] = "$BACK$.CHR";
uint64_t cheezytimerstart = 0;
int32_t timerinterval = 11931;
