// The BIOS keyboard service, int 0x16 fn 2: the shift-flag byte.
#include "pc/pcstate.h"

namespace pc {
namespace detail {
namespace {
uint8_t g_flags = 0;
}
void keyboard_reset() { g_flags = 0; }
}  // namespace detail

void set_shiftflags(uint8_t flags) { detail::g_flags = flags; }

uint8_t int16_shiftflags() {
    detail::poll_host();
    return detail::g_flags;
}

}  // namespace pc
