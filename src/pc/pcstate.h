// Inside the emulated PC: the state each service keeps, shared by the
// files of src/pc only.
#pragma once
#include <cstdint>
#include "pc/host.h"
#include "pc/pc.h"

namespace pc::detail {

struct VgaState {
    uint8_t misc = 0;
    uint8_t seq_index = 0, seq[8] = {};
    uint8_t gc_index = 0, gc[16] = {};
    uint8_t crtc_index = 0, crtc[256] = {};
    bool vesa = false;
    uint16_t bank = 0;
};
extern VgaState vga;

struct DacState {
    uint8_t pal[768] = {};
    uint8_t write_index = 0, write_part = 0;
    uint8_t read_index = 0, read_part = 0;
    bool reading = false;  // last index written was the read index
    uint8_t mask = 0xFF;
    uint32_t colours[256] = {};  // host colours, pixel mask applied
};
extern DacState dac;

// vga.cpp
void vga_reset();  // power-on: text mode registers, memory cleared
void vga_load_mode(uint8_t mode);
void vga_out(uint16_t port, uint8_t value);
uint8_t vga_in(uint16_t port);
void vga_sync_view();  // derive the fast-path view from the registers

// dac.cpp
void dac_reset();  // the BIOS default palette, mask 0xFF
void dac_out(uint16_t port, uint8_t value);
uint8_t dac_in(uint16_t port);
bool dac_port(uint16_t port);

// machine.cpp
void poll_host();

// the other services
void mouse_reset();
void keyboard_reset();
void console_reset();
void timer_reset();

inline uint32_t dac_rgb(const uint8_t* e) {
    auto s = [](uint8_t v) { return uint32_t((v & 63) * 4 + (v & 63) / 16); };
    return s(e[0]) << 16 | s(e[1]) << 8 | s(e[2]);
}

}  // namespace pc::detail
