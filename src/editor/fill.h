// Flood fill of one frame.
#pragma once

// Recolours every pixel of colour rc that is four-way connected to (x, y)
// through pixels of colour rc with fc. bmp holds bw*bh bytes, row after row.
void fill(unsigned char* bmp, int x, int y, int bw, int bh, int fc, int rc);
