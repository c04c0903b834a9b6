// A character from a sheet: frames cut from the image where its JSON (or
// a grid) says, pixels as indices or mapped to the palette.
#pragma once
#include <string>
#include <vector>
#include "ccjson.h"
#include "ccpal.h"
#include "ccpng.h"
#include "chrconv.h"

struct ccsheetsrc {
    const ccimage* img;
    const ccsheetdesc* desc;  // null: the grid of the options
    const uint8_t* rgb;       // the palette, for sheets that are not indexed
    const chrchar* base;      // hotspot, idle frames and scripts; may be null
    std::string png, json;    // names for messages
};

// Builds a character from a sheet, frame by frame as the sheet's rows
// come in.
class ccsheetbuilder {
public:
    ccsheetbuilder(const ccsheetsrc& src, const chropts& o) : src(src), o(o), map(src.rgb, o.nearest) {}
    // Once the image's size is known: the frames, checked against it, and
    // the character without its pixels. Throws ccfail (2 the JSON or grid
    // does not fit the image, 4 content refused).
    void begin();
    // Fills, in order, the frames that lie above row rows of the sheet
    // (as far as the first that does not); returns the character's pixels
    // filled so far. Throws ccfail (4) for a colour not in the palette.
    size_t fill(int rows);
    // The rows the next frame to fill needs (0 when all are filled).
    int needs() const { return next < frames.size() ? frames[next].y + frames[next].h : 0; }
    chrchar& character() { return c; }

private:
    ccsheetsrc src;
    chropts o;
    std::vector<ccframe> frames;
    int scale = 1;
    size_t next = 0;  // the next frame to fill
    ccpixmap map;
    chrchar c;
};

// Builds c from the whole sheet; throws ccfail as the builder does.
void ccsheetchar(const ccsheetsrc& src, const chropts& o, chrchar& c);
