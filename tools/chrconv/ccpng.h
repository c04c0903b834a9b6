// PNG sheets through libpng: writing 8-bit indexed sheets row by row, and
// reading any PNG as palette indices or as RGBA.
#pragma once
#include <png.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "save/safesave.h"

// The compression every sheet is written with: zlib level 6, rows not
// filtered (what suits palette indices), large IDAT chunks.
void ccpngsettings(png_structp png);

// Fills row y (w bytes) of the sheet; called for y = 0, 1, ... in order.
using ccrowfn = void (*)(void* ctx, int y, uint8_t* row);

// Writes a w x h 8-bit indexed PNG through s, with the 256 colours of rgb
// (8-bit values) and, when trns, index 0 transparent. False with why set
// when libpng fails (s then holds no usable file).
bool ccwritepng(safefile& s, int w, int h, const uint8_t* rgb, bool trns, ccrowfn rows, void* ctx, std::string& why);

struct ccimage {
    int width = 0, height = 0;
    bool indexed = false;     // px holds one index a pixel; else RGBA
    std::vector<uint8_t> px;  // row after row
};

// Told how a read goes, on the thread that reads: head once the size is
// known and the pixels are allocated, rows each time rows 0 to n - 1 hold
// their final pixels. Either stops the read by returning false.
struct ccpngwatch {
    bool (*head)(void* ctx, const ccimage& img);
    bool (*rows)(void* ctx, int n);
    void* ctx;
};

// Reads a PNG from the open file f or from the n bytes at p: an indexed
// PNG of any bit depth as its indices, every other kind as 8-bit RGBA.
// Returns 0, or a status (2 not a readable PNG, 4 larger than limit
// pixels) with why set; -1 when the watcher stopped it. After a failure
// img holds nothing of use (but stays allocated for a watcher still at it).
int ccreadpng(std::FILE* f, const uint8_t* p, size_t n, ccimage& img, size_t limit, std::string& why,
              const ccpngwatch* watch = nullptr);
