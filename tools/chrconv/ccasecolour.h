// The colours of a sprite as the character's palette indices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "ccpal.h"
#include "chr/chrfile.h"

// n RGBA pixels (in rows of width) to indices of rgb, as for PNG sheets:
// alpha under 128 is 0, other colours exact (or, with nearest, the
// nearest). Throws ccfail (4) naming file and where ("frame 3") for a
// colour not in the palette.
void ccasematch(const uint8_t* rgba, size_t n, const uint8_t* rgb, bool nearest, uint8_t* out, const std::string& file,
                const std::string& where, int width);

// An indexed sprite's pictures (c's frames, in place) to the character's
// indices by the one rule for indexed images (ccmapindexed):
// kept when the sprite's palette pal agrees with rgb at every index drawn,
// else each pixel by its colour; keep keeps them whatever the palette. A 0
// is where nothing was drawn, unless opaque0[i] (empty or w x h flags)
// marks a 0 drawn in picture i. Throws ccfail (4) naming file and the
// first frame that shows the picture (first[i]).
void ccaseindexed(chrchar& c, const ccimagepal& pal, const std::vector<std::vector<uint8_t>>& opaque0,
                  const uint8_t* rgb, bool nearest, bool keep, const std::vector<int>& first, const std::string& file);
