// Palettes of 256 entries of red, green, blue from 0 to 63, as the video
// hardware takes them: the default palette, raw palette files, the
// trailer of a 256-colour PCX file, and the palette k2chr.cfg names.
#pragma once
#include <cstdint>
#include <cstdio>

extern const uint8_t kavetpal[768];

// Reads a raw palette file over pal: at most 768 bytes; a shorter file
// replaces only the bytes it holds. False (pal untouched) when name cannot
// be opened or is a directory.
bool readpalfile(const char* name, uint8_t* pal);

// The palette trailer of the open PCX file f (the byte 12, 769 bytes
// before the end, then 768 8-bit values) into pal, shifted to 0 to 63.
// 0 read; 5 no trailer (pal untouched).
int pcxpalette(std::FILE* f, uint8_t* pal);

// The palette the editor shows when started in the current directory:
// the default palette, with the file of each PALETTE key of k2chr.cfg
// read over it in turn.
void startpalette(uint8_t* pal);
