// What a host (window or script) sees of the machine, and what the
// machine asks of its host.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

// The machine calls its host at every point where the program looks at the
// outside world, so the host can feed input, advance its clock and present.
class Host {
public:
    virtual ~Host() = default;
    // The program polls input (kbhit, a mouse read, shift flags).
    virtual void poll() = 0;
    // The program must wait for a key (getch on an empty queue): deliver
    // input or end the program.
    virtual void wait_key() = 0;
    // The program reads the clock: ticks of 1193180 Hz since start.
    virtual uint64_t ticks() = 0;
};

void set_host(Host* h);
Host* host();

// ---- input, fed by the host --------------------------------------------
void push_key(int code);                          // one console code
void push_mouse(int cx, int dx, unsigned buttons);// a driver state (driver units)
void set_shiftflags(uint8_t flags);
void set_mouse_present(bool present);
void set_nearptr_allowed(bool allowed);

// ---- the picture, as the CRT would scan it ----------------------------
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> index;                   // width*height palette indices
    uint8_t dac[768] = {};                        // 6-bit DAC entries
};
void scanout(Picture& out);
// 32-bit 0x00RRGGBB rows of width*height; returns false in text mode.
bool scanout_rgb(std::vector<uint32_t>& out, int& width, int& height);
// Changes whenever video memory or the DAC was written.
uint64_t picture_serial();

// Back to the power-on state (tests).
void reset();

}  // namespace pc
