// What a host (window or script) sees of the machine, and what the
// machine asks of its host.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "pc/pc.h"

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
    // The program has nothing to do before `until` (timer ticks, or
    // kNoDeadline) unless input comes. A host that ignores it still works.
    virtual void idle(uint64_t until) { (void)until; }
};

void set_host(Host* h);
Host* host();

// ---- input, fed by the host --------------------------------------------
void push_key(int code);                            // one console code
void push_mouse(int cx, int dx, unsigned buttons);  // a driver state (driver units)
void set_shiftflags(uint8_t flags);
void set_mouse_present(bool present);
void set_nearptr_allowed(bool allowed);

// ---- the picture, as the CRT would scan it ----------------------------
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> index;  // width*height palette indices
    uint8_t dac[768] = {};       // 6-bit DAC entries
};
void scanout(Picture& out);
// 32-bit 0x00RRGGBB rows of width*height; returns false in text mode.
bool scanout_rgb(std::vector<uint32_t>& out, int& width, int& height);
// Changes whenever video memory or the DAC was written.
uint64_t picture_serial();

// Nanoseconds to timer ticks, exact and without overflow for any run.
uint64_t ticks_from_ns(uint64_t ns);

// Back to the power-on state (tests): text mode, empty input queues, no
// host, direct access allowed, clock restarted.
void reset();

// ---- looking inside (tests) ---------------------------------------------
uint8_t plane_byte(int plane, uint32_t addr);  // addr 0..65535
uint32_t vram_size();                          // bytes of video memory
uint8_t vram_byte(uint32_t linear);            // byte of the VESA frame view
uint8_t seq_reg(uint8_t index);
uint8_t crtc_reg(uint8_t index);
uint8_t misc_output();
bool vesa_active();
uint16_t vesa_bank();
const uint8_t* dac_entries();  // 768 6-bit values
uint8_t dac_pixel_mask();
uint32_t host_colour(uint8_t index);  // 0x00RRGGBB as scanned out
bool nearptr_granted();
std::size_t mouse_queue_size();
// The program has read the driver an odd number of times since its reset:
// it is between the two reads of one poll.
bool mouse_mid_poll();
std::size_t key_queue_size();
// Records every port access and window access while set (null stops).
void set_access_log(std::vector<Access>* log);

}  // namespace pc
