// Characters as .aseprite files: an indexed sprite of one layer, its
// frames the character's, then a run of linked frames and a tag for each
// script, the hotspot as a slice and the exact scripts in the sprite's
// user data; and any sprite a sprite editor saves read back as a character.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "chrconv.h"

// The .aseprite file of c with the 256 colours of rgb (8-bit values).
// Throws ccfail (4) when c has no pixels.
std::vector<uint8_t> ccasebytes(const chrchar& c, const uint8_t* rgb, const std::string& in);

// What a read takes besides the file: the palette the colours of a
// sprite that is not indexed (or whose palette differs) are matched to,
// --nearest, and the guard on what it may hold in memory (pixels).
struct ccaseopts {
    const uint8_t* rgb;
    bool nearest = false;
    size_t limit = size_t(1) << 28;
    bool keep = false;  // an indexed sprite's indices as they are
};

// What a sprite was, for info: its colour mode and timeline.
struct ccaseinfo {
    int depth = 0;     // 8 indexed, 16 grayscale, 32 RGBA
    int timeline = 0;  // frames in the file
    int layers = 0;
};

// Reads the n bytes at p (named name in messages) into c. Throws ccfail:
// 2 not a readable .aseprite file, 4 content refused (over 500 x 500 or
// 1024 pictures, a blend mode, opacity or tilemap, a colour not in the
// palette).
void ccreadase(const uint8_t* p, size_t n, const ccaseopts& o, const std::string& name, chrchar& c,
               ccaseinfo* info = nullptr);

// Whether path names a .aseprite file (by its extension, .aseprite or .ase).
bool ccisase(const std::string& path);

// Reads the file at path as ccreadase does; throws ccfail (2) when it
// cannot be read.
void ccreadasefile(const std::string& path, const ccaseopts& o, chrchar& c, ccaseinfo* info = nullptr);

// The format line of info for a sprite.
std::string ccaseformat(const ccaseinfo& i);
