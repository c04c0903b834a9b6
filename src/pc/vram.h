// The video memory store and the fast path of window loads and stores.
// Included by vidptr.h; the rest of the VGA model lives in vga.cpp.
#pragma once
#include <bit>
#include <cstdint>
#include <vector>

namespace pc {

// One recorded machine access (tests watch the order of port writes and
// window stores through this).
struct Access {
    enum Kind : uint8_t { Out8, Out16, In8, Store, Load, Fill, Copy, Read, Bank } kind;
    uint32_t where;      // port, window offset, or VESA window (Bank)
    uint32_t value;      // value written / read; fill value; bank
    uint32_t count = 1;  // bytes of a block access
    bool operator==(const Access&) const = default;
};

namespace detail {

static_assert(std::endian::native == std::endian::little, "plane p of a video word is its byte p");

constexpr uint32_t kWindowSize = 65536;

// Four planes interleaved: word a holds plane p at address a in its byte p,
// so byte 4*a + p of the store is that plane byte. Chain-4 takes the plane
// from the low two bits of the offset and the plane address from the rest
// with those bits cleared, as the VGA does (the CRTC's doubleword mode then
// scans every fourth address). VESA sees the store as one linear frame.
struct VramView {
    uint8_t* bytes = nullptr;
    uint32_t* words = nullptr;
    uint32_t wmask = 0xFFFFFFFFu;  // Map Mask as byte lanes
    uint32_t base = 0;             // VESA bank start (0 in VGA modes)
    bool vesa = false;             // the linear VESA frame
    bool chain4 = false;           // Memory Mode chain-4
    uint8_t rplane = 0;            // Read Map Select
    uint64_t serial = 0;
    std::vector<Access>* log = nullptr;
};
extern VramView vram;

void log_access(Access a);

// Store byte of a chain-4 offset: plane off & 3 at plane address off & ~3.
inline uint32_t chain4_byte(uint32_t off) { return ((off & ~3u) << 2) | (off & 3u); }

inline uint8_t load(uint32_t off) {
    if (off >= kWindowSize) return 0;
    uint8_t v = vram.vesa     ? vram.bytes[vram.base + off]
                : vram.chain4 ? vram.bytes[chain4_byte(off)]
                              : vram.bytes[4 * off + vram.rplane];
    if (vram.log) [[unlikely]]
        log_access({Access::Load, off, v});
    return v;
}

inline void store_chain4(uint32_t off, uint8_t v) {
    if ((vram.wmask >> (8 * (off & 3))) & 0xFF) vram.bytes[chain4_byte(off)] = v;
}

inline void store(uint32_t off, uint8_t v) {
    if (off >= kWindowSize) return;
    if (vram.log) [[unlikely]]
        log_access({Access::Store, off, v});
    ++vram.serial;
    if (vram.vesa) {
        vram.bytes[vram.base + off] = v;
    } else if (vram.chain4) {
        store_chain4(off, v);
    } else {
        uint32_t& w = vram.words[off];
        w = (w & ~vram.wmask) | ((v * 0x01010101u) & vram.wmask);
    }
}

}  // namespace detail
}  // namespace pc
