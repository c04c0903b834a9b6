// Video memory as the program addresses it: the 64 KB window at 0xA0000
// through a pointer-like handle. The rest of the machine is in pc.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include "pc/vram.h"

namespace pc {

// A pointer-like handle. Every load and store goes through the VGA model
// (chain-4, unchained planes under Map Mask / Read Map Select, or the VESA
// bank). Offsets outside the window are ignored on store and read as 0.
class VidRef {
public:
    explicit VidRef(uint32_t off) : off_(off) {}
    inline operator uint8_t() const;
    inline VidRef& operator=(uint8_t v);
    VidRef& operator=(const VidRef& o) { return *this = static_cast<uint8_t>(o); }

private:
    uint32_t off_;
};

class VidPtr {
public:
    VidPtr() = default;
    VidPtr(std::nullptr_t) {}
    static VidPtr at(uint32_t off) {
        VidPtr p;
        p.off_ = off;
        p.valid_ = true;
        return p;
    }
    VidRef operator[](std::ptrdiff_t i) const { return VidRef(uint32_t(std::ptrdiff_t(off_) + i)); }
    VidRef operator*() const { return VidRef(off_); }
    VidPtr operator+(std::ptrdiff_t n) const {
        VidPtr p = *this;
        p.off_ = uint32_t(std::ptrdiff_t(off_) + n);
        return p;
    }
    VidPtr operator-(std::ptrdiff_t n) const { return *this + (-n); }
    VidPtr& operator+=(std::ptrdiff_t n) { return *this = *this + n; }
    VidPtr& operator++() { return *this += 1; }
    explicit operator bool() const { return valid_; }
    bool operator==(std::nullptr_t) const { return !valid_; }
    bool operator==(const VidPtr& o) const { return valid_ == o.valid_ && off_ == o.off_; }
    uint32_t offset() const { return off_; }

private:
    uint32_t off_ = 0;
    bool valid_ = false;
};

// Block helpers for runs of bytes (each byte behaves as a single store/load).
void vfill(VidPtr dst, uint8_t value, std::size_t n);
void vcopy(VidPtr dst, const uint8_t* src, std::size_t n);
void vread(uint8_t* dst, VidPtr src, std::size_t n);

inline VidRef::operator uint8_t() const { return detail::load(off_); }
inline VidRef& VidRef::operator=(uint8_t v) {
    detail::store(off_, v);
    return *this;
}
}  // namespace pc
