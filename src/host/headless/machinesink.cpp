// The script's input delivered to the emulated PC.
#include "host/headless/scripthost.h"
#include "host/hosts.h"
#include "pc/pc.h"

namespace headless {

namespace {

class MachineSink : public Sink {
public:
    void key(int code) override { pc::push_key(code); }
    // Every driver read takes one queued state, and the editor's poll reads
    // the driver twice (buttons from the first read, the position from the
    // second): each state is queued twice so that two reads in a row see
    // it, and a press is never taken by a position read alone.
    void mouse(int cx, int dx, unsigned buttons) override {
        pc::push_mouse(cx, dx, buttons);
        pc::push_mouse(cx, dx, buttons);
    }
    void shiftflags(uint8_t flags) override { pc::set_shiftflags(flags); }
    void mouse_present(bool present) override { pc::set_mouse_present(present); }
    void nearptr_allowed(bool allowed) override { pc::set_nearptr_allowed(allowed); }
    void picture(pc::Picture& out) override { pc::scanout(out); }
    // kbhit polls the host, which ignores polls while it asks.
    std::size_t pending() override { return pc::mouse_queue_size() + (pc::con_kbhit() ? 1 : 0); }
};

}  // namespace

std::unique_ptr<Sink> machine_sink() { return std::make_unique<MachineSink>(); }

}  // namespace headless

std::unique_ptr<pc::Host> make_script_host(const std::string& script_path) {
    return headless::make_script_host_from(script_path, headless::machine_sink());
}
