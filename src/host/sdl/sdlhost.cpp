// The window host's life and its pacing: opening the display, the clock,
// and the waits. The program only ever waits for input, or for its clock
// to reach a later hundredth of a second: when its polls find nothing, the
// host gives the processor away until an event comes, a held-back frame is
// due, or the clock reaches the program's next unit.
#include "host/sdl/sdlhost.h"
#include "pc/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// Nanoseconds until the timer has counted `ticks`, rounded up, without
// overflow for runs of any length.
int64_t ns_at_ticks(uint64_t ticks) {
    return int64_t(ticks / pc::kTickHz * 1000000000u +
                   (ticks % pc::kTickHz * 1000000000u + pc::kTickHz - 1) / pc::kTickHz);
}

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
    xout_.release();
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
    display_.attach(win_);
    xout_.attach(win_);
    // The program draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisplayMode dm;
    if (SDL_GetWindowDisplayMode(win_, &dm) == 0 && dm.refresh_rate > 0) frame_ns_ = 1000000000LL / dm.refresh_rate;
    SDL_StartTextInput();
    present_now();
    return true;
}

void SdlHost::window_size_for(int pic_w, int pic_h, int& w, int& h) const {
    int bw, bh;
    base_size(pic_w, pic_h, bw, bh, aspect());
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
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
}

int64_t SdlHost::next_unit_ns() const {
    uint64_t t = pc::ticks_from_ns(uint64_t(now_ns()));
    return ns_at_ticks((t / host::kClockUnit + 1) * host::kClockUnit);
}

// Gives the processor away until `deadline`, presenting a held-back frame
// when it is due. An event ends the wait at once; true if it was input.
bool SdlHost::wait_until(int64_t deadline) {
    for (;;) {
        maybe_present(true);
        int64_t now = now_ns(), until = deadline;
        if (m_.serial() != shown_serial_ || dirty_) until = std::min(until, last_present_ns_ + frame_ns_);
        if (until <= now) {
            if (until == deadline) return false;
            continue;  // the frame is due
        }
        ++waits_;
        const int64_t ms = std::min<int64_t>((until - now + 999999) / 1000000, kMaxWaitMs);
        bool stirred = display_.wait(int(ms));
        now = now_ns();
        if (stirred && display_.direct()) sdl_pump(now);
        last_pump_ns_ = now;
        if (stirred) return pump();
    }
}

void SdlHost::idle(uint64_t until) {
    since_hint_ = 0;
    clock_reads_ = 0;
    polls_since_clock_ = 0;
    idle_turns_ = 0;
    if (!mice_.empty() || !held_keys_.empty() || m_.pending() != 0) return;  // input not taken yet
    wait_until(until == pc::kNoDeadline ? std::numeric_limits<int64_t>::max() : ns_at_ticks(until));
}

uint64_t SdlHost::ticks() {
    // Polls that found nothing, then the clock, turn after turn: the
    // program waits for its next unit. It is given a few turns first, for
    // steps that change nothing the host can see (a script's wait or end
    // mark is one turn of the editor's loop). A loop on the clock alone
    // waits too. Either way it reads the clock as it is when the wait ends.
    bool waiting = polls_since_clock_ > 0 && !busy_since_clock_ && ++idle_turns_ > kTurns;
    if (++clock_reads_ > kClockSpin) waiting = true;
    if (since_hint_ < kHintReach) {
        ++since_hint_;
        waiting = false;
    }
    if (busy_since_clock_) idle_turns_ = 0;
    polls_since_clock_ = 0;
    busy_since_clock_ = false;
    if (waiting) {
        clock_reads_ = 0;
        idle_turns_ = 0;
        busy_since_clock_ = wait_until(next_unit_ns());  // input: turns for it
    }
    int64_t now = now_ns();
    last_clock_ns_ = now;
    return pc::ticks_from_ns(uint64_t(now));
}

void SdlHost::poll() {
    clock_reads_ = 0;
    bool input = pump();
    if (deliver_mouse()) input = true;
    release_keys(false);
    maybe_present(false);
    // Mouse states still queued keep the program busy for the reads that
    // take them, but not a program that has stopped reading the mouse.
    stalled_ = input ? 0 : stalled_ + 1;
    bool busy = input || (!mice_.empty() && stalled_ <= 4);
    busy_since_clock_ = busy_since_clock_ || busy;
    if (since_hint_ < kHintReach) {
        ++since_hint_;
        return;
    }
    if (busy || ++polls_since_clock_ <= kPollsAlone) return;
    // Polls without the clock: the program waits for input. Until the
    // clock's next unit while it still reads the clock now and then.
    int64_t now = now_ns();
    wait_until(now - last_clock_ns_ < kQuietNs ? next_unit_ns() : now + kLongWaitNs);
}

void SdlHost::wait_key() {
    clock_reads_ = 0;
    keys_pushed_ = false;
    for (;;) {
        pump();
        release_keys(true);
        bool delivered = deliver_mouse();
        maybe_present(false);
        if (keys_pushed_) return;
        // Only an event brings a key.
        if (!delivered) wait_until(std::numeric_limits<int64_t>::max());
    }
}

bool SdlHost::deliver_mouse() {
    MouseState s;
    if (mice_.empty() || !m_.mouse_taken() || !mice_.take(s)) return false;
    m_.mouse(s.cx, s.dy, s.buttons);
    return true;
}

void SdlHost::push(const std::vector<int>& codes) {
    if (codes.empty()) return;
    held_keys_.push_back({mice_.made(), codes});
    release_keys(false);
}

// now: the program waits for a key and reads no mouse meanwhile.
void SdlHost::release_keys(bool now) {
    while (!held_keys_.empty() && (now || (mice_.gone() >= held_keys_.front().after && m_.mouse_taken()))) {
        for (int c : held_keys_.front().codes) m_.key(c);
        held_keys_.pop_front();
        keys_pushed_ = true;
    }
}

}  // namespace sdlhost
