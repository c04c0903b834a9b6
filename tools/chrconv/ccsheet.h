// A character from a sheet: frames cut from the image where its JSON (or
// a grid) says, pixels as indices or mapped to the palette.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "ccjson.h"
#include "ccpal.h"
#include "ccpng.h"
#include "chrconv.h"

// What reading a sheet whole may take beyond the character's pixels.
constexpr size_t kSheetRoom = size_t(16) << 20;

struct ccsheetsrc {
    const ccsheetdesc* desc;  // null: the grid of the options
    const uint8_t* rgb;       // the palette pixels are matched to
    const chrchar* base;      // hotspot, idle frames and scripts; may be null
    std::string png, json;    // names for messages
};

// Builds a character from a sheet, row by row as the sheet's rows come
// in: each row goes straight into the frames that take it.
class ccsheetbuilder {
public:
    ccsheetbuilder(const ccsheetsrc& src, const chropts& o) : src(src), o(o), map(src.rgb, o.nearest) {}
    // Once the sheet's header is read: the frames, checked against it, and
    // the character without its pixels (made when the first row comes). Throws ccfail (2 the JSON or grid
    // does not fit the image, 4 content refused).
    void begin(const ccpnginfo& head);
    // The rows of the sheet the frames take (from row 0).
    int rowsneeded() const { return lastrow; }
    // Room for the sheet's raw rows (size bytes, stride apart) inside the
    // character's pixels, placed so that the rows, taken in order, never
    // overwrite one not yet taken; null when that costs too much memory.
    // What it holds is left to the reader to write.
    uint8_t* room(size_t size, size_t stride);
    // Row y of the sheet (indices or RGBA as the header said), in order
    // from 0. Throws ccfail (4) for a colour not in the palette.
    void row(int y, const uint8_t* px);
    // After the last row: the indices of a sheet whose palette is not the
    // target's, matched by colour. Throws ccfail (4).
    void end();
    // The character's pixels that are final so far: the frames, in order,
    // whose rows have all come.
    size_t filled() const { return deferred && !ended ? 0 : done * c.frmsize(); }
    // The rows the next frame to finish needs (0 when all are final).
    int needs() const {
        if (deferred) return ended ? 0 : lastrow;
        return done < frames.size() ? frames[done].y + frames[done].h : 0;
    }
    chrchar& character() { return c; }

private:
    void putrow(size_t k, int y, const uint8_t* px);
    void allocate();  // the pixels, unless room made them
    ccsheetsrc src;
    chropts o;
    ccpnginfo info;
    std::vector<ccframe> frames;
    std::vector<size_t> bytop;  // frames by their top row
    std::vector<size_t> active;
    size_t nexttop = 0, done = 0;
    int scale = 1, lastrow = 0, rowsin = 0;
    bool deferred = false, ended = false, inplace = false;
    ccpixmap map;
    chrchar c;
};

// Builds c from the PNG of n bytes at p (or the open file f); throws
// ccfail as the builder does, and 2 or 4 for a PNG that cannot be read.
void ccsheetchar(std::FILE* f, const uint8_t* p, size_t n, const ccsheetsrc& src, const chropts& o, chrchar& c);
