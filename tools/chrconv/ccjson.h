// The JSON beside a sheet: the array form sprite-sheet readers take, with
// our own "k2chr" object in "meta"; and reading it back (array or hash
// form) into frame rectangles.
#pragma once
#include <nlohmann/json.hpp>
#include <cstdio>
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
// columns 0: the squarest sheet (its longer side as short as it can be).
cclayout cclayoutof(const chrchar& c, int columns, int scale);
// Why png does not write a sheet of layout l, or "": chr would not read it
// back, or (when the layout was chosen, not asked for with --columns) a
// side is over ccsheetside.
std::string ccsheetrefused(const cclayout& l, bool defaulted);
// The longest side of a sheet that common image readers open by default.
constexpr int ccsheetside = 16384;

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
struct ccsheetdesc {  // NOLINT(bugprone-exception-escape): a finding on its implicit members
    std::vector<ccframe> frames;
    int scale = 1;
    ccjsonv k2chr;    // null when the JSON has none
    ccjsonanim anim;  // frame tags, durations, the hotspot slice
};
// Parses JSON text into frames; throws ccfail (2; 4 for more frames than
// a character holds) naming file. Repeated names in a hash-form "frames"
// are all kept, in file order.
ccsheetdesc ccreadsheetjson(const std::string& text, const std::string& file);
// The same from an open file, read as far as the parse goes.
ccsheetdesc ccreadsheetjson(std::FILE* f, const std::string& file);

// What a sheet's JSON may be: its size, how deep it nests, how many values
// it holds (arrays and objects count), all far above what 1024 frames need.
constexpr size_t ccjsonmaxbytes = size_t(64) << 20;
constexpr int ccjsonmaxdepth = 64;
constexpr size_t ccjsonmaxvalues = size_t(1) << 18;
// The most frame entries: a character's frames, and (png --script-frames)
// an entry for each step of its four scripts.
constexpr int ccjsonmaxentries = kChrMaxFrames + 4 * 199;
// The refusal of a JSON of that many bytes.
std::string ccjsontoobig(uint64_t bytes);

// Takes the members of a k2chr object into c (each of hotspot, idle and
// scripts that is there); throws ccfail (2) when one is malformed.
void ccapplyk2chr(const ccjsonv& k, chrchar& c, const std::string& file);
