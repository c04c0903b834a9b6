// The window host bound to the emulated PC.
#include "host/sdl/sdlhost.h"

namespace {

class PcMachine : public sdlhost::Machine {
public:
    void key(int code) override { pc::push_key(code); }
    // Every driver read takes one queued state, and the editor's poll reads
    // the driver twice (buttons from the first read, the position from the
    // second). Each state is queued for two reads in a row, and the next
    // one only once both are done, so every poll sees one whole state:
    // every press, and every position of a drag.
    void mouse(int cx, int dy, unsigned b) override {
        pc::push_mouse(cx, dy, b);
        pc::push_mouse(cx, dy, b);
    }
    bool mouse_ready() override { return pc::mouse_queue_size() == 0; }
    void shiftflags(uint8_t f) override { pc::set_shiftflags(f); }
    bool picture(std::vector<uint32_t>& rgb, int& w, int& h) override {
        return pc::scanout_rgb(rgb, w, h);
    }
    uint64_t serial() override { return pc::picture_serial(); }
};

// The host owns its machine binding.
class PcSdlHost : public pc::Host {
public:
    bool open(const HostOptions& opts) {
        host_ = sdlhost::SdlHost::open(opts, machine_);
        return host_ != nullptr;
    }
    void poll() override { host_->poll(); }
    void wait_key() override { host_->wait_key(); }
    uint64_t ticks() override { return host_->ticks(); }
private:
    PcMachine machine_;
    std::unique_ptr<sdlhost::SdlHost> host_;
};

}  // namespace

std::unique_ptr<pc::Host> make_sdl_host(const HostOptions& opts) {
    auto h = std::make_unique<PcSdlHost>();
    if (!h->open(opts)) return nullptr;
    return h;
}
