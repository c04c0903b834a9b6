// The machine as a whole: its host, the DOS extender's direct-access grant,
// and the power-on state.
#include "pc/pcstate.h"

namespace pc {
namespace {
Host* g_host = nullptr;
bool g_nearptr_allowed = true;
bool g_nearptr = false;
}  // namespace

namespace detail {
void poll_host() {
    if (g_host) g_host->poll();
}
}  // namespace detail

void set_host(Host* h) { g_host = h; }
void idle_until(uint64_t ticks) {
    if (g_host) g_host->idle(ticks);
}
Host* host() { return g_host; }

void set_nearptr_allowed(bool allowed) { g_nearptr_allowed = allowed; }
bool nearptr_granted() { return g_nearptr; }

bool nearptr_enable() {
    g_nearptr = g_nearptr_allowed;
    return g_nearptr;
}

void nearptr_disable() { g_nearptr = false; }

VidPtr video_window() { return g_nearptr ? VidPtr::at(0) : VidPtr(nullptr); }

void reset() {
    g_host = nullptr;
    g_nearptr_allowed = true;
    g_nearptr = false;
    detail::vga_reset();
    detail::dac_reset();
    detail::mouse_reset();
    detail::keyboard_reset();
    detail::console_reset();
    detail::timer_reset();
}

}  // namespace pc
