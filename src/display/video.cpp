// Mode control, the palette and the VESA window: the parts of the video
// layer that talk to the BIOS, the DAC and the extender.
#include <cstdio>
#include <cstdlib>
#include "display/video.h"
#include "display/vidprims.h"
#include "pc/pc.h"

namespace {

constexpr uint32_t kVesaBytes = 640 * 480;
constexpr uint32_t kBank = 65536;

struct PrimSet {
    void (*plot)(int, int, int);
    void (*hline)(int, int, int, int);
    void (*vline)(int, int, int, int);
    void (*box)(int, int, int, int, int);
    void (*cls)();
    uint8_t (*getpix)(int, int);
    uint32_t swd;
};

const PrimSet kPrims[3] = {
    {plot13h, hline13h, vline13h, box13h, cls13h, getpix13h, 320},
    {plotmxl, hlinemxl, vlinemxl, boxmxl, clsmxl, getpixmxl, 80},
    {vesapixel, vesahline, vesavline, vesabox, vesacls, vesagetpix, 640},
};

[[noreturn]] void fail(const char* msg, int status) {
    std::fputs(msg, stdout);
    std::fflush(stdout);
    std::exit(status);
}

void set13h() {
    pc::int10_setmode(0x13);
    vid = pc::video_window();
    vmd = 1, sw = 320, sh = 200, swd = 320;
}

// BIOS 0x13, then unchained planes and 480 scan lines: 320x240.
void setmodex() {
    set13h();
    pc::outpw(0x3C4, 0x0604);  // Memory Mode: chain-4 off
    pc::outpw(0x3D4, 0xE317);  // Mode Control: byte addressing
    pc::outpw(0x3D4, 0x0014);  // Underline Location: doubleword off
    pc::outp(0x3C2, 0xE3);     // Misc Output: 25 MHz, 480-line polarities
    pc::outpw(0x3D4, 0x2C11);  // Vertical Retrace End: unprotect 0-7
    pc::outpw(0x3D4, 0x0D06);  // Vertical Total
    pc::outpw(0x3D4, 0x3E07);  // Overflow
    pc::outpw(0x3D4, 0xEA10);  // Vertical Retrace Start
    pc::outpw(0x3D4, 0xAC11);  // Vertical Retrace End: protect again
    pc::outpw(0x3D4, 0xDF12);  // Vertical Display End
    pc::outpw(0x3D4, 0xE715);  // Start Vertical Blanking
    pc::outpw(0x3D4, 0x0616);  // End Vertical Blanking
    vmd = 2, sw = 320, sh = 240, swd = 80;
}

void setvesa() {
    vesabuff = static_cast<uint8_t*>(std::malloc(kVesaBytes));
    if (!vesabuff) fail("Not enough memory to run VESA 640x480 mode.\n", 255);
    pc::vesa_setmode(0x101);
    sw = 640, sh = 480, swd = 640;
    vid = pc::video_window();
    vmd = 3;
}

}  // namespace

void InitVideo(int mode) {
    InitScreen(mode);
    PointPrim(mode);
    if ((mode & 0xFF) != 0 && cls) cls();  // an unknown mode binds nothing
}

void InitScreen(int mode) {
    mode &= 0xFF;
    if (mode == 0) {
        SDVideo();
        return;
    }
    if (!pc::nearptr_enable()) fail("Near pointers were not enabled. Exiting.\n", 105);
    if (mode == 1)
        set13h();
    else if (mode == 2)
        setmodex();
    else if (mode == 3)
        setvesa();
}

void PointPrim(int mode) {
    mode &= 0xFF;
    if (mode < 1 || mode > 3) return;
    const PrimSet& p = kPrims[mode - 1];
    plot = p.plot, hline = p.hline, vline = p.vline, box = p.box, cls = p.cls, getpix = p.getpix;
    swd = p.swd;
}

void SDVideo() {
    pc::int10_setmode(0x03);
    if (vmd == 3) {
        std::free(vesabuff);
        vesabuff = nullptr;
    }
    pc::nearptr_disable();
    vmd = 0;
    vid = nullptr;
    sw = 0, swd = 0, sh = 0;
}

// ---- palette through the DAC ports ----------------------------------------

void setpal(const uint8_t* pal) {
    pc::outp(0x3C6, 0xFF);
    pc::outp(0x3C8, 0);
    for (int i = 0; i < 768; ++i) pc::outp(0x3C9, pal[i]);
}

void getpal(uint8_t* pal) {
    pc::outp(0x3C6, 0xFF);
    pc::outp(0x3C7, 0);
    for (int i = 0; i < 768; ++i) pal[i] = pc::inp(0x3C9);
}

void setcol(int c, int r, int g, int b) {
    pc::outp(0x3C6, 0xFF);
    pc::outp(0x3C8, uint8_t(c));
    pc::outp(0x3C9, uint8_t(r));
    pc::outp(0x3C9, uint8_t(g));
    pc::outp(0x3C9, uint8_t(b));
}

void getcol(int c, uint8_t* r, uint8_t* g, uint8_t* b) {
    pc::outp(0x3C6, 0xFF);
    pc::outp(0x3C7, uint8_t(c));
    *r = pc::inp(0x3C9);
    *g = pc::inp(0x3C9);
    *b = pc::inp(0x3C9);
}

// ---- mode 3: the window, presenting, the direct pixel ---------------------

// The VESA window onto video memory.
static void vesabank(int bank) { pc::vesa_setwindow(0, uint16_t(bank)); }

void vesabuffer() {
    if (vmd != 3 || !vesabuff) return;
    uint32_t left = kVesaBytes, n = 0;
    for (; left >= kBank; left -= kBank, ++n) {
        vesabank(int(n));
        pc::vcopy(vid, vesabuff + n * kBank, kBank);
    }
    if (left) {
        vesabank(int(n));
        pc::vcopy(vid, vesabuff + n * kBank, left);
    }
}

void vesarealplot(int x, int y, int c) {
    if (!vid || !onscreen(x, sw) || !onscreen(y, sh)) return;
    uint32_t a = uint32_t(y) * swd + uint32_t(x);
    uint32_t bank = a >> 16;
    vesabank(int(bank));
    vid[a - bank * kBank] = uint8_t(c);
}
