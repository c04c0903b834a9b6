// An SDL window host on the off-screen driver and the software renderer,
// feeding a recorder instead of the emulated PC.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "host/sdl/sdlhost.h"

// Stands in for the machine on both sides: it keeps the input the host delivers, in order of
// arrival, and supplies a picture whose pixels can be checked.
struct Recorder : host::Machine {
    struct Mouse {
        int cx, dy;
        unsigned buttons;
    };
    std::vector<int> keys;
    std::vector<Mouse> mice;
    std::vector<uint8_t> flags;
    // The size picture_rgb reports; a test that changes it between renders plays a switch of video
    // mode.
    int w = 320, h = 200;
    bool graphics = true;
    uint64_t serial_ = 1;
    uint32_t ink = 0;                                     // added to pixel (0, 0): a change that shows
    uint32_t tint = 0;                                    // added to every pixel
    // An index is y * w + x, so (5, 7) in a 320 wide picture is 2245; it must stay below w * h.
    std::vector<std::pair<std::size_t, uint32_t>> marks;  // pixels drawn over: index, colour

    // The program draws something new / rewrites what was there.
    void change() { ++ink, ++serial_; }
    // Moves the serial on but leaves the pixels alone, so a host must compare pictures to see that
    // nothing changed.
    void rewrite() { ++serial_; }

    // Each pixel tells where it came from: bit 23 set, column above bit 12,
    // row below.
    static uint32_t code(int x, int y) { return 0x800000u | uint32_t(x) << 12 | uint32_t(y); }

    void key(int c) override { keys.push_back(c); }
    void mouse(int cx, int dy, unsigned b) override { mice.push_back({cx, dy, b}); }
    void shiftflags(uint8_t f) override { flags.push_back(f); }
    // The order matters: codes first, then tint on all pixels, then ink on the first, and marks
    // last. Marks replace rather than add, so their colours come out exactly as given. In text
    // mode it returns false and leaves the arguments untouched.
    bool picture_rgb(std::vector<uint32_t>& rgb, int& pw, int& ph) override {
        if (!graphics) return false;
        pw = w;
        ph = h;
        rgb.resize(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) rgb[std::size_t(y) * std::size_t(w) + std::size_t(x)] = code(x, y);
        for (uint32_t& p : rgb) p += tint;
        rgb[0] += ink;
        for (const auto& [i, c] : marks) rgb[i] = c;
        return true;
    }
    uint64_t serial() override { return serial_; }
    bool mouse_taken() override { return true; }
    std::size_t pending() override { return 0; }
    void mouse_present(bool) override {}
    void nearptr_allowed(bool) override {}
    void picture(pc::Picture&) override {}
};

class SdlHostTest : public ::testing::Test {
protected:
    // Declared before host, so it is destroyed after it and outlives the host that was opened on
    // it.
    Recorder rec;
    std::unique_ptr<sdlhost::SdlHost> host;

    // Tests call this first, since host is null until then. It returns void because the ASSERT
    // macros need that.
    void open(int scale = 2, int pic_w = 320, int pic_h = 200, bool square = false) {
        // SDL reads these hints when it picks its drivers, so they must be set before the host
        // opens.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        rec.w = pic_w;
        rec.h = pic_h;
        HostOptions o;
        o.scale = scale;
        o.square = square;
        host = sdlhost::SdlHost::open(o, rec);
        ASSERT_TRUE(host) << SDL_GetError();
        host->render();  // takes the picture's size
        SDL_PumpEvents();
        // Opening a window queues events of its own; dropping them and clearing the recorder
        // leaves only what the test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        rec.keys.clear();
        rec.mice.clear();
        rec.flags.clear();
    }
    void TearDown() override { host.reset(); }

    Uint32 win_id() const { return SDL_GetWindowID(host->window()); }

    // SDL copies the event into its queue, so a local one will do; a result other than 1 means it
    // was filtered out or failed.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void key(SDL_Keycode sym, uint16_t mod, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = win_id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.keysym.mod = mod;
        push(e);
    }
    // Text too long for the event's fixed buffer is cut to fit, still ending in a zero.
    void text(const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = win_id();
        SDL_strlcpy(e.text.text, s, sizeof e.text.text);
        push(e);
    }
    // Here state is a mask of held buttons, while button() takes a single button's number.
    void motion(int x, int y, unsigned state) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = win_id();
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = state;
        push(e);
    }
    void button(int x, int y, Uint8 which, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = win_id();
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
};
