// A program on the emulated PC that only waits for input the way the
// editor's idle loop does (mouse twice, keyboard, clock), drawing nothing:
// what the window host costs when nothing happens. Ends on Esc or F10.
#include "display/conkey.h"
#include "display/video.h"
#include "host/host_main.h"
#include "host/window.h"
#include "pc/pc.h"

namespace {

int waiter(int, char**) {
    InitVideo(1);
    box(80, 50, 160, 100, 3);
    pc::MouseRegs m;
    pc::int33(m);
    for (;;) {
        if (kbhit()) {
            int c = getch();
            if (c == 27 || (c == 0 && getch() == 68)) break;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            m = {};
            m.ax = 3;
            pc::int33(m);
        }
        pc::timer_ticks();
    }
    SDVideo();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return host_main(argc, argv, waiter, window_host_factory()); }
