// The mouse and the pointer the program draws itself.
#pragma once
#include <cstdint>

extern int mousex, mousey, mousek, mox, moy;
extern uint8_t msecursors[192];
extern uint8_t* msecurs;
extern char msefile[15];
extern uint8_t mousebox[64];
extern void (*mseblit)(int x, int y);
extern void (*msebolt)(int x, int y);

int mseinit();
void msepoll();
void msedrawfuncs(int mode);
void cehold();
void ceoff();
