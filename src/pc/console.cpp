// The console: a queue of key codes the host pushes (extended keys as 0
// then the scan code), read one code at a time without echo.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include "pc/pcstate.h"

namespace pc {
namespace detail {
namespace {
std::deque<int> g_keys;
}
void console_reset() { g_keys.clear(); }
}  // namespace detail

using detail::g_keys;

void push_key(int code) { g_keys.push_back(code & 0xFF); }
std::size_t key_queue_size() { return g_keys.size(); }

int con_kbhit() {
    detail::poll_host();
    return g_keys.empty() ? 0 : 1;
}

int con_getch() {
    while (g_keys.empty()) {
        Host* h = host();
        if (!h) {
            std::fprintf(stderr, "pc: getch with no key queued and no host to wait on\n");
            std::abort();
        }
        h->wait_key();
    }
    int c = g_keys.front();
    g_keys.pop_front();
    return c;
}

}  // namespace pc
