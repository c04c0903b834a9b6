// Screenshots of the headless host: 8-bit indexed PNG files.
#pragma once
#include <cstdint>
#include <string>

namespace headless {

// 6-bit DAC value to 8 bits: 4v + v/16.
inline uint8_t dac_to_8bit(uint8_t v) {
    v &= 63;
    return static_cast<uint8_t>(4 * v + v / 16);
}

// Writes width x height indices with the 256 DAC entries as palette, one
// image pixel per screen pixel. The file appears whole or not at all.
bool write_indexed_png(const std::string& path, int width, int height, const uint8_t* index, const uint8_t dac[768],
                       std::string& error);

}  // namespace headless
