// What the plain PCX loops share: eight bytes as a word, the first in
// the low byte, on any machine.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pcxword {

constexpr uint64_t bytes = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
constexpr uint64_t evenbytes = 0x00FF00FF00FF00FFULL;
// Run codes of one in the even bytes.
constexpr uint64_t codesofone = 0xC1 * (bytes & evenbytes);

[[maybe_unused]] constexpr uint64_t byteswap(uint64_t v) {
    uint64_t r = 0;
    for (size_t i = 0; i < 8; ++i) r |= ((v >> (8 * i)) & 0xFF) << (56 - 8 * i);
    return r;
}

// Eight bytes as a word, the first in the low byte.
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = byteswap(v);
    return v;
}

inline void store64(uint8_t* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) v = byteswap(v);
    std::memcpy(p, &v, 8);
}

// Two bytes, the first in the low byte.
inline void store16(uint8_t* p, uint16_t v) {
    if constexpr (std::endian::native == std::endian::big) v = uint16_t(v << 8 | v >> 8);
    std::memcpy(p, &v, 2);
}

// The top bits of the eight bytes of t (nothing else set) as bits 0 to 7:
// one multiplication moves each to its place in the top byte.
inline uint64_t gather(uint64_t t) { return (t * 0x0002040810204081ULL) >> 56; }

}  // namespace pcxword
