// The application shell: start-up settings, the clock, the editor's main
// and the configuration file.
#pragma once
#include <cstdint>
#include "app/clock/ctimer.h"
#include "app/k2settings.h"

// The editor's own main; host options are already taken off argv.
int k2main(int argc, char** argv);

// Configuration file k2chr.cfg (kavetpal: cfg/palette.h).
#include "cfg/palette.h"
void parseconfig();
uint8_t matchcolour(char r, char g, char b, const uint8_t* pal);
