// The machine demo: video modes, primitives, palette, keys and the mouse.
#include "host/demo/demo.h"

#include <cstdio>
#include <strings.h>
#include "display/conkey.h"
#include "display/video.h"
#include "pc/pc.h"

namespace {

// Case is ignored, unknown arguments are skipped and the last match wins: "-vvesa -VMODEX" gives
// 2. Without a match the mode is 1.
int mode_from_args(int argc, char** argv) {
    struct Opt {
        const char* name;
        int mode;
    };
    static const Opt opts[] = {{"-v13h", 1}, {"-vmodex", 2}, {"-vvesa", 3}};
    int mode = 1;
    for (int i = 1; i < argc; ++i)
        for (const Opt& o : opts)
            if (strcasecmp(argv[i], o.name) == 0) mode = o.mode;
    return mode;
}

void draw_start() {
    uint8_t pal[768];
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        demo_colour(i, r, g, b);
        pal[3 * i] = uint8_t(r);
        pal[3 * i + 1] = uint8_t(g);
        pal[3 * i + 2] = uint8_t(b);
    }
    setpal(pal);
    int w = int(sw), h = int(sh);
    box(w / 2, h / 2, w / 4, h / 4, 3);
    hline(w - 1, h - 1, 0, 2);
    // Drawn after the bottom row, so the corner pixel they share ends in colour 4. Starting at row
    // 2 keeps clear of the echo and status rows.
    vline(w - 1, h - 1, 2, 4);
}

class Echo {
public:
    void code(int c) {
        int w = int(sw);
        plot(n_ % w, 0, c);
        n_ = (n_ + 1) % w;
    }

private:
    int n_ = 0;
};

void draw_status() {
    // Two bytes are shown, so the visible count wraps after 65536 units; 300 units appear as 44
    // and 1.
    uint64_t units = pc::timer_ticks() / 11931;
    plot(0, 1, pc::int16_shiftflags());
    plot(1, 1, int(units & 0xFF));
    plot(2, 1, int((units >> 8) & 0xFF));
}

}  // namespace

int demo_main(int argc, char** argv) {
    InitVideo(mode_from_args(argc, argv));
    pc::MouseRegs m;
    m.ax = 0;
    pc::int33(m);
    if (m.ax != 0xFFFF) {
        SDVideo();
        std::printf("Sorry, the mouse could not be found.\n");
        return 1;
    }
    m = {};
    m.ax = 7;
    // The horizontal range is twice the width, 0 to 639 for 320 pixels, which is why cx is halved
    // below.
    m.dx = uint16_t(2 * sw - 1);
    pc::int33(m);
    m = {};
    m.ax = 8;
    m.dx = uint16_t(sh - 1);
    pc::int33(m);
    draw_start();

    Echo echo;
    unsigned held = 0;
    for (;;) {
        draw_status();
        vesabuffer();
        if (kbhit()) {
            int c = getch();
            echo.code(c);
            if (c == 27) break;
            if (c == 0) {
                int s = getch();
                echo.code(s);
                if (s == 68) break;
            }
            // Waiting keys are used up before the mouse is polled again.
            continue;
        }
        m = {};
        m.ax = 3;
        pc::int33(m);
        unsigned b = m.bx & 3;
        int x = m.cx / 2, y = m.dx;
        // Only a button that was up at the last poll draws, but the colour counts all buttons now
        // down: pressing right while left is held gives 16 + 3 = 19.
        if ((b & ~held) && x < int(sw) && y < int(sh)) plot(x, y, int(16 + b));
        held = b;
    }
    SDVideo();
    std::printf("k2demo finished.\n");
    return 0;
}
