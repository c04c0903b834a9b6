// The PC timer: 1193180 ticks a second since program start, 64 bits.
#include <chrono>
#include "pc/pcstate.h"

namespace pc {
namespace detail {
namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point g_start = Clock::now();
}  // namespace
void timer_reset() { g_start = Clock::now(); }

}  // namespace detail

uint64_t ticks_from_ns(uint64_t ns) { return ns / 1000000000u * kTickHz + ns % 1000000000u * kTickHz / 1000000000u; }

uint64_t timer_ticks() {
    if (Host* h = host()) return h->ticks();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(detail::Clock::now() - detail::g_start);
    return ticks_from_ns(uint64_t(ns.count()));
}

}  // namespace pc
