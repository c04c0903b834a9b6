// A character from a sheet: frames cut from the image where its JSON (or
// a grid) says, pixels as indices or mapped to the palette.
#pragma once
#include <string>
#include "ccjson.h"
#include "ccpng.h"
#include "chrconv.h"

struct ccsheetsrc {
    const ccimage* img;
    const ccsheetdesc* desc;  // null: the grid of the options
    const uint8_t* rgb;       // the palette, for sheets that are not indexed
    const chrchar* base;      // hotspot, idle frames and scripts; may be null
    std::string png, json;    // names for messages
};

// Builds c from the sheet; throws ccfail (2 the JSON or grid does not fit
// the image, 4 content refused).
void ccsheetchar(const ccsheetsrc& src, const chropts& o, chrchar& c);
