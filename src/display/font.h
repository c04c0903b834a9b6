// The 5x6 bitmap font.
#pragma once
#include <cstdint>

// Declares the font's bytes and a text-drawing pointer whose signature both drawers below share.
extern const uint8_t fontset[630];
extern void (*blitfont)(int x, int y, const char* string, int colour);
void fontfuncs();
void blitfont13h(int x, int y, const char* string, int colour);
void blitfontmxl(int x, int y, const char* string, int colour);
