// The machine the editor was written for: what it asks of the DOS extender,
// the BIOS, the VGA, the mouse driver, the console, the timer and DOS.
// Everything the editor does to the machine goes through these calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include "pc/vram.h"

namespace pc {

// ---- video memory: the 64 KB window at 0xA0000 -------------------------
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
    static VidPtr at(uint32_t off) { VidPtr p; p.off_ = off; p.valid_ = true; return p; }
    VidRef operator[](std::ptrdiff_t i) const { return VidRef(uint32_t(std::ptrdiff_t(off_) + i)); }
    VidRef operator*() const { return VidRef(off_); }
    VidPtr operator+(std::ptrdiff_t n) const { VidPtr p = *this; p.off_ = uint32_t(std::ptrdiff_t(off_) + n); return p; }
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

// ---- DOS extender: direct (near-pointer) access ------------------------
bool nearptr_enable();          // false when refused
void nearptr_disable();
VidPtr video_window();          // 0xA0000 as the program addresses it

// ---- BIOS video, int 0x10 ----------------------------------------------
void int10_setmode(uint8_t mode);                 // AH=0: 0x13 or 0x03
uint16_t vesa_setmode(uint16_t mode);             // AX=0x4F02 (0x101)
uint16_t vesa_setwindow(uint8_t window, uint16_t position);  // AX=0x4F05, BH=0

// ---- VGA ports ----------------------------------------------------------
void outp(uint16_t port, uint8_t value);
void outpw(uint16_t port, uint16_t value);        // low byte to port, high byte to port+1
uint8_t inp(uint16_t port);

// ---- mouse driver, int 0x33 --------------------------------------------
struct MouseRegs { uint16_t ax = 0, bx = 0, cx = 0, dx = 0; };
void int33(MouseRegs& r);                         // functions 0, 3, 7, 8

// ---- BIOS keyboard, int 0x16 fn 2 --------------------------------------
uint8_t int16_shiftflags();

// ---- console ------------------------------------------------------------
int con_kbhit();
int con_getch();                                  // waits; 0 then scan code for extended keys

// ---- PC timer -----------------------------------------------------------
constexpr uint64_t kTickHz = 1193180;
uint64_t timer_ticks();                           // since program start, 64 bits

// ---- DOS directory search ----------------------------------------------
struct FindRec {
    char name[13] = {};     // 8.3 name as stored, NUL-terminated
    unsigned attrib = 0;
    // search state
    void* state = nullptr;
};
int dos_findfirst(const char* mask, unsigned attrib, FindRec* rec);  // 0 = found
int dos_findnext(FindRec* rec);                                      // 0 = found
void dos_findclose(FindRec* rec);                                    // releases search state

}  // namespace pc

namespace pc {
inline VidRef::operator uint8_t() const { return detail::load(off_); }
inline VidRef& VidRef::operator=(uint8_t v) { detail::store(off_, v); return *this; }
}  // namespace pc
