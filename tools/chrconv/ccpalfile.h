// Palette files in the formats other programs keep them: the editor's raw
// 768 bytes (0 to 63), GIMP .gpl, Adobe .act, .hex (RRGGBB a line), a
// PNG's palette (or an RGB PNG's colours), a PCX's trailer, and a 16 x 16
// swatch PNG. Colours are held in 8 bits: 6-bit values widen as 4v + v/16
// and narrow to the nearest, so a palette of 6-bit colours survives any
// round trip.
#pragma once
#include <cstdint>
#include <string>

struct ccpalette {
    int n = 0;              // colours, at most 256
    uint8_t rgb[768] = {};  // 8-bit red, green, blue; black behind n
};

// 8-bit to 6-bit, to the nearest.
inline uint8_t ccpal6of(uint8_t v) { return uint8_t((v * 63 + 127) / 255); }

// Reads a palette in any of the formats, told apart by content (and by
// extension for .act and .hex). Throws ccfail: 2 not a palette or not
// readable, 4 more than 256 colours.
ccpalette ccreadpalette(const std::string& file);

// Writes p in the format of the file's extension (.pal the editor's raw
// file, .gpl, .act, .hex, .png a swatch, .pcx a 16 x 16 image with the
// palette trailer). Throws ccfail: 1 an extension of no palette format,
// 3 cannot be written.
void ccwritepalette(const ccpalette& p, const std::string& file);
