// The window host's factory as seen from a program's main: referenced from
// the program itself so that the linker takes it from the SDL library.
#pragma once
#include "host/host_main.h"

inline WindowFactory window_host_factory() {
#ifdef K2_HAVE_SDL
    return make_sdl_host;
#else
    return nullptr;
#endif
}

inline const ConsoleWatch* window_console_watch() {
#ifdef K2_HAVE_SDL
    static const ConsoleWatch watch{sdl_watch_console, sdl_end_notice};
    return &watch;
#else
    return nullptr;
#endif
}
