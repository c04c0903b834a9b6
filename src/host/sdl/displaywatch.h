// The window system's connection, watched directly where SDL lets us see
// it (X11): a look at it, or a wait on it, is one system call, where each
// of SDL's pumps and waits reads the display several times over. Elsewhere
// the watch asks SDL.
#pragma once
#include <SDL.h>

namespace sdlhost {

class DisplayWatch {
public:
    // Finds the connection of the window's display.
    void attach(SDL_Window* win);
    // Whether events may be waiting: queued by SDL, read from the display
    // but not yet taken by SDL, or readable on the connection. Always true
    // where the connection cannot be watched.
    bool stirring() const;
    // Waits at most ms milliseconds for the display to stir; true when it
    // did (or a signal came, which SDL turns into an event when pumped).
    bool wait(int ms) const;
    bool direct() const { return fd_ >= 0; }

private:
    void* display_ = nullptr;  // the X display
    int fd_ = -1;
};

}  // namespace sdlhost
