// PNG row filters for rows of one byte a pixel: the choice of none or sub
// for writing, and every filter undone in place for reading.
#pragma once
#include <cstddef>
#include <cstdint>

// Row px of n pixels as a filtered row at out (its filter byte, then n
// bytes): sub where it leaves fewer bytes that are not zero, else none.
void ccfilterrow(const uint8_t* px, size_t n, uint8_t* out);

// Undoes the filter of the filtered row at row (its filter byte, then n
// bytes) in place, prev the row above unfiltered (null for the first
// row), and sets its filter byte to 0. False, row untouched, for a
// filter that is none of the five.
bool ccunfilterrow(uint8_t* row, const uint8_t* prev, size_t n);
// ccunfilterrow of count rows, each stride after the one before, the
// first with prev above it (null for the first row of the image); runs
// of Paeth rows are undone several at once. The rows undone: fewer than
// count where a filter is none of the five.
size_t ccunfilterrows(uint8_t* row, const uint8_t* prev, size_t n, size_t stride, size_t count);
