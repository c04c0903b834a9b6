// The colours of a sprite as the character's palette indices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Whether an indexed sprite's indices are kept: its palette (256 RGBA
// entries) agrees with rgb (256 RGB) at every index used.
bool ccasekeepsindices(const uint8_t* pal, const bool* used, const uint8_t* rgb);

// n RGBA pixels (in rows of width) to indices of rgb, as for PNG sheets:
// alpha under 128 is 0, other colours exact (or, with nearest, the
// nearest). Throws ccfail (4) naming file and where ("frame 3") for a
// colour not in the palette.
void ccasematch(const uint8_t* rgba, size_t n, const uint8_t* rgb, bool nearest, uint8_t* out, const std::string& file,
                const std::string& where, int width);
