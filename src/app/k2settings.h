// The start-up settings: built-in defaults, then k2chr.cfg, then the
// command line. The backup's are the editor's (editor/edbackup.h).
#pragma once
#include <cstdint>
#include "editor/edbackup.h"

extern int8_t stpvmd;  // video mode: 1 320x200, 2 320x240, 3 640x480
