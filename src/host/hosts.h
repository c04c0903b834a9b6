// The hosts a run can be shown on, chosen at start from the host options.
#pragma once
#include <memory>
#include <string>
#include "pc/host.h"

struct HostOptions {
    std::string headless_script;  // --headless SCRIPT
    int scale = 0;                // --scale N (0: largest that fits)
    bool fullscreen = false;      // --fullscreen
    bool square = false;          // --aspect square: 320x200 with square pixels, not 4:3
};

// A real window (src/host/sdl). Returns null after printing why when no
// display can be opened (with a hint to --headless).
std::unique_ptr<pc::Host> make_sdl_host(const HostOptions& opts);

// While a program runs in a window with its standard output no terminal,
// what it prints is kept (sdl_watch_console, once the window is open) and shown
// in a message box of the window system when the run fails: a status other
// than 0 (sdl_end_notice) or an end through exit().
void sdl_watch_console();
void sdl_end_notice(int status);

// Scripted input on a virtual clock (src/host/headless). Returns null after
// printing "FILE:LINE: what is wrong" for a malformed script.
std::unique_ptr<pc::Host> make_script_host(const std::string& script_path);
