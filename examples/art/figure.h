// The walking figure of the sample character and the icon: our own pixel
// art, drawn from a few shapes and outlined.
#pragma once
#include <cstdint>
#include <vector>

namespace art {

constexpr int kFrameW = 24, kFrameH = 32;

enum class Facing { down, up, right, left };

// One frame of kFrameW x kFrameH palette indices of the default palette,
// 0 where nothing is drawn. step 0 stands, 1 and 2 are the two strides.
std::vector<uint8_t> figure(Facing facing, int step);

}  // namespace art
