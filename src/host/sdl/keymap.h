// From SDL key and text events to the console's key codes and the BIOS
// shift flags. Printable keys come from text input, every other key from
// key events; text that follows a Ctrl or Alt key is dropped.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sdlhost {

// A code with this bit reaches the console as 0 and then the low byte.
constexpr int kExt = 0x100;

// The codes a key press gives (nothing for printable keys, which arrive as
// text). Alt+Enter is not a key (the host toggles full screen).
void key_codes(SDL_Keycode sym, uint16_t mod, std::vector<int>& out);

// Console code of one typed character (0: none).
int text_code(uint32_t codepoint);

// BIOS shift flags of a modifier state (0x01 right Shift, 0x02 left Shift,
// 0x04 Ctrl, 0x08 Alt, 0x10 Scroll, 0x20 Num, 0x40 Caps Lock).
uint8_t shift_flags(uint16_t mod);

bool is_modifier(SDL_Keycode sym);
bool is_alt_enter(SDL_Keycode sym, uint16_t mod);

// Key events and text input in the order they came, to console codes.
class KeyTranslator {
public:
    void key_down(SDL_Keycode sym, uint16_t mod, std::vector<int>& out);
    void text(const char* utf8, std::vector<int>& out);

private:
    bool drop_text_ = false;
};

}  // namespace sdlhost
