// The hosts' input delivered to the emulated PC, and its picture read back.
#include "host/hostmachine.h"
#include "pc/pc.h"

namespace host {

namespace {

class PcMachine : public Machine {
public:
    void key(int code) override { pc::push_key(code); }
    // Every driver read takes one queued state, and the program's poll
    // reads the driver twice (buttons from the first read, the position
    // from the second). Each state is therefore held for both reads of a
    // poll, so that every poll sees one whole state: every press, and
    // every position of a drag, and never a press taken by a position
    // read alone.
    void mouse(int cx, int dy, unsigned buttons) override {
        pc::push_mouse(cx, dy, buttons);
        pc::push_mouse(cx, dy, buttons);
    }
    // Between the two reads of one poll the state of that poll is not yet
    // taken whole: a new one now would be split across two polls.
    bool mouse_taken() override { return pc::mouse_queue_size() == 0 && !pc::mouse_mid_poll(); }
    std::size_t pending() override {
        return pc::key_queue_size() + pc::mouse_queue_size() + (pc::mouse_mid_poll() ? 1 : 0);
    }
    void shiftflags(uint8_t flags) override { pc::set_shiftflags(flags); }
    void mouse_present(bool present) override { pc::set_mouse_present(present); }
    void nearptr_allowed(bool allowed) override { pc::set_nearptr_allowed(allowed); }
    void picture(pc::Picture& out) override { pc::scanout(out); }
    bool picture_rgb(std::vector<uint32_t>& rgb, int& w, int& h) override { return pc::scanout_rgb(rgb, w, h); }
    uint64_t serial() override { return pc::picture_serial(); }
};

}  // namespace

std::unique_ptr<Machine> pc_machine() { return std::make_unique<PcMachine>(); }

}  // namespace host
