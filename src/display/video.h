// The three video modes behind one set of drawing primitives, and the palette.
#pragma once
#include <cstdint>
#include "pc/vidptr.h"

extern uint8_t vmd;        // 0 text, 1 320x200, 2 320x240 planar, 3 640x480
extern pc::VidPtr vid;     // the window at 0xA0000; null in text mode
extern uint32_t sw, sh;    // the screen's width and height in pixels
extern uint32_t swd;       // bytes from one pixel row to the next (320, 80, 640; 0 in text mode)
extern uint8_t* vesabuff;  // mode 3 back buffer, 640*480

extern void (*plot)(int x, int y, int c);
extern void (*hline)(int x1, int y1, int x2, int c);
extern void (*vline)(int x1, int y1, int y2, int c);
extern void (*box)(int x1, int y1, int x2, int y2, int c);
extern void (*cls)();
extern uint8_t (*getpix)(int x, int y);

void InitVideo(int mode);
void InitScreen(int mode);
void PointPrim(int mode);
void SDVideo();

void setpal(const uint8_t* pal);
void getpal(uint8_t* pal);
void setcol(int c, int r, int g, int b);
void getcol(int c, uint8_t* r, uint8_t* g, uint8_t* b);

void vesabuffer();
void vesarealplot(int x, int y, int c);
