// 256-colour run-length PCX images: 8 bits per pixel, one plane, with a
// 768-byte palette trailer. Bitmaps are one byte a pixel, row after row;
// palettes in memory are 256 x red, green, blue in the 0 to 63 range.
#pragma once
#include <cstdint>

// Reads filename into the w x h bitmap bm (the image's top-left part when
// it is larger; pixels of bm outside the image are kept) and, when pal is
// not null, its palette. Results:
//   0 read; 1 cannot open; 2 not 8 bits per pixel; 3 not run-length
//   encoded; 4 no memory (bm and pal untouched for 1 to 4);
//   5 palette asked for but no trailer (bm filled, pal untouched).
// Damaged files never make it write outside bm: pixels a file does not
// supply (it ends early, or its scan lines are shorter than its width)
// read as 0.
int loadpcx(const char* filename, uint8_t* bm, int w, int h, uint8_t* pal);

// Writes the w x h bitmap bm with palette pal as a PCX file. Returns 0 when
// the whole file was written, 1 when it could not be created or any write
// failed; an existing file of that name is then left as it was.
int savepcx(const char* filename, const uint8_t* bm, int w, int h, const uint8_t* pal);
