// The primitives of each video mode, bound to the pointers by PointPrim.
#pragma once
#include <cstdint>

void plot13h(int x, int y, int c);
void hline13h(int x1, int y1, int x2, int c);
void vline13h(int x1, int y1, int y2, int c);
void box13h(int x1, int y1, int x2, int y2, int c);
void cls13h();
uint8_t getpix13h(int x, int y);

void plotmxl(int x, int y, int c);
void hlinemxl(int x1, int y1, int x2, int c);
void vlinemxl(int x1, int y1, int y2, int c);
void boxmxl(int x1, int y1, int x2, int y2, int c);
void clsmxl();
uint8_t getpixmxl(int x, int y);

void vesapixel(int x, int y, int c);
void vesahline(int x1, int y1, int x2, int c);
void vesavline(int x1, int y1, int y2, int c);
void vesabox(int x1, int y1, int x2, int y2, int c);
void vesacls();
uint8_t vesagetpix(int x, int y);

// Clipping to the screen: true when anything of the run is left, with the
// ends put in order and cut to 0 .. limit - 1.
inline bool cliprun(int& a, int& b, uint32_t limit) {
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
    if (b < 0 || a >= int(limit)) return false;
    if (a < 0) a = 0;
    if (b >= int(limit)) b = int(limit) - 1;
    return true;
}
inline bool onscreen(int v, uint32_t limit) { return v >= 0 && v < int(limit); }
