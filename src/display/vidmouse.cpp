// The mouse through the driver (int 0x33) and the 8x8 pointer the program
// draws itself over a saved copy of the pixels beneath it. Only the part
// of the square that lies on the screen is saved, drawn and restored.
#include "display/vidmouse.h"

#include <algorithm>

#include "display/video.h"
#include "pc/pc.h"

// The on-screen part of the 8x8 square at (x, y): columns j0..j1-1 and
// rows i0..i1-1 of the pointer image.
struct Span {
    int j0, j1, i0, i1;
};

static Span pointerspan(int x, int y) {
    Span s;
    s.j0 = std::max(0, -x);
    s.j1 = std::min(8, int(sw) - x);
    s.i0 = std::max(0, -y);
    s.i1 = std::min(8, int(sh) - y);
    return s;
}

// Mode 1: rows of up to 8 bytes straight to and from video memory.
static void mseblit13h(int x, int y) {
    const Span s = pointerspan(x, y);
    if (s.j1 <= s.j0) return;
    const size_t n = size_t(s.j1 - s.j0);
    for (int i = s.i0; i < s.i1; ++i) pc::vread(mousebox + 8 * i + s.j0, vid + (y + i) * int(swd) + x + s.j0, n);
    for (int i = s.i0; i < s.i1; ++i) {
        const pc::VidPtr row = vid + (y + i) * int(swd) + x;
        for (int j = s.j0; j < s.j1; ++j)
            if (msecurs[8 * i + j]) row[j] = msecurs[8 * i + j];
    }
}

static void msebolt13h(int x, int y) {
    const Span s = pointerspan(x, y);
    if (s.j1 <= s.j0) return;
    const size_t n = size_t(s.j1 - s.j0);
    for (int i = s.i0; i < s.i1; ++i) pc::vcopy(vid + (y + i) * int(swd) + x + s.j0, mousebox + 8 * i + s.j0, n);
}

// Modes 2 and 3 save through getpix (in mode 3 that reads the back buffer).
static void savebox(int x, int y, const Span& s) {
    for (int i = s.i0; i < s.i1; ++i)
        for (int j = s.j0; j < s.j1; ++j) mousebox[8 * i + j] = getpix(x + j, y + i);
}

template <class Put>
static void drawimage(int x, int y, const Span& s, Put put) {
    for (int i = s.i0; i < s.i1; ++i)
        for (int j = s.j0; j < s.j1; ++j)
            if (msecurs[8 * i + j]) put(x + j, y + i, msecurs[8 * i + j]);
}

template <class Put>
static void restorebox(int x, int y, const Span& s, Put put) {
    for (int i = s.i0; i < s.i1; ++i)
        for (int j = s.j0; j < s.j1; ++j) put(x + j, y + i, mousebox[8 * i + j]);
}

static void mseblitmxl(int x, int y) {
    const Span s = pointerspan(x, y);
    savebox(x, y, s);
    drawimage(x, y, s, plot);
}

static void mseboltmxl(int x, int y) { restorebox(x, y, pointerspan(x, y), plot); }

// Mode 3: the pointer goes onto the visible screen only, never into the
// back buffer.
static void mseblitvesa(int x, int y) {
    const Span s = pointerspan(x, y);
    savebox(x, y, s);
    drawimage(x, y, s, vesarealplot);
}

static void mseboltvesa(int x, int y) { restorebox(x, y, pointerspan(x, y), vesarealplot); }

void msedrawfuncs(int mode) {
    static void (*const blits[3])(int, int) = {mseblit13h, mseblitmxl, mseblitvesa};
    static void (*const bolts[3])(int, int) = {msebolt13h, mseboltmxl, mseboltvesa};
    if (mode < 1 || mode > 3) return;
    mseblit = blits[mode - 1];
    msebolt = bolts[mode - 1];
}

int mseinit() {
    pc::MouseRegs r;
    r.ax = 0;
    pc::int33(r);
    if (r.ax != 0xFFFF) return 0;
    r = pc::MouseRegs();
    r.ax = 7;
    r.cx = 0;
    r.dx = uint16_t(2 * sw - 1);
    pc::int33(r);
    r = pc::MouseRegs();
    r.ax = 8;
    r.cx = 0;
    r.dx = uint16_t(sh - 1);
    pc::int33(r);
    msedrawfuncs(vmd);
    return 1;
}

void msepoll() {
    pc::MouseRegs r;
    r.ax = 3;
    pc::int33(r);
    mousek = (r.bx & 1) + (r.bx & 2);
    r = pc::MouseRegs();
    r.ax = 3;
    pc::int33(r);
    mox = mousex;
    moy = mousey;
    mousex = r.cx / 2;
    mousey = r.dx;
}

void cehold() {
    mseblit(mousex, mousey);
    while (mousek != 0) {
        msepoll();
        if (mousex != mox || mousey != moy) {
            msebolt(mox, moy);
            mseblit(mousex, mousey);
        } else if (mousek != 0) {
            pc::idle_until(pc::kNoDeadline);  // only input ends this wait
        }
    }
    msebolt(mousex, mousey);
}

void ceoff() {
    const int b = mousek;
    mox = mousex;
    moy = mousey;
    mseblit(mox, moy);
    for (;;) {
        msepoll();
        if (mousek != b || mousex != mox || mousey != moy) break;
        pc::idle_until(pc::kNoDeadline);
    }
    msebolt(mox, moy);
}
