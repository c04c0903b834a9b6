/*
 * Turns SDL key presses and typed text into console codes by table lookup. A press goes through
 * KeyTranslator::key_down, which first decides whether the text event after it is to be dropped
 * and then lets key_codes append the codes. Text goes through KeyTranslator::text, which decodes
 * UTF-8 and keeps printable ASCII. The two share drop_text_, so events must be passed in the order
 * they came, or a character is lost or doubled. Both paths end in emit, which writes an extended
 * code as two values.
 */
#include "host/sdl/keymap.h"

#include <cstring>

namespace sdlhost {

namespace {

// Marks a code as extended: X(72) is 0x148, which emit sends as 0 and 72.
constexpr int X(int scan) { return kExt | scan; }

// Keys that produce no character: the DOS codes alone, with Shift, with
// Ctrl, with Alt.
struct KeyRow {
    SDL_Keycode sym;
    int plain, shift, ctrl, alt;
};

// A 0 in a column means that the combination gives no code, as for Alt with Return.
constexpr KeyRow kKeys[] = {
    {SDLK_RETURN, 13, 13, 10, 0},
    {SDLK_KP_ENTER, 13, 13, 10, X(166)},
    {SDLK_ESCAPE, 27, 27, 27, X(1)},
    {SDLK_BACKSPACE, 8, 8, 127, X(14)},
    {SDLK_TAB, 9, X(15), X(148), X(165)},
    {SDLK_UP, X(72), X(72), X(141), X(152)},
    {SDLK_DOWN, X(80), X(80), X(145), X(160)},
    {SDLK_LEFT, X(75), X(75), X(115), X(155)},
    {SDLK_RIGHT, X(77), X(77), X(116), X(157)},
    {SDLK_HOME, X(71), X(71), X(119), X(151)},
    {SDLK_END, X(79), X(79), X(117), X(159)},
    {SDLK_PAGEUP, X(73), X(73), X(132), X(153)},
    {SDLK_PAGEDOWN, X(81), X(81), X(118), X(161)},
    {SDLK_INSERT, X(82), X(82), X(146), X(162)},
    {SDLK_DELETE, X(83), X(83), X(147), X(163)},
    {SDLK_F1, X(59), X(84), X(94), X(104)},
    {SDLK_F2, X(60), X(85), X(95), X(105)},
    {SDLK_F3, X(61), X(86), X(96), X(106)},
    {SDLK_F4, X(62), X(87), X(97), X(107)},
    {SDLK_F5, X(63), X(88), X(98), X(108)},
    {SDLK_F6, X(64), X(89), X(99), X(109)},
    {SDLK_F7, X(65), X(90), X(100), X(110)},
    {SDLK_F8, X(66), X(91), X(101), X(111)},
    {SDLK_F9, X(67), X(92), X(102), X(112)},
    {SDLK_F10, X(68), X(93), X(103), X(113)},
    {SDLK_F11, X(133), X(135), X(137), X(139)},
    {SDLK_F12, X(134), X(136), X(138), X(140)},
};

// The keypad with Num Lock off (with it on, digits arrive as text).
struct PadRow {
    SDL_Keycode sym;
    SDL_Keycode as;
};
constexpr PadRow kPad[] = {
    {SDLK_KP_8, SDLK_UP},     {SDLK_KP_2, SDLK_DOWN},        {SDLK_KP_4, SDLK_LEFT},   {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_HOME},   {SDLK_KP_1, SDLK_END},         {SDLK_KP_9, SDLK_PAGEUP}, {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT}, {SDLK_KP_PERIOD, SDLK_DELETE},
};

// Scan codes of the letter keys a..z (Alt+letter gives 0 and these).
constexpr uint8_t kLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

// Alt with the top row: 1..9, 0, -, =.
struct AltRow {
    SDL_Keycode sym;
    int code;
};
constexpr AltRow kAltTop[] = {
    {SDLK_1, X(120)}, {SDLK_2, X(121)}, {SDLK_3, X(122)}, {SDLK_4, X(123)}, {SDLK_5, X(124)},     {SDLK_6, X(125)},
    {SDLK_7, X(126)}, {SDLK_8, X(127)}, {SDLK_9, X(128)}, {SDLK_0, X(129)}, {SDLK_MINUS, X(130)}, {SDLK_EQUALS, X(131)},
};

// These are the ASCII control codes, the character's low five bits: [ is 0x5B and gives 27.
constexpr AltRow kCtrlPunct[] = {
    {SDLK_LEFTBRACKET, 27},
    {SDLK_BACKSLASH, 28},
    {SDLK_RIGHTBRACKET, 29},
};

// Keypad keys are first renamed to the key they stand for, so 8 on the pad finds the row of the up
// arrow. Keypad Enter has a row of its own. Null means that the key is in neither table.
const KeyRow* find_key(SDL_Keycode sym) {
    for (const PadRow& p : kPad)
        if (p.sym == sym) {
            sym = p.as;
            break;
        }
    for (const KeyRow& k : kKeys)
        if (k.sym == sym) return &k;
    return nullptr;
}

bool is_pad(SDL_Keycode sym) {
    for (const PadRow& p : kPad)
        if (p.sym == sym) return true;
    return false;
}

// 0 for a key that is not listed, which emit then skips.
int lookup(const AltRow* rows, std::size_t n, SDL_Keycode sym) {
    for (std::size_t i = 0; i < n; ++i)
        if (rows[i].sym == sym) return rows[i].code;
    return 0;
}

void emit(int code, std::vector<int>& out) {
    if (code & kExt) {
        out.push_back(0);
        out.push_back(code & 0xFF);
    } else if (code) {
        out.push_back(code);
    }
}

}  // namespace

// AltGr composes characters (@ [ ] { } ~ on many layouts). X11 reports it
// as the right Alt, so a right Alt without the left one or Ctrl counts as
// AltGr for the printable keys; the left Alt gives the Alt codes.
static bool is_altgr(uint16_t mod) {
    // Right Alt together with Ctrl is no AltGr here and gives the Alt codes.
    return (mod & KMOD_MODE) || ((mod & KMOD_RALT) && !(mod & (KMOD_LALT | KMOD_CTRL)));
}

void key_codes(SDL_Keycode sym, uint16_t mod, std::vector<int>& out) {
    if (mod & KMOD_MODE) return;
    bool alt = mod & KMOD_ALT, ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT;
    // With Num Lock on the pad types digits, which arrive as text; a code here would enter them
    // twice.
    if (is_pad(sym) && (mod & KMOD_NUM)) return;
    if (const KeyRow* k = find_key(sym)) {
        // Alt goes before Ctrl and Ctrl before Shift: Ctrl+Shift+F1 gives X(94), the Ctrl code.
        emit(alt ? k->alt : ctrl ? k->ctrl : shift ? k->shift : k->plain, out);
        return;
    }
    // Tested after the table, so that right Alt with F1 still gives its Alt code X(104), while a
    // printable key is left to its text.
    if (is_altgr(mod)) return;  // its text follows
    bool letter = sym >= SDLK_a && sym <= SDLK_z;
    if (alt) {
        if (letter)
            emit(X(kLetterScan[sym - SDLK_a]), out);
        else
            emit(lookup(kAltTop, std::size(kAltTop), sym), out);
    } else if (ctrl) {
        // Ctrl+C gives 3. Without Alt or Ctrl nothing is emitted here, since the letter comes as
        // text.
        if (letter)
            emit(int(sym - SDLK_a) + 1, out);
        else
            emit(lookup(kCtrlPunct, std::size(kCtrlPunct), sym), out);
    }
}

int text_code(uint32_t codepoint) { return (codepoint >= 32 && codepoint < 127) ? int(codepoint) : 0; }

// The Ctrl and Alt masks cover both sides, so either key sets the one bit; only Shift keeps left
// and right apart.
uint8_t shift_flags(uint16_t mod) {
    uint8_t f = 0;
    if (mod & KMOD_RSHIFT) f |= 0x01;
    if (mod & KMOD_LSHIFT) f |= 0x02;
    if (mod & KMOD_CTRL) f |= 0x04;
    if (mod & KMOD_ALT) f |= 0x08;
    if (mod & KMOD_SCROLL) f |= 0x10;
    if (mod & KMOD_NUM) f |= 0x20;
    if (mod & KMOD_CAPS) f |= 0x40;
    return f;
}

bool is_modifier(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
    }
}

// With Ctrl or Shift held as well it is an ordinary key press, not the full-screen toggle.
bool is_alt_enter(SDL_Keycode sym, uint16_t mod) {
    return (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) && !(mod & (KMOD_CTRL | KMOD_SHIFT));
}

void KeyTranslator::key_down(SDL_Keycode sym, uint16_t mod, std::vector<int>& out) {
    // A modifier leaves before drop_text_ is touched, so pressing one does not change what happens
    // to text still to come.
    if (is_modifier(sym)) return;
    // Set anew at every other key press, so a mark whose text never came does not outlive the next
    // key. Left Alt+A emits 0 and 30 and drops the text; AltGr on a printable key emits nothing
    // and keeps it. Keys in the table have given their code already, so with AltGr their text is
    // dropped too.
    drop_text_ = (mod & (KMOD_CTRL | KMOD_ALT)) && !(is_altgr(mod) && !find_key(sym));
    key_codes(sym, mod, out);
}

void KeyTranslator::text(const char* utf8, std::vector<int>& out) {
    // The mark covers one text event and is used up by it.
    if (drop_text_) {
        drop_text_ = false;
        return;
    }
    // UTF-8 to code points; anything outside printable ASCII is dropped.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t cp;
        int len;
        if (*p < 0x80) {
            cp = *p;
            len = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            len = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            len = 3;
        } else {
            cp = *p & 0x07;
            len = 4;
        }
        int i = 1;
        // Stops at the first byte that is no continuation, the closing zero included, so a
        // sequence cut short does not run past the string. The bytes C3 A9 give 3 << 6 | 0x29 =
        // 233, which text_code turns into 0.
        for (; i < len && (p[i] & 0xC0) == 0x80; ++i) cp = (cp << 6) | (p[i] & 0x3F);
        p += i;
        // A sequence cut short emits nothing, and decoding resumes at the byte that broke it.
        if (i == len) emit(text_code(cp), out);
    }
}

}  // namespace sdlhost
