// Keys and mouse through pushed SDL events, as the program receives them.
#include "sdl_fixture.h"

namespace {

using V = std::vector<int>;

// One keystroke and the codes the program should receive for it. A key without a character gives 0
// and then its scan code, and an empty list means that nothing may arrive.
struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    uint16_t mod;
    const char* text;  // the text input SDL sends after the key, or null
    V codes;
};

// A modifier can change the code of the same key: F1 gives 59 alone, 84 with Shift, 94 with Ctrl
// and 104 with Alt. Ctrl with a letter gives its place in the alphabet, so z is 26. Left Alt
// discards the text that follows, while right Alt lets it through for layouts that type with it.
const KeyCase kKeyCases[] = {
    {"letter", SDLK_a, 0, "a", {'a'}},
    {"shifted letter", SDLK_a, KMOD_LSHIFT, "A", {'A'}},
    {"space", SDLK_SPACE, 0, " ", {' '}},
    {"punctuation", SDLK_PERIOD, 0, ".", {'.'}},
    {"enter", SDLK_RETURN, 0, nullptr, {13}},
    {"keypad enter", SDLK_KP_ENTER, KMOD_NUM, nullptr, {13}},
    {"esc", SDLK_ESCAPE, 0, nullptr, {27}},
    {"backspace", SDLK_BACKSPACE, 0, nullptr, {8}},
    {"tab", SDLK_TAB, 0, nullptr, {9}},
    {"up", SDLK_UP, 0, nullptr, {0, 72}},
    {"left", SDLK_LEFT, 0, nullptr, {0, 75}},
    {"right", SDLK_RIGHT, 0, nullptr, {0, 77}},
    {"down", SDLK_DOWN, 0, nullptr, {0, 80}},
    {"home", SDLK_HOME, 0, nullptr, {0, 71}},
    {"pgup", SDLK_PAGEUP, 0, nullptr, {0, 73}},
    {"end", SDLK_END, 0, nullptr, {0, 79}},
    {"pgdn", SDLK_PAGEDOWN, 0, nullptr, {0, 81}},
    {"ins", SDLK_INSERT, 0, nullptr, {0, 82}},
    {"del", SDLK_DELETE, 0, nullptr, {0, 83}},
    {"f1", SDLK_F1, 0, nullptr, {0, 59}},
    {"f4", SDLK_F4, 0, nullptr, {0, 62}},
    {"f10", SDLK_F10, 0, nullptr, {0, 68}},
    {"f11", SDLK_F11, 0, nullptr, {0, 133}},
    {"f12", SDLK_F12, 0, nullptr, {0, 134}},
    {"shift f1", SDLK_F1, KMOD_LSHIFT, nullptr, {0, 84}},
    {"ctrl f1", SDLK_F1, KMOD_LCTRL, nullptr, {0, 94}},
    {"alt f1", SDLK_F1, KMOD_LALT, nullptr, {0, 104}},
    {"shift f10", SDLK_F10, KMOD_RSHIFT, nullptr, {0, 93}},
    {"ctrl left", SDLK_LEFT, KMOD_LCTRL, nullptr, {0, 115}},
    {"shift tab", SDLK_TAB, KMOD_LSHIFT, nullptr, {0, 15}},
    {"alt x with its text", SDLK_x, KMOD_LALT, "x", {0, 45}},
    {"alt q", SDLK_q, KMOD_LALT, "q", {0, 16}},
    {"altgr q (right alt on x11) types its text", SDLK_q, KMOD_RALT, "@", {'@'}},
    {"altgr 8 types its text", SDLK_8, KMOD_RALT, "[", {'['}},
    {"altgr mode key types its text", SDLK_7, KMOD_MODE, "{", {'{'}},
    {"right alt f1 is still alt f1", SDLK_F1, KMOD_RALT, nullptr, {0, 104}},
    {"alt m", SDLK_m, KMOD_LALT, nullptr, {0, 50}},
    {"alt 1", SDLK_1, KMOD_LALT, "1", {0, 120}},
    {"ctrl a", SDLK_a, KMOD_LCTRL, nullptr, {1}},
    {"ctrl z with text", SDLK_z, KMOD_RCTRL, "z", {26}},
    {"ctrl shift c", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, nullptr, {3}},
    {"ctrl punctuation gives nothing", SDLK_PERIOD, KMOD_LCTRL, ".", {}},
    {"keypad 8, num lock", SDLK_KP_8, KMOD_NUM, "8", {'8'}},
    {"keypad 8, no num lock", SDLK_KP_8, 0, nullptr, {0, 72}},
    {"keypad period, no num lock", SDLK_KP_PERIOD, 0, nullptr, {0, 83}},
    {"non-ascii text is dropped", SDLK_UNKNOWN, 0, "\xc3\xa9", {}},
};

// All rows share one open window, so state left behind by one key would show up in a later row.
TEST_F(SdlHostTest, KeyTable) {
    open();
    for (const KeyCase& k : kKeyCases) {
        rec.keys.clear();
        // SDLK_UNKNOWN marks a row that sends text with no key press around it.
        if (k.sym != SDLK_UNKNOWN) key(k.sym, k.mod);
        if (k.text) text(k.text);
        if (k.sym != SDLK_UNKNOWN) key(k.sym, k.mod, false);
        // Keys are not spread over polls as mouse states are: one poll passes on the whole batch.
        host->poll();
        EXPECT_EQ(rec.keys, k.codes) << k.name;
    }
}

TEST_F(SdlHostTest, TextAfterCtrlOrAltIsDroppedOnlyOnce) {
    open();
    key(SDLK_x, KMOD_LALT);
    text("x");
    key(SDLK_y, 0);
    text("y");
    // Ctrl+C also sets the host to drop a text, but none comes. The next key press has to cancel
    // that, or the 'b' below would be lost.
    key(SDLK_c, KMOD_LCTRL);  // no text follows this one
    key(SDLK_b, 0);
    text("b");
    host->poll();
    EXPECT_EQ(rec.keys, (V{0, 45, 'y', 3, 'b'}));
}

// The letter has to come from the key's position, given by the scancode, because the keycode is
// not a Latin letter.
TEST_F(SdlHostTest, CtrlAndAltFindTheLetterOnOtherLayouts) {
    open();
    // The key under A on a Cyrillic layout gives U+0444 and no Latin letter.
    for (uint16_t mod : {uint16_t(KMOD_LALT), uint16_t(KMOD_LCTRL)}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = 0x444;
        e.key.keysym.scancode = SDL_SCANCODE_A;
        e.key.keysym.mod = mod;
        push(e);
        // The same letter, U+0444, as UTF-8 text. It must add no code after either modifier.
        text("\xd1\x84");
    }
    host->poll();
    // Alt+A is the pair 0, 30 and Ctrl+A is 1.
    EXPECT_EQ(rec.keys, (V{0, 30, 1}));
}

TEST_F(SdlHostTest, ShiftFlagsFollowTheModifierState) {
    open();
    key(SDLK_LSHIFT, KMOD_LSHIFT);
    host->poll();
    ASSERT_FALSE(rec.flags.empty());
    // Bits of the flag byte: 0x01 right Shift, 0x02 left Shift, 0x04 Ctrl, 0x08 Alt, 0x20 Num Lock
    // and 0x40 Caps Lock.
    EXPECT_EQ(rec.flags.back(), 0x02);
    key(SDLK_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT);
    key(SDLK_LCTRL, KMOD_LSHIFT | KMOD_RSHIFT | KMOD_LCTRL);
    host->poll();
    // Both Shift bits and Ctrl: 1 + 2 + 4 = 7. Only the last report is checked, since each one
    // holds the whole state.
    EXPECT_EQ(rec.flags.back(), 0x07);
    // The modifier state sent with a release no longer includes the released key, so the left
    // Shift bit goes while the others stay.
    key(SDLK_LSHIFT, KMOD_RSHIFT | KMOD_LCTRL, false);
    key(SDLK_LALT, KMOD_RSHIFT | KMOD_LCTRL | KMOD_LALT | KMOD_NUM);
    host->poll();
    EXPECT_EQ(rec.flags.back(), 0x01 | 0x04 | 0x08 | 0x20);
    EXPECT_TRUE(rec.keys.empty());  // modifiers alone are no keys
}

// The releases happen while another window has the focus and may never arrive here, so the host
// must make them up itself, or Ctrl and the button would stay down.
TEST_F(SdlHostTest, FocusLossReleasesKeysAndButtons) {
    open();
    key(SDLK_LCTRL, KMOD_LCTRL | KMOD_CAPS);
    button(100, 100, SDL_BUTTON_LEFT, true);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = win_id();
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    // Mouse states come one per poll, so a single poll would show the press but not yet the
    // release.
    for (int i = 0; i < 5; ++i) host->poll();
    ASSERT_FALSE(rec.flags.empty());
    EXPECT_EQ(rec.flags.back(), 0x40);  // Caps Lock stays, Ctrl is let go
    ASSERT_FALSE(rec.mice.empty());
    EXPECT_EQ(rec.mice.front().buttons, 1u);
    EXPECT_EQ(rec.mice.back().buttons, 0u);
}

TEST_F(SdlHostTest, AltEnterTogglesFullScreenAndIsNoKey) {
    open();
    // The test compares with the starting state instead of assuming that the window opens
    // unmaximised or windowed.
    bool before = host->fullscreen();
    key(SDLK_RETURN, KMOD_LALT);
    key(SDLK_RETURN, KMOD_LALT, false);
    host->poll();
    EXPECT_NE(host->fullscreen(), before);
    EXPECT_TRUE(rec.keys.empty());
    // Right Alt works here too, although with a character key it only types that key's text.
    key(SDLK_RETURN, KMOD_RALT);
    host->poll();
    EXPECT_EQ(host->fullscreen(), before);
    EXPECT_TRUE(rec.keys.empty());
}

TEST_F(SdlHostTest, CloseAndTerminateAskTheQuitQuestion) {
    open();
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    host->poll();
    // These are the codes of F10, as in the key table, so closing the window goes through the
    // program's own quit key.
    EXPECT_EQ(rec.keys, (V{0, 68}));
    // wait_key returns once the close has become a key.
    rec.keys.clear();
    // Queued before the call, so that wait_key finds an event to turn into a key.
    push(e);
    host->wait_key();
    EXPECT_EQ(rec.keys, (V{0, 68}));
}

// Scale 2, 320x200: the window is 640x480, two window pixels a column and
// 2.4 a row; (x * 2 + 1, y * 12 / 5 + 1) lies inside picture pixel (x, y).
int wx(int x) { return x * 2 + 1; }
// The 1 makes up for the rounded-down division. For y = 2, 24 / 5 gives 4, which is still in row 1
// at 2.4 window pixels a row, while 5 is in row 2.
int wy(int y) { return y * 12 / 5 + 1; }

TEST_F(SdlHostTest, PressAndReleaseInOneBatchIsSeenWithTheButtonDown) {
    open();
    button(wx(10), wy(20), SDL_BUTTON_LEFT, true);
    button(wx(10), wy(20), SDL_BUTTON_LEFT, false);
    host->poll();
    // Both events were queued before the poll, yet only one state may come out. If the release
    // came at once too, the program would never see the button down.
    ASSERT_EQ(rec.mice.size(), 1u);
    // The first poll after the batch shows the press where it happened.
    EXPECT_EQ(rec.mice.back().buttons, 1u);
    // The driver counts 640 columns across 320 pixels, so cx is halved to get the picture column.
    // Rows match one to one.
    EXPECT_EQ(rec.mice.back().cx / 2, 10);
    EXPECT_EQ(rec.mice.back().dy, 20);
    host->poll();
    EXPECT_EQ(rec.mice.back().buttons, 0u);
}

// A window closed right after a stroke: the quit question comes after
// every mouse state of the stroke, never while they are still queued (the
// program would ask it with a stale button and pointer). Keys typed during
// a drag likewise.
TEST_F(SdlHostTest, KeysNeverOvertakeTheMouseStatesBeforeThem) {
    open();
    button(wx(110), wy(10), SDL_BUTTON_LEFT, true);
    motion(wx(120), wy(10), SDL_BUTTON_LMASK);
    text("a");
    motion(wx(130), wy(12), SDL_BUTTON_LMASK);
    button(wx(130), wy(12), SDL_BUTTON_LEFT, false);
    motion(wx(319), wy(0), 0);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    std::vector<std::size_t> keys_at;  // mouse states delivered when each key code came
    for (int i = 0; i < 12; ++i) {
        host->poll();
        while (keys_at.size() < rec.keys.size()) keys_at.push_back(rec.mice.size());
    }
    ASSERT_EQ(rec.keys, (V{'a', 0, 68}));
    ASSERT_EQ(rec.mice.size(), 5u);
    EXPECT_EQ(keys_at, (std::vector<std::size_t>{2, 5, 5}));
    // A program waiting for a key gets it at once, mouse states or not.
    rec.keys.clear();
    motion(wx(1), wy(1), 0);
    motion(wx(2), wy(2), 0);
    push(q);
    host->wait_key();
    EXPECT_EQ(rec.keys, (V{0, 68}));
}

TEST_F(SdlHostTest, RightButtonAndBoth) {
    open();
    button(wx(5), wy(5), SDL_BUTTON_RIGHT, true);
    button(wx(5), wy(5), SDL_BUTTON_LEFT, true);
    button(wx(5), wy(5), SDL_BUTTON_MIDDLE, true);  // no driver bit
    // One poll more than there are events, so a state for the middle button would have had time to
    // appear.
    for (int i = 0; i < 4; ++i) host->poll();
    std::vector<unsigned> seen;
    for (auto& m : rec.mice) seen.push_back(m.buttons);
    // Right alone is 2, and left added to it makes 3.
    EXPECT_EQ(seen, (std::vector<unsigned>{2, 3}));
}

TEST_F(SdlHostTest, EveryPositionOfADragIsDelivered) {
    open();
    button(wx(50), wy(50), SDL_BUTTON_LEFT, true);
    // x moves at every step and y at every second one, so no two positions are the same and a
    // merged or skipped step shows.
    for (int i = 1; i <= 40; ++i) motion(wx(50 + i), wy(50 + i / 2), SDL_BUTTON_LMASK);
    button(wx(90), wy(70), SDL_BUTTON_LEFT, false);
    // Four polls more than the 42 states, to show that the last state is not delivered again.
    for (int i = 0; i < 46; ++i) host->poll();
    // Each state once, in order: the press, 40 steps, the release.
    ASSERT_EQ(rec.mice.size(), 42u);
    EXPECT_EQ(rec.mice[0].buttons, 1u);
    for (int i = 1; i <= 40; ++i) {
        // Entry 0 is the press, so entry i is the i-th step of the drag.
        const Recorder::Mouse& m = rec.mice[std::size_t(i)];
        EXPECT_EQ(m.cx / 2, 50 + i) << i;
        EXPECT_EQ(m.dy, 50 + i / 2) << i;
        EXPECT_EQ(m.buttons, 1u) << i;
    }
    EXPECT_EQ(rec.mice.back().buttons, 0u);
}

TEST_F(SdlHostTest, AFullQueueDropsMotionBeforeClicks) {
    open();
    // Each motion is a new position, so none can be left out as a repeat. y starts again at 0
    // after 199 to stay inside the picture.
    for (int i = 0; i < 300; ++i) motion(wx(i % 300), wy(i % 200), 0);
    button(wx(7), wy(8), SDL_BUTTON_LEFT, true);
    button(wx(7), wy(8), SDL_BUTTON_LEFT, false);
    // A few polls more than the queue can hold, enough to empty it at one state per poll.
    for (std::size_t i = 0; i < sdlhost::MouseQueue::kCap + 4; ++i) host->poll();
    ASSERT_LE(rec.mice.size(), sdlhost::MouseQueue::kCap);
    // Without two entries, size() - 2 below would wrap round to a huge index.
    ASSERT_GE(rec.mice.size(), 2u);
    // The press and the release came last, when the queue was already crowded with motion, and
    // both must still be there, in order and at the place of the click.
    EXPECT_EQ(rec.mice[rec.mice.size() - 2].buttons, 1u);
    EXPECT_EQ(rec.mice.back().buttons, 0u);
    EXPECT_EQ(rec.mice.back().cx / 2, 7);
    EXPECT_EQ(rec.mice.back().dy, 8);
}

}  // namespace
