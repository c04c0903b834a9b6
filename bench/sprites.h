// The benchmarks' sprite-like character: 82 frames of 500 x 500.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Frames of colour 0 with a figure in the middle: an outline of 255,
// bands of colour with a little noise, moving from frame to frame; one
// spare zero byte behind the frames.
constexpr int kSpriteW = 500, kSpriteH = 500, kSpriteFrames = 82;

inline std::vector<uint8_t> spritepixels() {
    std::vector<uint8_t> px(size_t(kSpriteW) * kSpriteH * kSpriteFrames + 1, 0);
    unsigned seed = 1;
    for (int f = 0; f < kSpriteFrames; f++) {
        double cx = 250 + (f % 9) * 3, cy = 250, a = 160 + f % 5, b = 230;
        for (int y = 0; y < kSpriteH; y++)
            for (int x = 0; x < kSpriteW; x++) {
                double dx = (x - cx) / a, dy = (y - cy) / b, d = dx * dx + dy * dy;
                if (d > 1.0) continue;
                seed = seed * 1103515245u + 12345u;
                uint8_t v = uint8_t(16 + (y / 6 + x / 9 + f) % 24 + ((seed >> 16) % 8 == 0));
                if (d > 0.97) v = 255;
                px[(size_t(f) * kSpriteH + y) * kSpriteW + x] = v;
            }
    }
    return px;
}
