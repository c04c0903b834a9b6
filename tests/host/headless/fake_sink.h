// A script host whose input goes to a recorder instead of the machine.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "host/headless/scripthost.h"

struct Delivered {
    enum Kind { Key, Mouse, Shift } kind;
    int poll;          // number of the poll (1 = first) that delivered it
    int a = 0, b = 0;  // Key: code; Mouse: cx, dx; Shift: flags
    unsigned buttons = 0;
    bool operator==(const Delivered& o) const {
        return kind == o.kind && poll == o.poll && a == o.a && b == o.b && buttons == o.buttons;
    }
};

struct Recorder {
    std::vector<Delivered> got;
    int poll = 0;
    bool mouse_present = true, nearptr_allowed = true;
    pc::Picture picture;      // what a shot sees
    std::size_t pending = 0;  // input the program has not taken yet
};

class FakeSink : public host::Machine {
public:
    explicit FakeSink(Recorder& r) : r_(r) {}
    void key(int code) override { r_.got.push_back({Delivered::Key, r_.poll, code, 0, 0}); }
    void mouse(int cx, int dx, unsigned b) override { r_.got.push_back({Delivered::Mouse, r_.poll, cx, dx, b}); }
    void shiftflags(uint8_t f) override { r_.got.push_back({Delivered::Shift, r_.poll, f, 0, 0}); }
    void mouse_present(bool p) override { r_.mouse_present = p; }
    void nearptr_allowed(bool a) override { r_.nearptr_allowed = a; }
    void picture(pc::Picture& out) override { out = r_.picture; }
    std::size_t pending() override { return r_.pending; }
    bool mouse_taken() override { return true; }
    bool picture_rgb(std::vector<uint32_t>&, int&, int&) override { return false; }
    uint64_t serial() override { return 0; }

private:
    Recorder& r_;
};

struct Stopped : std::runtime_error {
    int status;
    Stopped(int s, const std::string& m) : std::runtime_error(m), status(s) {}
};

// Parses text (failing the test on a parse error) and makes a host that
// reports to rec and throws Stopped where the real one would exit.
inline std::unique_ptr<headless::ScriptHost> script_host(const std::string& text, Recorder& rec) {
    headless::Script s;
    std::string err;
    if (!headless::parse_script(text, "t.k2s", s, err)) throw std::runtime_error(err);
    return std::make_unique<headless::ScriptHost>(std::move(s), std::make_unique<FakeSink>(rec),
                                                  [](int status, const std::string& m) { throw Stopped(status, m); });
}

// Polls n times, numbering the polls in rec.
inline void polls(headless::ScriptHost& h, Recorder& rec, int n) {
    for (int i = 0; i < n; ++i) {
        ++rec.poll;
        h.poll();
    }
}
