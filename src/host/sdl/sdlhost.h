// The window host: shows the machine's picture in an SDL window and feeds
// it the window's mouse and keyboard.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "host/hosts.h"
#include "host/hostmachine.h"
#include "host/sdl/displaywatch.h"
#include "host/sdl/keymap.h"
#include "host/sdl/mousequeue.h"
#include "host/sdl/viewmap.h"
#include "host/sdl/x11present.h"
#include "pc/host.h"

namespace sdlhost {

class SdlHost : public pc::Host {
public:
    // Null (after saying why, with a hint to --headless) when no display
    // opens. The machine must outlive the host.
    static std::unique_ptr<SdlHost> open(const HostOptions& opts, host::Machine& m);
    ~SdlHost() override;

    void poll() override;
    void wait_key() override;
    uint64_t ticks() override;
    // Sleeps in the display's event wait until input or `until`.
    void idle(uint64_t until) override;

    // Draws the picture into the renderer without presenting (tests read
    // it back from the renderer).
    void render();
    SDL_Window* window() const { return win_; }
    SDL_Renderer* renderer() const { return ren_; }
    int picture_width() const { return pic_w_; }
    int picture_height() const { return pic_h_; }
    uint64_t presents() const { return presents_; }
    uint64_t waits() const { return waits_; }  // times the host gave the processor away
    bool fullscreen() const { return fullscreen_; }
    DriverPos map(int wx, int wy) const;
    Aspect aspect() const { return opts_.square ? Aspect::square : Aspect::crt; }

private:
    SdlHost(const HostOptions& opts, host::Machine& m);
    bool create_window();
    bool pump();  // handles pending events; true if any input
    void sdl_pump(int64_t now);
    void handle(const SDL_Event& e, bool& input);
    void key_down(const SDL_KeyboardEvent& k);
    void set_mod(uint16_t mod);
    void focus_lost();
    bool deliver_mouse();
    bool wait_until(int64_t deadline_ns);
    int64_t next_unit_ns() const;
    void maybe_present(bool waiting);
    void present_now();
    void show();   // what draw made reaches the screen
    bool fetch();  // scans the picture; true if it changed
    void draw();
    void scale(const Rect& out);  // output rectangle of the view from the picture
    void follow_mode(int w, int h);
    void toggle_fullscreen();
    void window_size_for(int pic_w, int pic_h, int& w, int& h) const;
    void push(const std::vector<int>& codes);
    void release_keys(bool now);
    int64_t now_ns() const;

    HostOptions opts_;
    host::Machine& m_;
    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0;
    int pic_w_ = 320, pic_h_ = 200;
    bool shown_mode_ = false;  // a picture size was seen
    bool fullscreen_ = false;
    std::vector<uint32_t> pic_, prev_;  // the picture, and the one before
    int frame_w_ = 0, frame_h_ = 0;
    bool graphics_ = false;
    std::vector<int> col_, row_;    // output column/row -> picture column/row
    std::vector<uint32_t> scaled_;  // the picture at output size, as in tex_
    bool scaled_ok_ = false;
    View view_;
    int scaled_w_ = 0, scaled_h_ = 0;
    std::vector<Rect> changed_;  // picture rectangles changed since last drawn
    bool whole_ = true;          // all of it: a new mode, or the first picture
    X11Present xout_;

    KeyTranslator keys_;
    MouseQueue mice_;
    uint16_t mod_ = 0;
    uint8_t flags_ = 0;
    bool insert_ = false;
    bool keys_pushed_ = false;
    // Key codes wait until the mouse states made before them are taken, so
    // that a key (the quit of a window close, say) never overtakes them.
    struct HeldKeys {
        uint64_t after = 0;  // mice_.made() when the keys came
        std::vector<int> codes;
    };
    std::deque<HeldKeys> held_keys_;
    unsigned stalled_ = 0;  // polls in a row that changed nothing

    uint64_t shown_serial_ = ~uint64_t(0);
    bool dirty_ = true;
    int64_t last_present_ns_ = -(int64_t(1) << 40);
    int64_t changed_ns_ = -1;  // when a change not yet shown was first seen
    int64_t frame_ns_ = 16666667;
    uint64_t presents_ = 0;

    // How often the display is looked at: every millisecond while input
    // comes, every few once it has been quiet for a while; then SDL pumps
    // it only when it stirs, and for its own chores every kChoresNs.
    static constexpr int64_t kPumpNs = 1000000, kQuietPumpNs = 4000000, kQuietNs = 250000000;
    static constexpr int64_t kChoresNs = 100000000;
    DisplayWatch display_;
    int64_t last_pump_ns_ = -(int64_t(1) << 40);
    int64_t last_sdl_pump_ns_ = -(int64_t(1) << 40);
    int64_t last_input_ns_ = 0;

    // What the program waits for, seen from its polls and clock reads.
    // After kTurns turns of its loop in which polls found nothing before
    // it read the clock, it waits for the clock. A program that polls
    // without reading the clock kPollsAlone times in a row waits for input
    // alone; one that reads the clock kClockSpin times without polling
    // waits for the clock alone. Such waits for input alone last at most
    // kLongWaitNs, or until the clock's next unit while the program has
    // read the clock in the last kQuietNs; a wait for a key lasts until an
    // event.
    static constexpr unsigned kTurns = 8, kPollsAlone = 8, kClockSpin = 64;
    static constexpr int64_t kLongWaitNs = 100000000;
    static constexpr int64_t kMaxWaitMs = 3600000;  // one look at the display an hour at least
    unsigned polls_since_clock_ = 0;                // polls since the program last read the clock
    bool busy_since_clock_ = false;                 // and one of them found something
    unsigned idle_turns_ = 0;                       // turns that found nothing since the last wait
    unsigned clock_reads_ = 0;                      // clock reads since the last poll
    int64_t last_clock_ns_ = -(int64_t(1) << 40);
    uint64_t waits_ = 0;
    // A program that says when it is next due (idle) is taken at its word:
    // for kHintReach polls and clock reads after such a hint, the guesses
    // above make no waits of their own.
    static constexpr unsigned kHintReach = 256;
    unsigned since_hint_ = kHintReach;

    std::chrono::steady_clock::time_point start_;
};

}  // namespace sdlhost
