// The window host bound to the emulated PC.
#include "host/sdl/sdlhost.h"

namespace {

// The host owns its machine binding.
class PcSdlHost : public pc::Host {
public:
    bool open(const HostOptions& opts) {
        host_ = sdlhost::SdlHost::open(opts, *machine_);
        return host_ != nullptr;
    }
    void poll() override { host_->poll(); }
    void wait_key() override { host_->wait_key(); }
    uint64_t ticks() override { return host_->ticks(); }
    void idle(uint64_t until) override { host_->idle(until); }

private:
    std::unique_ptr<host::Machine> machine_ = host::pc_machine();
    std::unique_ptr<sdlhost::SdlHost> host_;
};

}  // namespace

std::unique_ptr<pc::Host> make_sdl_host(const HostOptions& opts) {
    auto h = std::make_unique<PcSdlHost>();
    if (!h->open(opts)) return nullptr;
    return h;
}
