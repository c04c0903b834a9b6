// Where the picture sits in the window, and which picture pixel a window
// point shows. One pure mapping serves drawing, the mouse and the tests.
#pragma once

namespace sdlhost {

// The picture's place in the output, in output pixels.
struct View {
    int dx = 0, dy = 0, dw = 0, dh = 0;
};

// How 320x200 is shown: at 4:3 like a CRT, or with square pixels.
enum class Aspect : unsigned char { crt, square };

// The shape the picture is shown at for one scale step: 320x200 at 4:3 like
// a CRT (320x240) unless square, every other mode with square pixels.
void base_size(int pic_w, int pic_h, int& base_w, int& base_h, Aspect aspect = Aspect::crt);

// Largest integer scale of the base size that fits the output, centred
// with black bars around it; smaller than one base size it fits the aspect.
View fit_view(int out_w, int out_h, int pic_w, int pic_h, Aspect aspect = Aspect::crt);

// Picture index (0..n-1) shown at output pixel p of a span [d0, d0+dlen):
// the pixel centre samples the picture, outside the span clamps to an edge.
int sample(int p, int d0, int dlen, int n);

// Output pixel under a window point (high-DPI: points and pixels differ).
int point_to_pixel(int point, int win_len, int out_len);

// A window point in the mouse driver's units: x in 0..2*pic_w-1 (two units
// a column), y in 0..pic_h-1.
struct DriverPos {
    int cx = 0, dy = 0;
};
DriverPos map_point(int wx, int wy, int win_w, int win_h, int out_w, int out_h, int pic_w, int pic_h,
                    Aspect aspect = Aspect::crt);

}  // namespace sdlhost
