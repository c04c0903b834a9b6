// The headless host's script: the parser on arbitrary text, then a run of
// what it accepted on a host whose input goes nowhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "host/headless/scripthost.h"

namespace {

struct Stopped {
    int status;
};

// Counts what it is given; shots see text mode (and stop the run).
class NullSink : public host::Machine {
public:
    int events = 0;
    void key(int code) override {
        if (code < 0 || code > 255) __builtin_trap();
        ++events;
    }
    void mouse(int cx, int dx, unsigned b) override {
        if (cx < 0 || cx > 65534 || dx < 0 || dx > 32767 || b > 3) __builtin_trap();
        ++events;
    }
    void shiftflags(uint8_t) override { ++events; }
    void mouse_present(bool) override {}
    void nearptr_allowed(bool) override {}
    void picture(pc::Picture&) override {}
    std::size_t pending() override { return 0; }
    bool mouse_taken() override { return true; }
    bool picture_rgb(std::vector<uint32_t>&, int&, int&) override { return false; }
    uint64_t serial() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    headless::Script s;
    std::string err;
    bool ok = headless::parse_script(text, "fuzz", s, err);
    if (!ok) {
        if (err.rfind("fuzz:", 0) != 0) __builtin_trap();
        return 0;
    }
    for (const headless::Step& st : s.steps)
        if (st.line < 1) __builtin_trap();
    auto sink = std::make_unique<NullSink>();
    NullSink* seen = sink.get();
    headless::ScriptHost host(std::move(s), std::move(sink),
                              [](int status, const std::string&) { throw Stopped{status}; });
    try {
        for (int i = 0; i < 300; ++i) {
            int before = seen->events;
            uint64_t t = host.ticks();
            host.poll();
            // One poll: at most one key (two codes for an extended key), one
            // mouse state or one shift change; the clock never goes back.
            if (seen->events - before > 2 || host.ticks() < t) __builtin_trap();
        }
        for (int i = 0; i < 3; ++i) host.wait_key();
    } catch (const Stopped& st) {
        if (st.status != 124 && st.status != 2) __builtin_trap();
    }
    return 0;
}
