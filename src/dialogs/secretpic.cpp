// The hidden picture, made here: a sunset over rolling hills, with its palette.
#include <array>
#include <cstddef>

#include "dialogs/k2cemod.h"

namespace {

// Palette: 0-63 sky from deep blue to orange, 64-127 sun yellows,
// 128-191 hill greens from dark to light, 192-255 water blues.
constexpr std::array<uint8_t, 768> makepal() {
    std::array<uint8_t, 768> p{};
    for (int i = 0; i < 64; ++i) {
        int s = i * 3, u = (64 + i) * 3, h = (128 + i) * 3, w = (192 + i) * 3;
        p[s] = uint8_t(8 + i * 55 / 63), p[s + 1] = uint8_t(4 + i * 30 / 63), p[s + 2] = uint8_t(30 - i * 22 / 63);
        p[u] = 63, p[u + 1] = uint8_t(40 + i * 23 / 63), p[u + 2] = uint8_t(i * 40 / 63);
        p[h] = uint8_t(i / 5), p[h + 1] = uint8_t(10 + i * 40 / 63), p[h + 2] = uint8_t(i / 4);
        p[w] = uint8_t(i / 6), p[w + 1] = uint8_t(8 + i / 3), p[w + 2] = uint8_t(24 + i * 39 / 63);
    }
    p[3] = p[4] = p[5] = 63;  // entry 1 (the text colour) is white
    return p;
}

constexpr int hill(int x) {
    // a cheap wave: two triangle waves added
    int a = x % 50 < 25 ? x % 50 : 50 - x % 50;
    int b = (x + 17) % 34 < 17 ? (x + 17) % 34 : 34 - (x + 17) % 34;
    return 120 + a / 2 + b / 3;
}

constexpr std::array<uint8_t, kSecretW * kSecretH> makepic() {
    std::array<uint8_t, kSecretW * kSecretH> p{};
    for (int y = 0; y < kSecretH; ++y)
        for (int x = 0; x < kSecretW; ++x) {
            int dx = x - 62, dy = y - 100;
            int d2 = dx * dx + dy * dy;
            uint8_t c;
            if (y >= 170)
                c = uint8_t(192 + ((y - 170) * 2 + (x + y) % 7) % 64);
            else if (y >= hill(x))
                c = uint8_t(128 + 63 - (y - hill(x)) * 63 / 60 % 64);
            else if (d2 < 24 * 24)
                c = uint8_t(64 + 63 - d2 * 63 / (24 * 24));
            else
                c = uint8_t(2 + y * 61 / 170);
            p[std::size_t(y * kSecretW + x)] = c;
        }
    return p;
}

constexpr auto kPal = makepal();
constexpr auto kPic = makepic();

}  // namespace

const uint8_t* const secretp = kPic.data();
const uint8_t* const secpal = kPal.data();
