// Window events to machine input. Everything the program sees is tracked
// from the events themselves, never from SDL's own state.
#include "host/sdl/sdlhost.h"

namespace sdlhost {

namespace {

// F10: closing the window asks the program's own quit question.
const std::vector<int> kQuitKeys = {0, 68};

unsigned button_bit(Uint8 b) { return b == SDL_BUTTON_LEFT ? 1u : b == SDL_BUTTON_RIGHT ? 2u : 0u; }

}  // namespace

DriverPos SdlHost::map(int wx, int wy) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(win_, &ww, &wh);
    if (SDL_GetRendererOutputSize(ren_, &ow, &oh) != 0) {
        ow = ww;
        oh = wh;
    }
    return map_point(wx, wy, ww, wh, ow, oh, pic_w_, pic_h_, aspect());
}

bool SdlHost::pump() {
    bool input = false;
    SDL_Event e;
    // A look at the display, unless the last one (or a wait, which looks
    // too) was very recent; then everything queued.
    int64_t now = now_ns();
    bool quiet = now - last_input_ns_ >= kQuietNs;
    if (now - last_pump_ns_ >= (quiet ? kQuietPumpNs : kPumpNs)) {
        if (!quiet || now - last_sdl_pump_ns_ >= kChoresNs || display_.stirring()) sdl_pump(now);
        last_pump_ns_ = now;
    }
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e, input);
    if (input) last_input_ns_ = now;
    return input;
}

void SdlHost::sdl_pump(int64_t now) {
    SDL_PumpEvents();
    last_sdl_pump_ns_ = now;
}

void SdlHost::handle(const SDL_Event& e, bool& input) {
    switch (e.type) {
    case SDL_QUIT:
        push(kQuitKeys);
        input = true;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focus_lost();
            input = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED: dirty_ = true; break;
        default: break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: dirty_ = true; break;
    case SDL_KEYDOWN:
        key_down(e.key);
        input = true;
        break;
    case SDL_KEYUP:
        set_mod(e.key.keysym.mod);
        input = true;
        break;
    case SDL_TEXTINPUT: {
        std::vector<int> codes;
        keys_.text(e.text.text, codes);
        push(codes);
        input = true;
        break;
    }
    case SDL_MOUSEMOTION: {
        DriverPos p = map(e.motion.x, e.motion.y);
        mice_.moved(p.cx, p.dy);
        input = true;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        DriverPos p = map(e.button.x, e.button.y);
        if (unsigned bit = button_bit(e.button.button))
            mice_.button(bit, e.type == SDL_MOUSEBUTTONDOWN, p.cx, p.dy);
        else
            mice_.moved(p.cx, p.dy);
        input = true;
        break;
    }
    default: break;
    }
}

void SdlHost::key_down(const SDL_KeyboardEvent& k) {
    SDL_Keycode sym = k.keysym.sym;
    uint16_t mod = k.keysym.mod;
    // Ctrl and Alt with a letter key of a layout without Latin letters:
    // the key where that letter sits.
    SDL_Scancode sc = k.keysym.scancode;
    if ((mod & (KMOD_CTRL | KMOD_ALT)) && !(sym >= SDLK_a && sym <= SDLK_z) && sc >= SDL_SCANCODE_A &&
        sc <= SDL_SCANCODE_Z && sym > 0x7F)
        sym = SDLK_a + (sc - SDL_SCANCODE_A);
    set_mod(mod);
    if (is_alt_enter(sym, mod)) {
        // The host's own key: the program never sees it.
        if (!k.repeat) toggle_fullscreen();
        return;
    }
    if (sym == SDLK_INSERT && !k.repeat) {
        insert_ = !insert_;
        set_mod(mod);
    }
    std::vector<int> codes;
    keys_.key_down(sym, mod, codes);
    push(codes);
}

void SdlHost::set_mod(uint16_t mod) {
    mod_ = mod;
    uint8_t f = shift_flags(mod) | (insert_ ? 0x80 : 0);
    if (f != flags_) {
        flags_ = f;
        m_.shiftflags(f);
    }
}

void SdlHost::focus_lost() {
    // Keys and buttons held when the window lost focus are never released
    // inside it: let go of them now. Lock states stay.
    set_mod(mod_ & (KMOD_NUM | KMOD_CAPS | KMOD_SCROLL));
    mice_.release_all();
}

void SdlHost::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(win_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    dirty_ = true;
}

}  // namespace sdlhost
