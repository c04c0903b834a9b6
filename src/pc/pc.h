// The machine the editor was written for: what it asks of the DOS extender,
// the BIOS, the VGA, the mouse driver, the console, the timer and DOS.
// Everything the editor does to the machine goes through these calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include "pc/vidptr.h"

namespace pc {

// ---- DOS extender: direct (near-pointer) access ------------------------
bool nearptr_enable();  // false when refused
void nearptr_disable();
VidPtr video_window();  // 0xA0000 as the program addresses it

// ---- BIOS video, int 0x10 ----------------------------------------------
void int10_setmode(uint8_t mode);                            // AH=0: 0x13 or 0x03
uint16_t vesa_setmode(uint16_t mode);                        // AX=0x4F02 (0x101)
uint16_t vesa_setwindow(uint8_t window, uint16_t position);  // AX=0x4F05, BH=0

// ---- VGA ports ----------------------------------------------------------
void outp(uint16_t port, uint8_t value);
void outpw(uint16_t port, uint16_t value);  // low byte to port, high byte to port+1
uint8_t inp(uint16_t port);

// ---- mouse driver, int 0x33 --------------------------------------------
struct MouseRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void int33(MouseRegs& r);  // functions 0, 3, 7, 8

// ---- BIOS keyboard, int 0x16 fn 2 --------------------------------------
uint8_t int16_shiftflags();

// ---- console ------------------------------------------------------------
int con_kbhit();
int con_getch();  // waits; 0 then scan code for extended keys

// ---- PC timer -----------------------------------------------------------
constexpr uint64_t kTickHz = 1193180;
uint64_t timer_ticks();  // since program start, 64 bits

// ---- idle ---------------------------------------------------------------
// The program has nothing to do before the timer reaches `ticks` unless
// input comes (kNoDeadline: nothing until input). The host may give the
// processor away until then; the call returns early when input comes.
constexpr uint64_t kNoDeadline = ~uint64_t(0);
void idle_until(uint64_t ticks);

// ---- DOS directory search ----------------------------------------------
struct FindRec {
    char name[13] = {};  // 8.3 name as stored, NUL-terminated
    unsigned attrib = 0;
    // search state
    void* state = nullptr;
};
int dos_findfirst(const char* mask, unsigned attrib, FindRec* rec);  // 0 = found
int dos_findnext(FindRec* rec);                                      // 0 = found
void dos_findclose(FindRec* rec);                                    // releases search state

}  // namespace pc
