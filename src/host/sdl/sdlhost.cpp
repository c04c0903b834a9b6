// The window host's life and its pacing: opening the display, the clock,
// polls that sleep when nothing happens, and the wait for a key.
#include "host/sdl/sdlhost.h"
#include "pc/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sdlhost {

namespace {

// Drivers SDL falls back to when no display opens.
bool is_displayless(const char* drv) {
    return drv && (std::strcmp(drv, "offscreen") == 0 || std::strcmp(drv, "dummy") == 0);
}

void no_display(const char* why) {
    std::fprintf(stderr,
                 "k2chr: no display could be opened (%s)\n"
                 "k2chr: run with --headless SCRIPT to work without a window\n",
                 why);
}

// A loop reading the clock this often without polling input is waiting on
// the clock alone: it sleeps too.
constexpr unsigned kClockSpin = 64;

// Set once the process is ending through exit(): the display may already
// be gone (Xlib exits on a lost connection), so the window is left to the
// system rather than torn down through a dead connection.
bool g_exiting = false;
void note_exit() { g_exiting = true; }

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// SDL's session-bus helper keeps a buffer it never frees: not ours to fix.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

SdlHost::SdlHost(const HostOptions& opts, host::Machine& m)
    : opts_(opts), m_(m), start_(std::chrono::steady_clock::now()) {}

std::unique_ptr<SdlHost> SdlHost::open(const HostOptions& opts, host::Machine& m) {
    // Our own nearest-neighbour scaling makes the software renderer the
    // cheapest and the quickest to start; a user's choice still wins.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    // ... straight to the window (X shared memory), not through OpenGL.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        no_display(SDL_GetError());
        return nullptr;
    }
    const char* drv = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (is_displayless(drv) && !(asked && std::strcmp(asked, drv) == 0)) {
        char why[96];
        std::snprintf(why, sizeof why, "SDL found no display and chose its \"%s\" driver", drv);
        no_display(why);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    static bool watching = (std::atexit(note_exit), true);
    (void)watching;
    std::unique_ptr<SdlHost> h(new SdlHost(opts, m));
    if (!h->create_window()) {
        no_display(SDL_GetError());
        return nullptr;
    }
    return h;
}

SdlHost::~SdlHost() {
    if (g_exiting) return;
    if (tex_) SDL_DestroyTexture(tex_);
    if (ren_) SDL_DestroyRenderer(ren_);
    if (win_) SDL_DestroyWindow(win_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlHost::create_window() {
    int w, h;
    window_size_for(pic_w_, pic_h_, w, h);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opts_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    win_ = SDL_CreateWindow("k2chr", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win_) return false;
    fullscreen_ = opts_.fullscreen;
    ren_ = SDL_CreateRenderer(win_, -1, 0);
    if (!ren_) return false;
    // The program draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisplayMode dm;
    if (SDL_GetWindowDisplayMode(win_, &dm) == 0 && dm.refresh_rate > 0)
        frame_ns_ = 1000000000LL / dm.refresh_rate;
    SDL_StartTextInput();
    present_now();
    return true;
}

void SdlHost::window_size_for(int pic_w, int pic_h, int& w, int& h) const {
    int bw, bh;
    base_size(pic_w, pic_h, bw, bh);
    int s = opts_.scale;
    if (s <= 0) {
        // The largest scale that fits the desktop, leaving room for a frame.
        SDL_Rect r{0, 0, 1024, 768};
        SDL_GetDisplayUsableBounds(0, &r);
        s = std::max(1, std::min(r.w / bw, (r.h - 48) / bh));
    }
    w = bw * s;
    h = bh * s;
}

int64_t SdlHost::now_ns() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now() - start_).count();
}

uint64_t SdlHost::ticks() {
    if (++clock_reads_ >= kClockSpin) {
        clock_reads_ = 0;
        maybe_present();
        SDL_Delay(1);
    }
    return pc::ticks_from_ns(uint64_t(now_ns()));
}

void SdlHost::poll() {
    clock_reads_ = 0;
    bool input = pump();
    if (deliver_mouse()) input = true;
    maybe_present();
    // Nothing happened: give the processor away for about a millisecond.
    // A plain sleep, which costs less than waiting on the display; an event
    // that comes meanwhile waits for the next poll. Mouse states still
    // queued keep it awake for the reads that take them, but not for a
    // program that has stopped reading the mouse.
    stalled_ = input ? 0 : stalled_ + 1;
    if (!input && (mice_.empty() || stalled_ > 4)) SDL_Delay(1);
}

void SdlHost::wait_key() {
    clock_reads_ = 0;
    keys_pushed_ = false;
    for (;;) {
        pump();
        bool delivered = deliver_mouse();
        maybe_present();
        if (keys_pushed_) return;
        // Wake for the next event, or when a held-back frame is due.
        int ms = 100;
        if (m_.serial() != shown_serial_ || dirty_) {
            int64_t due = last_present_ns_ + frame_ns_ - now_ns();
            ms = int(std::max<int64_t>(1, due / 1000000 + 1));
        }
        // Here the wait may be long: wake at once when an event comes.
        if (!delivered) {
            SDL_WaitEventTimeout(nullptr, ms);
            last_pump_ns_ = now_ns();
        }
    }
}

bool SdlHost::deliver_mouse() {
    MouseState s;
    if (mice_.empty() || !m_.mouse_taken() || !mice_.take(s)) return false;
    m_.mouse(s.cx, s.dy, s.buttons);
    return true;
}

void SdlHost::push(const std::vector<int>& codes) {
    for (int c : codes) m_.key(c);
    if (!codes.empty()) keys_pushed_ = true;
}

}  // namespace sdlhost
