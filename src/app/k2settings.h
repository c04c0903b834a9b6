// The start-up settings: built-in defaults, then k2chr.cfg, then the
// command line.
#pragma once
#include <cstdint>

extern int8_t stpvmd;        // video mode: 1 320x200, 2 320x240, 3 640x480
extern int8_t backupon;      // timed backup on (1) or off (0)
extern char backupfile[76];  // the backup's file name
