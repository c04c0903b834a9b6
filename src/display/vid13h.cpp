// Mode 1: 320x200, one byte a pixel, straight into the window.
#include "display/video.h"
#include "display/vidprims.h"

// Clips to sw and sh, then writes or reads bytes at y * swd + x in the video window, so a change
// shows at once.
void plot13h(int x, int y, int c) {
    if (!onscreen(x, sw) || !onscreen(y, sh)) return;
    vid[y * int(swd) + x] = uint8_t(c);
}

void hline13h(int x1, int y1, int x2, int c) {
    if (!onscreen(y1, sh) || !cliprun(x1, x2, sw)) return;
    // Both ends count, so 10 to 12 fills three bytes.
    pc::vfill(vid + (y1 * int(swd) + x1), uint8_t(c), std::size_t(x2 - x1 + 1));
}

void vline13h(int x1, int y1, int y2, int c) {
    if (!onscreen(x1, sw) || !cliprun(y1, y2, sh)) return;
    for (pc::VidPtr p = vid + (y1 * int(swd) + x1); y1 <= y2; ++y1, p += swd) *p = uint8_t(c);
}

void box13h(int x1, int y1, int x2, int y2, int c) {
    if (!cliprun(x1, x2, sw) || !cliprun(y1, y2, sh)) return;
    for (int y = y1; y <= y2; ++y) pc::vfill(vid + (y * int(swd) + x1), uint8_t(c), std::size_t(x2 - x1 + 1));
}

void cls13h() {
    // 64000 is 320 * 200, the whole screen. SDVideo leaves vid null, hence the test.
    if (vid) pc::vfill(vid, 0, 64000);
}

uint8_t getpix13h(int x, int y) {
    if (!onscreen(x, sw) || !onscreen(y, sh)) return 0;
    return vid[y * int(swd) + x];
}
