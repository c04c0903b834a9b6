// What the program says on the console, shown in a message box of the window
// system when no terminal shows it (started from a file manager, say) and
// the run fails.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/hosts.h"

namespace {

constexpr std::size_t kKeep = 4096;  // the first bytes said are kept

std::string g_said;
bool g_ended = false;  // the program returned; its status decides
bool g_shown = false;
int g_fd = -1;

// Standard output still goes where it went, and is kept as well.
ssize_t tee(void*, const char* buf, size_t n) {
    if (g_said.size() < kKeep) g_said.append(buf, std::min(n, kKeep - g_said.size()));
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(g_fd, buf + done, n - done);
        if (w <= 0) break;  // nothing more can go there; the box still shows it
        done += size_t(w);
    }
    return ssize_t(n);
}

void show() {
    if (g_shown || g_said.empty()) return;
    g_shown = true;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "k2chr", g_said.c_str(), nullptr);
}

// A program that ends through exit() ends on a fatal error.
void at_exit() {
    std::fflush(stdout);
    if (!g_ended) show();
}

}  // namespace

void sdl_watch_console() {
    if (g_fd >= 0 || isatty(STDOUT_FILENO)) return;
    std::fflush(stdout);
    g_fd = STDOUT_FILENO;
    cookie_io_functions_t io{nullptr, tee, nullptr, nullptr};
    FILE* f = fopencookie(nullptr, "w", io);
    if (!f) return;
    setvbuf(f, nullptr, _IOLBF, 0);
    stdout = f;
    std::atexit(at_exit);
}

void sdl_end_notice(int status) {
    std::fflush(stdout);
    g_ended = true;
    if (status != 0) show();
}
