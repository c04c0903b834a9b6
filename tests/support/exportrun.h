// Runs of the real k2chr for the export and the screen shot: the files
// left in the run's directory, the PCX images, the message boxes.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/screenfix.h"
#include "support/edrun.h"
#include "image/pcx.h"

namespace exprun {

// The export dialog on the 320 x 200 screen: (tx, ty) = (70, 76).
inline std::string dlgpt(int x, int y) { return std::to_string(70 + x) + " " + std::to_string(76 + y); }
inline std::string clickdlg(int x, int y) { return "click " + dlgpt(x, y) + "\n"; }
const std::string kPcxField = clickdlg(100, 17);
const std::string kMakField = clickdlg(100, 29);
const std::string kOkay = clickdlg(70, 41);
const std::string kCancel = clickdlg(106, 41);
// Empties a field holding a default name.
const std::string kErase = [] {
    std::string s;
    for (int i = 0; i < 11; ++i) s += "key backspace\n";
    return s;
}();

// The names in the run's directory, sorted.
inline std::vector<std::string> names(const k2test::TempDir& d) { return k2test::list_dir(d.path()); }

struct pcximage {
    int r = -1;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t pal[768] = {};
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Reads a PCX with loadpcx into a bitmap 16 pixels wider and higher than
// expected, pre-filled with 77, and checks that exactly w x h of it was
// covered: a file of any other size shows in the margin or inside.
inline pcximage readpcx(const std::string& path, int w, int h) {
    pcximage p;
    const int bw = w + 16, bh = h + 16;
    std::vector<uint8_t> big(size_t(bw) * size_t(bh), 77);
    p.r = loadpcx(path.c_str(), big.data(), bw, bh, p.pal);
    EXPECT_EQ(p.r, 0) << path;
    p.w = w;
    p.h = h;
    p.px.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) std::copy_n(big.begin() + ptrdiff_t(y) * bw, w, p.px.begin() + ptrdiff_t(y) * w);
    int margin = 0;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            if ((x >= w || y >= h) && big[size_t(y) * size_t(bw) + size_t(x)] != 77) ++margin;
    EXPECT_EQ(margin, 0) << path << " is larger than " << w << "x" << h;
    return p;
}

// The DAC palette of a screenshot (8-bit, 4v + v/16) as 6-bit values.
inline std::vector<uint8_t> dac(const k2test::IndexedPng& png) {
    std::vector<uint8_t> v(768, 0);
    for (size_t i = 0; i < png.palette.size() && i < 768; ++i) v[i] = uint8_t(png.palette[i] >> 2);
    return v;
}

// A part of a 320 x 200 screenshot as it must look: drawn here by draw on
// a machine of our own with the same routines, then compared.
template <class Draw>
void expectdrawn(const k2test::IndexedPng& png, int x1, int y1, int x2, int y2, Draw draw, const std::string& what) {
    ASSERT_EQ(png.width, 320);
    screenfix::startmode(1);
    draw();
    const screenfix::Shot want = screenfix::drawn();
    screenfix::stopmode();
    int bad = 0, firstx = -1, firsty = -1;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (png.at(x, y) != want.at(x, y)) {
                if (!bad++) firstx = x, firsty = y;
            }
    EXPECT_EQ(bad, 0) << what << " differs first at (" << firstx << "," << firsty << ")";
}

// The message box of the export.
inline void expectmessage(const k2test::IndexedPng& png, const std::string& text) {
    expectdrawn(
        png, 10, 10, 309, 20, [&] { guidrawb(10, 10, 309, 20, text.c_str()); }, "message \"" + text + "\"");
}

}  // namespace exprun
