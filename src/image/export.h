// The sprite sheet and makefile export.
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

void gpexportpcx();
