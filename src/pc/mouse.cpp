// The mouse driver, int 0x33: reset (0), read (3), ranges (7, 8). The host
// pushes driver states; each read takes the oldest one still queued. The
// program reads the driver twice a poll (buttons, then the position), so
// a host gives a new state only between pairs of reads (mouse_mid_poll):
// it then reaches both reads of one poll, never the second read of one
// poll and the first of the next.
#include <algorithm>
#include <deque>
#include "pc/pcstate.h"

namespace pc {
namespace detail {
namespace {

struct State {
    int x = 0, y = 0;
    unsigned buttons = 0;
};

constexpr std::size_t kQueueCap = 64;

struct Mouse {
    bool present = true;
    State now;
    std::deque<State> queue;
    unsigned reads = 0;  // reads since the reset
    int xmin = 0, xmax = 639, ymin = 0, ymax = 199;
} g;

void clamp(State& s) {
    s.x = std::clamp(s.x, g.xmin, g.xmax);
    s.y = std::clamp(s.y, g.ymin, g.ymax);
}

// A full queue first loses its oldest pure motion (same buttons as the
// entry before it), so no press or release is ever dropped while one can be kept.
void make_room() {
    unsigned before = g.now.buttons;
    for (auto it = g.queue.begin(); it != g.queue.end(); ++it) {
        if (it->buttons == before) {
            g.queue.erase(it);
            return;
        }
        before = it->buttons;
    }
    g.queue.pop_front();
}

void set_range(int lo, int hi, int& min, int& max) {
    min = std::min(lo, hi);
    max = std::max(lo, hi);
    clamp(g.now);
}

}  // namespace

void mouse_reset() { g = Mouse{}; }

}  // namespace detail

using namespace detail;

void push_mouse(int cx, int dx, unsigned buttons) {
    if (g.queue.size() >= kQueueCap) make_room();
    g.queue.push_back({cx, dx, buttons & 3});
}

void set_mouse_present(bool present) { g.present = present; }
std::size_t mouse_queue_size() { return g.queue.size(); }
bool mouse_mid_poll() { return g.reads % 2 != 0; }

void int33(MouseRegs& r) {
    if (!g.present) return;  // no driver: registers come back as they went in
    switch (r.ax) {
    case 0:
        g.xmin = 0, g.xmax = 639, g.ymin = 0, g.ymax = 199;
        g.now.x = 320, g.now.y = 100, g.now.buttons = 0;
        g.reads = 0;
        r.ax = 0xFFFF;
        r.bx = 2;
        break;
    case 3:
        poll_host();
        ++g.reads;
        if (!g.queue.empty()) {
            g.now = g.queue.front();
            g.queue.pop_front();
        }
        clamp(g.now);
        r.bx = uint16_t(g.now.buttons);
        r.cx = uint16_t(g.now.x);
        r.dx = uint16_t(g.now.y);
        break;
    case 7: set_range(int16_t(r.cx), int16_t(r.dx), g.xmin, g.xmax); break;
    case 8: set_range(int16_t(r.cx), int16_t(r.dx), g.ymin, g.ymax); break;
    }
}

}  // namespace pc
