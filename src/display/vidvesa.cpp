// Mode 3: 640x480, drawn into the back buffer; vesabuffer presents it.
#include <cstring>
#include "display/video.h"
#include "display/vidprims.h"

namespace {
// Checks nothing itself, so callers first test ready() and bring both coordinates inside the
// screen.
uint8_t* at(int x, int y) { return vesabuff + std::size_t(y) * swd + std::size_t(x); }
bool ready() { return vesabuff != nullptr; }
}  // namespace

void vesapixel(int x, int y, int c) {
    if (!ready() || !onscreen(x, sw) || !onscreen(y, sh)) return;
    *at(x, y) = uint8_t(c);
}

void vesahline(int x1, int y1, int x2, int c) {
    // cliprun orders and cuts x1 and x2 in place, so the length below is at least 1: with sw at
    // 640, a run from 700 to 630 becomes 630 to 639 and fills 10 bytes.
    if (!ready() || !onscreen(y1, sh) || !cliprun(x1, x2, sw)) return;
    std::memset(at(x1, y1), uint8_t(c), std::size_t(x2 - x1 + 1));
}

void vesavline(int x1, int y1, int y2, int c) {
    if (!ready() || !onscreen(x1, sw) || !cliprun(y1, y2, sh)) return;
    for (uint8_t* p = at(x1, y1); y1 <= y2; ++y1, p += swd) *p = uint8_t(c);
}

void vesabox(int x1, int y1, int x2, int y2, int c) {
    if (!ready() || !cliprun(x1, x2, sw) || !cliprun(y1, y2, sh)) return;
    for (int y = y1; y <= y2; ++y) std::memset(at(x1, y), uint8_t(c), std::size_t(x2 - x1 + 1));
}

void vesacls() {
    // The size is fixed at 640 by 480 and does not follow sw, sh or swd.
    if (ready()) std::memset(vesabuff, 0, 640 * 480);
}

uint8_t vesagetpix(int x, int y) {
    if (!ready() || !onscreen(x, sw) || !onscreen(y, sh)) return 0;
    return *at(x, y);
}
