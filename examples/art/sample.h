// The sample character and the icon, as bytes and pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// The walking figure as a K2 version-2 CHR file: 12 frames of 24 x 32
// (down, up, right, left; three each: standing and two strides), the four
// movement scripts, the idle frames and a hotspot over the lower half.
std::string walkerchr();

// The icon, size x size pixels (a multiple of 32) of red, green, blue and
// alpha, drawn on a 32 x 32 grid with the default palette.
std::vector<uint8_t> iconrgba(int size);

}  // namespace art
