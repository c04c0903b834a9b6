// The palette-cycling screen saver.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/clock/ctimer.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/edview.h"

namespace {

// Cycles the colours of a random picture until the user does something. Each round builds a
// palette, draws the picture once and then only moves a 256-entry window along the palette, so the
// pixels stay put while their colours run. When the time for a picture is up a new round starts;
// on input the palette kept in opal is set again and the editor redrawn.
constexpr int kStep = 5;      // a palette step when more units have passed
constexpr int kCycle = 1500;  // a new picture when more units have passed

// Two ramps from black up to nearly a random colour and back: entries
// 0..127 and 128..255.
void buildpal(uint8_t* anipl) {
    for (int half = 0; half < 2; half++) {
        int r = std::rand() & 63, g = std::rand() & 63, b = std::rand() & 63;
        // Entry i and its mirror 127 - i share a colour, so 0 and 127 are black and 63 and 64 the
        // brightest. With r 40, i 32 gives 20 and i 63 gives 39, just short of 40.
        for (int i = 0; i < 64; i++) {
            const uint8_t c[3] = {uint8_t(r * i >> 6), uint8_t(g * i >> 6), uint8_t(b * i >> 6)};
            std::memcpy(anipl + 3 * (128 * half + i), c, 3);
            std::memcpy(anipl + 3 * (128 * half + 127 - i), c, 3);
        }
    }
}

// A field of colours drifting at random from pixel to pixel.
void drawfield() {
    const int w = int(sw), h = int(sh);
    unsigned k = unsigned(std::rand()) & 255;
    if (k == 0) k = 255;
    plot(0, 0, int(k));
    for (int x = 1; x < w; x++) {
        if (std::rand() & 1)
            k++;
        else
            k--;
        // A step down from 1 gives 0 and is turned into 255, so the unsigned k never drops below
        // zero. Upwards it may pass 255, so only its low byte is plotted.
        if (k == 0) k = 255;
        plot(x, 0, int(k & 255));
    }
    if (h > 1) plot(0, 1, (getpix(0, 0) + 1) & 255);
    for (int y = 1; y < h; y++)
        for (int x = (y == 1 ? 1 : 0); x < w; x++) {
            // The first pixel of a row has no left neighbour and takes the last one of the row
            // above. Neighbours of 100 and 103 average to 101, and the step makes it 100 or 102.
            unsigned left = x == 0 ? getpix(w - 1, y - 1) : getpix(x - 1, y);
            k = (left + getpix(x, y - 1)) / 2;
            if (std::rand() & 1)
                k--;
            else
                k++;
            if (k == 0) k = 255;
            plot(x, y, int(k & 255));
        }
}

}  // namespace

void k2cescreensaver() {
    uint8_t opal[768];
    uint8_t anipl[1536];
    getpal(opal);
    std::srand(unsigned(ctimer()));
    for (;;) {
        int poff = 0;
        const int ttim = ctimer();
        buildpal(anipl);
        cls();
        setpal(anipl);
        // The second copy lets a window start at any entry: the last start, 765, reads up to byte
        // 1532 of 1536.
        std::memcpy(anipl + 768, anipl, 768);
        drawfield();
        vesabuffer();
        // Polled before the position is kept, so movement during the drawing does not end the
        // saver.
        msepoll();
        int tim = ctimer();
        const int sx = mousex, sy = mousey;
        // The saved first entry of the current window.
        uint8_t r = anipl[0], g = anipl[1], b = anipl[2];
        bool restart = false;
        while (!restart && mousek == 0 && !kbhit() && mousex == sx && mousey == sy) {
            msepoll();
            if (ctimer() - tim > kStep) {
                // The window's first entry is shown black, so colour 0 stays black wherever the
                // window starts. Its real colour must go back before the window moves on, or the
                // ramps would be wiped out entry by entry.
                anipl[poff] = r;
                anipl[poff + 1] = g;
                anipl[poff + 2] = b;
                poff += 3;
                if (poff >= 768) poff = 0;
                r = anipl[poff];
                g = anipl[poff + 1];
                b = anipl[poff + 2];
                anipl[poff] = anipl[poff + 1] = anipl[poff + 2] = 0;
                setpal(anipl + poff);
                tim = ctimer();
            }
            if (ctimer() - ttim > kCycle)
                restart = true;
            else
                ctimerhint(std::min(tim + kStep, ttim + kCycle) + 1);
        }
        if (!restart) break;
    }
    if (kbhit()) waitkey();
    cls();
    setpal(opal);
    eddrwscr();
}
