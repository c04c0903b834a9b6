// Mode 2: 320x240 unchained. Pixel (x, y) is plane x & 3 of byte
// y * swd + (x >> 2); writes pick planes with the Map Mask, reads with
// Read Map Select, and the Map Mask is set again before each write.
#include "display/video.h"
#include "display/vidprims.h"
#include "pc/pc.h"

namespace {

void mapmask(int mask) {
    pc::outp(0x3C4, 0x02);
    pc::outp(0x3C5, uint8_t(mask));
}

void readmap(int plane) {
    pc::outp(0x3CE, 0x04);
    pc::outp(0x3CF, uint8_t(plane));
}

pc::VidPtr at(int x, int y) { return vid + (y * int(swd) + (x >> 2)); }

}  // namespace

void plotmxl(int x, int y, int c) {
    if (!onscreen(x, sw) || !onscreen(y, sh)) return;
    mapmask(1 << (x & 3));
    *at(x, y) = uint8_t(c);
}

uint8_t getpixmxl(int x, int y) {
    if (!onscreen(x, sw) || !onscreen(y, sh)) return 0;
    readmap(x & 3);
    return *at(x, y);
}

void vlinemxl(int x1, int y1, int y2, int c) {
    if (!onscreen(x1, sw) || !cliprun(y1, y2, sh)) return;
    mapmask(1 << (x1 & 3));
    for (pc::VidPtr p = at(x1, y1); y1 <= y2; ++y1, p += swd) *p = uint8_t(c);
}

void hlinemxl(int x1, int y1, int x2, int c) {
    if (!onscreen(y1, sh) || !cliprun(x1, x2, sw)) return;
    int g1 = x1 >> 2, g2 = x2 >> 2;
    pc::VidPtr p = at(x1, y1);
    if (g1 == g2) {
        for (int i = x1 & 3; i <= (x2 & 3); ++i) {
            mapmask(1 << i);
            *p = uint8_t(c);
        }
        return;
    }
    for (int i = x1 & 3; i <= 3; ++i) {
        mapmask(1 << i);
        *p = uint8_t(c);
    }
    ++p;
    for (int g = g1 + 1; g < g2; ++g, ++p) {
        mapmask(0x0F);
        *p = uint8_t(c);
    }
    for (int i = 0; i <= (x2 & 3); ++i) {
        mapmask(1 << i);
        *p = uint8_t(c);
    }
}

void boxmxl(int x1, int y1, int x2, int y2, int c) {
    if (!cliprun(y1, y2, sh)) return;
    for (int y = y1; y <= y2; ++y) hline(x1, y, x2, c);
}

void clsmxl() {
    if (!vid) return;
    mapmask(0x0F);
    pc::vfill(vid, 0, std::size_t(swd) * sh);
}
