// The JSON beside a sheet: the array form sprite-sheet readers take, with
// our own "k2chr" object in "meta"; and reading it back (array or hash
// form) into frame rectangles.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "ccanim.h"
#include "ccgrid.h"
#include "chr/chrfile.h"

using ccjsonv = nlohmann::ordered_json;

// Where the frames lie on a sheet written by chrconv.
struct cclayout {
    int columns, rows, scale;
    int fw, fh;                   // a frame on the sheet: width and height times scale
    int margin = 0, spacing = 0;  // around the cells, and between them
    int64_t cellx(int col) const { return ccgridat(col, fw, margin, spacing); }
    int64_t celly(int row) const { return ccgridat(row, fh, margin, spacing); }
    int64_t sheetw64() const { return ccgridextent(columns, fw, margin, spacing); }
    int64_t sheeth64() const { return ccgridextent(rows, fh, margin, spacing); }
    int sheetw() const { return int(sheetw64()); }
    int sheeth() const { return int(sheeth64()); }
};
cclayout cclayoutof(const chrchar& c, int columns, int scale);

// The k2chr object: hotspot, idle frames and scripts.
ccjsonv cck2chr(const chrchar& c);
// The sheet's JSON; name is the character's name ("NAME i"), image the
// PNG's file name.
// The JSON's entry for a frame of the sheet lasting ms.
ccjsonv ccframeentry(const cclayout& l, const std::string& filename, int frame, int64_t ms);
// With scriptframes, the entries and tags of ccscriptframes follow.
std::string ccsheetjson(const chrchar& c, const cclayout& l, const std::string& name, const std::string& image,
                        bool scriptframes = false);

// A frame as the JSON places it, in sheet pixels: the rectangle on the
// sheet, and where it sits in the frame (trimmed sheets place a smaller
// rectangle inside a larger frame).
struct ccframe {
    int x, y, w, h;      // on the sheet
    int ox, oy, fw, fh;  // in the frame, and the frame's size
};
struct ccsheetdesc {
    std::vector<ccframe> frames;
    int scale = 1;
    ccjsonv k2chr;    // null when the JSON has none
    ccjsonanim anim;  // frame tags, durations, the hotspot slice
};
// Parses JSON text into frames; throws ccfail (2) naming file.
ccsheetdesc ccreadsheetjson(const std::string& text, const std::string& file);

// Takes the members of a k2chr object into c (each of hotspot, idle and
// scripts that is there); throws ccfail (2) when one is malformed.
void ccapplyk2chr(const ccjsonv& k, chrchar& c, const std::string& file);
