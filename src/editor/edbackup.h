// The timed backup's settings: set at start-up (k2chr.cfg, then the
// command line), read by the editor loop and the backup.
#pragma once
#include <cstdint>

extern int8_t backupon;      // timed backup on (1) or off (0)
extern char backupfile[76];  // the backup's file name
