// Mouse states in the order events made them, so that a press and release
// between two reads of the driver, or every step of a drag, reach the
// program. Full, it drops the oldest motion before any button change.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace sdlhost {

struct MouseState {
    int cx = 0, dy = 0;    // driver units
    unsigned buttons = 0;  // bit 0 left, bit 1 right
    bool motion = false;   // made by a move, not a button change
};

class MouseQueue {
public:
    static constexpr std::size_t kCap = 64;

    void moved(int cx, int dy);
    // A button change where it happened, as one state with its position.
    void button(unsigned bit, bool down, int cx, int dy);
    void release_all();        // focus lost: every button up
    bool take(MouseState& s);  // oldest state, false when none
    bool empty() const { return q_.empty(); }
    std::size_t size() const { return q_.size(); }
    const MouseState& last() const { return last_; }
    // States made so far, and of them those taken or dropped.
    uint64_t made() const { return made_; }
    uint64_t gone() const { return gone_; }

private:
    void add(const MouseState& s);
    std::deque<MouseState> q_;
    MouseState last_;  // the newest state made
    uint64_t made_ = 0, gone_ = 0;
};

}  // namespace sdlhost
