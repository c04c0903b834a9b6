// Frame tags and the hotspot slice in a sheet's JSON, as sprite editors
// export them and game engines' sheet importers play them: the scripts
// read from tags and durations, and written as runs of frame entries.
#pragma once
#include <string>
#include <vector>
#include "ccanim.h"
#include "ccjson.h"

// Reads the frame tags, durations and the hotspot slice of a parsed JSON
// whose frames ccreadsheetjson took; throws ccfail (2) naming file when
// one is malformed or a tag runs past the frames.
ccjsonanim ccreadjsonanim(const ccjsonv& j, const std::string& file);

// The character's frames: the distinct rectangles of the frame entries in
// order of first use. Returns, for each entry, its frame.
std::vector<int> ccdistinctframes(std::vector<ccframe>& frames);

// The scripts from the tags over the entries (index: each entry's frame;
// a script without a tag stays as it is), and the hotspot from the slice
// (sheet pixels, meta.scale undone).
void ccapplyjsonanim(const ccjsonanim& a, const std::vector<int>& index, int scale, chrchar& c);

// meta.slices: the hotspot as a slice named hotspot on frame 0 (scaled), or
// nothing when its width or height is not positive.
ccjsonv cchotslices(const chrchar& c, int scale);

// For --script-frames: appends to frames, for each step of each script
// that shows one of the character's frames, an entry for the rectangle of
// the frame it shows with the step's duration, and returns the tags over
// each script's entries.
ccjsonv ccscriptframes(const chrchar& c, const cclayout& l, const std::string& name, ccjsonv& frames);
