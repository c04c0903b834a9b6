// The DAC: 256 entries of 6-bit red, green, blue, its read and write
// indexes, the data port that advances after each blue, the pixel mask,
// and the host colour table the scan-out looks colours up in.
#include <algorithm>
#include "pc/pcstate.h"

namespace pc {
namespace detail {

DacState dac;

namespace {

void rebuild_colours() {
    for (int i = 0; i < 256; ++i) dac.colours[i] = dac_rgb(dac.pal + 3 * (i & dac.mask));
}

void entry_changed(uint8_t index) {
    if (dac.mask == 0xFF)
        dac.colours[index] = dac_rgb(dac.pal + 3 * index);
    else
        rebuild_colours();
    ++vram.serial;
}

// The BIOS default: the 16 text colours, then a grey ramp; the rest black.
void load_default() {
    std::fill(std::begin(dac.pal), std::end(dac.pal), uint8_t(0));
    for (int i = 0; i < 16; ++i) {
        uint8_t hi = (i & 8) ? 21 : 0;
        uint8_t* e = dac.pal + 3 * i;
        e[0] = uint8_t(hi + ((i & 4) ? 42 : 0));
        e[1] = uint8_t(hi + ((i & 2) ? 42 : 0));
        e[2] = uint8_t(hi + ((i & 1) ? 42 : 0));
    }
    dac.pal[3 * 6 + 1] = 21;  // brown, not dark yellow
    for (int i = 0; i < 16; ++i) {
        uint8_t g = uint8_t(i * 63 / 15);
        std::fill(dac.pal + 3 * (16 + i), dac.pal + 3 * (17 + i), g);
    }
}

}  // namespace

void dac_reset() {
    dac = DacState{};
    load_default();
    rebuild_colours();
    ++vram.serial;
}

bool dac_port(uint16_t port) { return port >= 0x3C6 && port <= 0x3C9; }

void dac_out(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C6:
        dac.mask = value;
        rebuild_colours();
        ++vram.serial;
        break;
    case 0x3C7:
        dac.read_index = value;
        dac.read_part = 0;
        dac.reading = true;
        break;
    case 0x3C8:
        dac.write_index = value;
        dac.write_part = 0;
        dac.reading = false;
        break;
    case 0x3C9: {
        uint8_t index = dac.write_index;
        dac.pal[3 * index + dac.write_part] = value & 63;
        if (++dac.write_part == 3) {
            dac.write_part = 0;
            ++dac.write_index;
        }
        entry_changed(index);
        break;
    }
    }
}

uint8_t dac_in(uint16_t port) {
    switch (port) {
    case 0x3C6: return dac.mask;
    case 0x3C7: return dac.reading ? 0x03 : 0x00;
    case 0x3C8: return dac.write_index;
    case 0x3C9: {
        uint8_t v = dac.pal[3 * dac.read_index + dac.read_part];
        if (++dac.read_part == 3) {
            dac.read_part = 0;
            ++dac.read_index;
        }
        return v;
    }
    }
    return 0xFF;
}

}  // namespace detail

const uint8_t* dac_entries() { return detail::dac.pal; }
uint8_t dac_pixel_mask() { return detail::dac.mask; }
uint32_t host_colour(uint8_t index) { return detail::dac.colours[index]; }

}  // namespace pc
