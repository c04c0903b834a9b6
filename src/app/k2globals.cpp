/*
 * Defines the video mode setting, which starts as 1, 320x200.
 */
#include "app/k2chr.h"

int8_t stpvmd = 1;
