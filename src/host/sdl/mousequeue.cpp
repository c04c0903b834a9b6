/*
 * Keeps pointer movements and button changes as a bounded queue of whole mouse states, taken
 * oldest first. Each new state starts as a copy of last_, the newest one made, even if it has been
 * taken already. Reports that change nothing add no entry.
 */
#include "host/sdl/mousequeue.h"

namespace sdlhost {

void MouseQueue::moved(int cx, int dy) {
    if (cx == last_.cx && dy == last_.dy) return;
    MouseState s = last_;
    s.cx = cx;
    s.dy = dy;
    s.motion = true;
    add(s);
}

void MouseQueue::button(unsigned bit, bool down, int cx, int dy) {
    unsigned b = down ? (last_.buttons | bit) : (last_.buttons & ~bit);
    // A repeated press or release can still carry a new position, so it counts as a movement.
    if (b == last_.buttons) {
        moved(cx, dy);
        return;
    }
    MouseState s = last_;
    s.cx = cx;
    s.dy = dy;
    s.buttons = b;
    s.motion = false;
    add(s);
}

void MouseQueue::release_all() {
    if (last_.buttons == 0) return;
    MouseState s = last_;
    s.buttons = 0;
    s.motion = false;
    add(s);
}

void MouseQueue::add(const MouseState& s) {
    last_ = s;
    ++made_;
    if (q_.size() >= kCap) {
        // The oldest movement goes; with none queued, the oldest entry does.
        auto victim = q_.begin();
        for (auto it = q_.begin(); it != q_.end(); ++it)
            if (it->motion) {
                victim = it;
                break;
            }
        // Every entry holds a whole state, so dropping one loses only that
        // step; button changes go last.
        q_.erase(victim);
        ++gone_;
    }
    q_.push_back(s);
}

bool MouseQueue::take(MouseState& s) {
    if (q_.empty()) return false;
    s = q_.front();
    q_.pop_front();
    ++gone_;
    return true;
}

}  // namespace sdlhost
