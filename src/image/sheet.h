// The sprite sheet and its makefile: layout, contents and writing. No screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct sheetlayout {
    int perrow, width, rows, height;
};
sheetlayout sheetgeometry(int width, int height, int frames);

// The character's frames on one sheet, background 255.
std::vector<uint8_t> buildsheet(const sheetlayout& l);

// The makefile's text: its first three lines, and the lines after them.
std::string makefilehead();
std::string makefilebody(const std::string& base, int perrow);

// Writes the character as the sheet pcxname (in palette pal) and its
// makefile makname.
enum {
    kSheetDone = 0,      // both written
    kSheetNoPcx = 1,     // the sheet could not be saved, or is taller than a PCX holds
    kSheetNoMemory = 2,  // no memory for the sheet; nothing written
    kSheetNoMak = 3,     // the sheet saved, but not the makefile
    kSheetNoExt = 4,     // both written, but pcxname lacks ".PCX": the makefile is its head only
};
int writesheet(const char* pcxname, const char* makname, const uint8_t* pal);
