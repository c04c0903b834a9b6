/*
 * Fits the picture into the output and finds which picture pixel each output pixel shows. Drawing
 * and mouse both go through fit_view and sample, so a click lands on what is seen there. The
 * functions keep no state.
 */
#include "host/sdl/viewmap.h"

#include <algorithm>

namespace sdlhost {

void base_size(int pic_w, int pic_h, int& base_w, int& base_h, Aspect aspect) {
    base_w = pic_w;
    base_h = (aspect == Aspect::crt && pic_w == 320 && pic_h == 200) ? 240 : pic_h;
}

View fit_view(int out_w, int out_h, int pic_w, int pic_h, Aspect aspect) {
    View v;
    int bw, bh;
    base_size(pic_w, pic_h, bw, bh, aspect);
    if (out_w <= 0 || out_h <= 0 || bw <= 0 || bh <= 0) return v;
    // Whole multiples only: 1000x700 with a 320x240 base gives 2, so 640x480 at 180,110. Zero
    // means the base doesn't fit, and the tighter side then sets a fractional scale.
    int s = std::min(out_w / bw, out_h / bh);
    if (s >= 1) {
        v.dw = bw * s;
        v.dh = bh * s;
    } else if (long(out_w) * bh <= long(out_h) * bw) {
        v.dw = out_w;
        v.dh = std::max(1, int(long(out_w) * bh / bw));
    } else {
        v.dh = out_h;
        v.dw = std::max(1, int(long(out_h) * bw / bh));
    }
    v.dx = (out_w - v.dw) / 2;
    v.dy = (out_h - v.dh) / 2;
    return v;
}

int sample(int p, int d0, int dlen, int n) {
    if (dlen <= 0 || n <= 0 || p < d0) return 0;
    if (p >= d0 + dlen) return n - 1;
    // Samples at the pixel's centre: with 200 rows over 240, output rows 2 and 3 both give row 2.
    long long i = (static_cast<long long>(p - d0) * 2 + 1) * n / (2LL * dlen);
    return static_cast<int>(std::min<long long>(i, n - 1));
}

int point_to_pixel(int point, int win_len, int out_len) {
    if (win_len <= 0 || win_len == out_len) return point;
    // Division truncates toward zero, which could turn -1 into pixel 0.
    if (point < 0) return -1;
    return static_cast<int>((static_cast<long long>(point) * 2 + 1) * out_len / (2LL * win_len));
}

DriverPos map_point(int wx, int wy, int win_w, int win_h, int out_w, int out_h, int pic_w, int pic_h, Aspect aspect) {
    View v = fit_view(out_w, out_h, pic_w, pic_h, aspect);
    int px = point_to_pixel(wx, win_w, out_w);
    int py = point_to_pixel(wy, win_h, out_h);
    DriverPos d;
    // Two driver units a column: sample at twice the width, so that the
    // driver's halving gives back exactly the column drawn there.
    d.cx = sample(px, v.dx, v.dw, 2 * pic_w);
    d.dy = sample(py, v.dy, v.dh, pic_h);
    return d;
}

}  // namespace sdlhost
