// The palette of a sheet, in 8-bit values, and finding pixel colours in it.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

// 6-bit palette values to 8 bits: 4v + v/16 of the low 6 bits of v.
void ccpal8(const uint8_t* pal6, uint8_t* rgb);

// The palette of a run in 8-bit values: FILE (any palette ccreadpalette
// reads, black behind its colours) or, when FILE is empty, the palette
// the editor shows in the current directory. A file that is no palette
// throws ccfail (2; 4 more than 256 colours).
void ccloadpalette(const std::string& file, uint8_t* rgb);

// Finds colours in a palette: the lowest index other than 0 with the
// colour, 0 only when no other index has it.
class ccmatcher {
public:
    explicit ccmatcher(const uint8_t* rgb);
    // The index of the colour, or -1 when the palette does not hold it.
    int exact(uint32_t rgb24) const;
    // The nearest entry other than 0 (sum of absolute differences, lowest
    // index on ties); 0 only when it is strictly nearer.
    int nearest(uint32_t rgb24) const;

private:
    const uint8_t* pal;
    std::unordered_map<uint32_t, uint8_t> index;
};

// RGBA pixels to indices: alpha below 128 is 0, every other pixel its
// exact colour (or, with nearest, the nearest); -1 when not in the palette.
// Remembers the last colour found.
class ccpixmap {
public:
    ccpixmap(const uint8_t* rgb, bool nearest) : m(rgb), nearest(nearest) {}
    int index(const uint8_t* p) {
        if (p[3] < 128) return 0;
        uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        if (c == last) return lastidx;
        int i = m.exact(c);
        if (i < 0 && nearest) i = m.nearest(c);
        if (i >= 0) {
            last = c;
            lastidx = i;
        }
        return i;
    }

private:
    ccmatcher m;
    bool nearest;
    uint32_t last = 0xFFFFFFFFu;
    int lastidx = 0;
};

// The palette an indexed image carries: count entries of RGBA, alpha 255
// where the image gives none.
struct ccimagepal {
    int count = 0;
    uint8_t rgba[256 * 4] = {};
};

// Whether index i of an image with palette pal means what index i of the
// target palette rgb means: the same colour, opaque; or index 0 fully
// transparent.
bool ccpalagrees(const ccimagepal& pal, const uint8_t* rgb, int i);

// Rows of indexed pixels: h rows of w pixels, stride bytes apart.
struct ccindexrows {
    uint8_t* px;
    int w, h;
    size_t stride;
};

enum class ccindexed { kept, matched, refused };

// A pixel ccmapindexed refused: which of the rows, where in them, and its
// index (its colour, when the image's palette holds it).
struct ccbadindex {
    size_t rows = 0;
    int x = 0, y = 0, index = 0;
    bool nocolour = false;  // the image's palette has no entry for it
    uint8_t rgb[3] = {};
};

// The one rule for indexed images read with their own palette, applied in
// place to the n blocks of rows: when every index used agrees with the
// target palette (ccpalagrees), the indices are kept; otherwise each pixel
// takes the index its colour has, exactly as an RGBA pixel would
// (ccpixmap: alpha below 128 is 0; with nearest, the nearest colour).
// keep keeps the indices whatever the palette. Refused (bad set, the
// pixels then partly mapped): a colour the target palette lacks, or an
// index beyond the image's palette.
ccindexed ccmapindexed(const ccimagepal& pal, const uint8_t* rgb, bool nearest, bool keep, const ccindexrows* rows,
                       size_t n, ccbadindex& bad);
