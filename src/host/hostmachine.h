// The emulated PC as the hosts see it: the input a host feeds it and the
// picture a host shows. Both hosts talk to the PC only through a Machine,
// so that tests can put a recorder in its place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "pc/host.h"

namespace host {

// The program counts time in hundredths of a second: timer ticks of one
// unit. The script host's clock moves by it and the window host wakes at
// its steps.
constexpr uint64_t kClockUnit = 11931;

class Machine {
public:
    virtual ~Machine() = default;
    virtual void key(int code) = 0;  // one console code
    // One mouse state in driver units, buttons bit 0 left, bit 1 right.
    virtual void mouse(int cx, int dy, unsigned buttons) = 0;
    // Whether the program has taken the last mouse state handed over, with
    // both reads of its poll.
    virtual bool mouse_taken() = 0;
    // Input given but not yet taken: queued key codes and mouse reads (one
    // more between the two reads of a poll).
    virtual std::size_t pending() = 0;
    virtual void shiftflags(uint8_t flags) = 0;
    virtual void mouse_present(bool present) = 0;
    virtual void nearptr_allowed(bool allowed) = 0;
    // The picture as palette indices and the DAC.
    virtual void picture(pc::Picture& out) = 0;
    // The picture as 0x00RRGGBB rows; false while no graphics mode is shown.
    virtual bool picture_rgb(std::vector<uint32_t>& rgb, int& w, int& h) = 0;
    // Changes whenever video memory or the DAC was written.
    virtual uint64_t serial() = 0;
};

// The machine bound to the emulated PC.
std::unique_ptr<Machine> pc_machine();

}  // namespace host
