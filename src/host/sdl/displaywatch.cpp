/*
 * Watches the X11 socket with poll, but first asks SDL and Xlib what they have already read, since
 * such events no longer show on the descriptor. While attach has not succeeded fd_ stays -1, so
 * stirring answers true and wait goes through SDL.
 */
#include "host/sdl/displaywatch.h"

#include <SDL_syswm.h>
#include <poll.h>

namespace sdlhost {

#if defined(K2_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

void DisplayWatch::attach(SDL_Window* win) {
    SDL_SysWMinfo info;
    // SDL checks this version before filling info, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
    display_ = info.info.x11.display;
    fd_ = ConnectionNumber(info.info.x11.display);
}

namespace {

bool queued(void* display) {
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) ||
           XEventsQueued(static_cast<Display*>(display), QueuedAlready) > 0;
}

}  // namespace

bool DisplayWatch::stirring() const {
    if (fd_ < 0 || queued(display_)) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

bool DisplayWatch::wait(int ms) const {
    if (fd_ < 0) return SDL_WaitEventTimeout(nullptr, ms) == 1;
    // Without this, poll could sleep out all of ms with an event already in memory.
    if (queued(display_)) return true;
    XFlush(static_cast<Display*>(display_));  // what we asked of it goes out before we sleep
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, ms) != 0;
}

#else

void DisplayWatch::attach(SDL_Window*) {}
bool DisplayWatch::stirring() const { return true; }
bool DisplayWatch::wait(int ms) const { return SDL_WaitEventTimeout(nullptr, ms) == 1; }

#endif

}  // namespace sdlhost
