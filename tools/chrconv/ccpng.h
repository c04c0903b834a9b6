// PNG sheets: writing 8-bit indexed sheets (libdeflate, in bands of rows
// on several threads), and reading any PNG row by row as palette indices
// or as RGBA (libpng; 8-bit indexed sheets inflated whole by libdeflate,
// or by ISA-L as the rows are taken).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include "ccpal.h"
#include "save/safesave.h"

// Fills row y (w bytes) of the sheet; called for the rows of a band in
// order, bands at once on several threads.
using ccrowfn = void (*)(const void* ctx, int y, uint8_t* row);

// The libdeflate level sheets are written with.
constexpr int kPngLevel = 3;
// The rows of a sheet w pixels wide that are compressed as one band.
int ccpngbandrows(int w);

// Writes a w x h 8-bit indexed PNG through s, with the 256 colours of rgb
// (8-bit values) and, when trns, index 0 transparent; each row filtered
// by sub or not at all (ccfilterrow).
// False with why set when it fails (s then holds no usable file).
bool ccwritepng(safefile& s, int w, int h, const uint8_t* rgb, bool trns, ccrowfn rows, const void* ctx,
                std::string& why);

// A sheet's header, as its rows will come.
struct ccpnginfo {
    int width = 0, height = 0;
    bool indexed = false;  // rows of one index a pixel; else RGBA
    ccimagepal pal;        // an indexed sheet's palette and tRNS
};

// Told how a read goes, on the thread that reads. head once the header is
// read: it sets the rows wanted (from row 0; fewer than the height stops
// the read there). room, for an 8-bit indexed sheet read whole: the place
// for its raw rows (size bytes, stride apart, holding anything until the
// reader writes them), where what row y is turned into may overwrite raw
// rows before row y only; null to read row by row.
// row each row in order. Any of them stops the read by returning false.
struct ccpngrows {
    bool (*head)(void* ctx, const ccpnginfo& info, int* want);
    uint8_t* (*room)(void* ctx, size_t size, size_t stride);
    bool (*row)(void* ctx, int y, const uint8_t* px);
    void* ctx;
};

// Reads a PNG from the open file f or from the n bytes at p: an indexed
// PNG of any bit depth as its indices, every other kind as 8-bit RGBA.
// Returns 0, or a status (2 not a readable PNG, 4 larger than limit
// pixels, or not enough memory) with why set; -1 when a callback stopped it.
int ccreadpng(std::FILE* f, const uint8_t* p, size_t n, size_t limit, const ccpngrows& w, std::string& why);

// How the last ccreadpng on this thread read the rows: "libdeflate in
// parts", "ISA-L streamed", "libdeflate", "libpng" (for benchmarks and
// tests).
extern thread_local const char* ccpngpath;
