// The shapes of SHAPES = ON, as the frame pixels they cover.
#pragma once
#include <cstdint>
#include <functional>

using pixelfn = std::function<void(int x, int y)>;

// The pixels of a straight line from (x0, y0) to (x1, y1), ends included.
void lineplot(int x0, int y0, int x1, int y1, const pixelfn& put);
// Tool t (edtool, not Draw) between the corners (x0, y0) and (x1, y1) in
// any order: a line, the one-pixel outline of the rectangle, the filled
// rectangle, or the outline of the ellipse inscribed in it.
void shapeplot(int t, int x0, int y0, int x1, int y1, const pixelfn& put);

// A shape drawn in the view from frame pixel (px, py) on: shown
// live while a button is held, drawn in the colour on release. The undo
// copy is taken already.
void edshape(int px, int py, uint8_t colour);
