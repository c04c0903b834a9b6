// Shared by the display and screen tests: start a video mode on a fresh
// machine, read back what is on the screen, and the glyph bitmaps of the
// characters the tests write.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/font.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "pc/host.h"
#include "pc/pc.h"

namespace screenfix {

inline void startmode(int mode) {
    if (vmd) SDVideo();
    pc::reset();
    InitVideo(mode);
    fontfuncs();
    msedrawfuncs(mode);
}

inline void stopmode() {
    if (vmd) SDVideo();
}

// The visible picture as the CRT scans it.
struct Shot {
    pc::Picture p;
    int at(int x, int y) const { return p.index[size_t(y) * size_t(p.width) + size_t(x)]; }
};

inline Shot visible() {
    Shot s;
    pc::scanout(s.p);
    return s;
}

// What has been drawn: presented first, so in mode 3 the back buffer.
inline Shot drawn() {
    vesabuffer();
    return visible();
}

// Fills the screen with a pattern no two neighbours share.
inline void pattern() {
    for (int y = 0; y < int(sh); ++y)
        for (int x = 0; x < int(sw); ++x) plot(x, y, (x * 7 + y * 13 + 1) & 255);
    vesabuffer();
}

// Glyph rows of the characters the tests write, by hand from the font's
// design (bit 0 is the leftmost column).
inline std::vector<uint8_t> glyph(unsigned char ch) {
    struct G {
        unsigned char ch;
        uint8_t r[6];
    };
    static const G table[] = {
        {'0', {0x0c, 0x12, 0x12, 0x12, 0x12, 0x0c}},  {'1', {0x04, 0x06, 0x04, 0x04, 0x04, 0x0e}},
        {'2', {0x0c, 0x12, 0x10, 0x08, 0x04, 0x1e}},  {'3', {0x0c, 0x12, 0x08, 0x10, 0x12, 0x0c}},
        {'4', {0x08, 0x0c, 0x0a, 0x09, 0x1f, 0x08}},  {'5', {0x1e, 0x02, 0x0e, 0x10, 0x12, 0x0c}},
        {'6', {0x0c, 0x02, 0x0e, 0x12, 0x12, 0x0c}},  {'7', {0x1e, 0x10, 0x10, 0x08, 0x04, 0x04}},
        {'8', {0x0c, 0x12, 0x0c, 0x12, 0x12, 0x0c}},  {'9', {0x0c, 0x12, 0x12, 0x1c, 0x10, 0x0c}},
        {'/', {0x00, 0x10, 0x08, 0x04, 0x02, 0x01}},  {',', {0x00, 0x00, 0x00, 0x00, 0x02, 0x01}},
        {'.', {0x00, 0x00, 0x00, 0x00, 0x02, 0x00}},  {' ', {0, 0, 0, 0, 0, 0}},
        {'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11}},  {'C', {0x0e, 0x11, 0x01, 0x01, 0x11, 0x0e}},
        {'D', {0x0f, 0x11, 0x11, 0x11, 0x11, 0x0f}},  {'E', {0x1f, 0x01, 0x07, 0x01, 0x01, 0x1f}},
        {'F', {0x1f, 0x01, 0x07, 0x01, 0x01, 0x01}},  {'H', {0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
        {'L', {0x01, 0x01, 0x01, 0x01, 0x01, 0x1f}},  {'M', {0x11, 0x1b, 0x15, 0x11, 0x11, 0x11}},
        {'P', {0x0f, 0x11, 0x11, 0x0f, 0x01, 0x01}},  {'R', {0x0f, 0x11, 0x11, 0x0f, 0x11, 0x11}},
        {'S', {0x1e, 0x01, 0x0e, 0x10, 0x10, 0x0f}},  {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}},  {'X', {0x11, 0x0a, 0x04, 0x04, 0x0a, 0x11}},
        {'a', {0x00, 0x0e, 0x10, 0x1e, 0x11, 0x1e}},  {'c', {0x00, 0x0e, 0x11, 0x01, 0x11, 0x0e}},
        {'e', {0x00, 0x0e, 0x11, 0x1f, 0x01, 0x0e}},  {'h', {0x01, 0x0f, 0x11, 0x11, 0x11, 0x11}},
        {'i', {0x04, 0x00, 0x04, 0x04, 0x04, 0x04}},  {'k', {0x01, 0x0d, 0x03, 0x05, 0x09, 0x09}},
        {'l', {0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},  {'o', {0x00, 0x0e, 0x11, 0x11, 0x11, 0x0e}},
        {'p', {0x00, 0x0e, 0x11, 0x11, 0x0f, 0x01}},  {'r', {0x00, 0x0d, 0x13, 0x01, 0x01, 0x01}},
        {'s', {0x00, 0x1e, 0x01, 0x0e, 0x10, 0x0f}},  {'t', {0x04, 0x0e, 0x04, 0x04, 0x04, 0x04}},
        {'v', {0x00, 0x11, 0x11, 0x11, 0x0a, 0x04}},  {'w', {0x00, 0x11, 0x11, 0x15, 0x1b, 0x11}},
        {'<', {0x00, 0x08, 0x04, 0x02, 0x04, 0x08}},  {'>', {0x00, 0x02, 0x04, 0x08, 0x04, 0x02}},
        {0xDC, {0x00, 0x04, 0x02, 0x1f, 0x02, 0x04}}, {0xDD, {0x00, 0x04, 0x08, 0x1f, 0x08, 0x04}},
        {0xDE, {0x00, 0x04, 0x0e, 0x15, 0x04, 0x04}}, {0xDF, {0x00, 0x04, 0x04, 0x15, 0x0e, 0x04}},
    };
    for (const G& g : table)
        if (g.ch == ch) return std::vector<uint8_t>(g.r, g.r + 6);
    ADD_FAILURE() << "no test glyph for code " << int(ch);
    return std::vector<uint8_t>(6, 0);
}

// True when string s drawn at (x, y) sets pixel (px, py).
inline bool inked(const std::string& s, int x, int y, int px, int py) {
    const int dx = px - x, r = py - y;
    if (dx < 0 || r < 0 || r > 5 || dx >= int(s.size()) * 6 || dx % 6 == 5) return false;
    const std::vector<uint8_t> g = glyph(static_cast<unsigned char>(s[size_t(dx / 6)]));
    return (g[size_t(r)] >> (dx % 6)) & 1;
}

// Checks a label area exactly: text s at (x, y) in colour text, its
// shadow (when shadow >= 0) at (x+1, y+1), and bg everywhere else in the
// 6n x 7 cell area.
inline void expectlabel(const Shot& sc, int x, int y, const std::string& s, int text, int shadow, int bg,
                        const char* what) {
    for (int py = y; py < y + 7; ++py)
        for (int px = x; px < x + int(s.size()) * 6 + 1; ++px) {
            int want = bg;
            if (inked(s, x, y, px, py))
                want = text;
            else if (shadow >= 0 && inked(s, x + 1, y + 1, px, py))
                want = shadow;
            if (sc.at(px, py) != want) {
                ADD_FAILURE() << what << ": label \"" << s << "\" pixel (" << px << "," << py << ") is "
                              << sc.at(px, py) << ", want " << want;
                return;
            }
        }
}

// The edge colours of a bevelled box, corners after edges.
struct Edges {
    int face, top, bottom, left, right, tl, br, bl, tr;
};

inline void expectbox(const Shot& s, int x1, int y1, int x2, int y2, const Edges& e, const char* what) {
    EXPECT_EQ(s.at(x1, y1), e.tl) << what << " top left";
    EXPECT_EQ(s.at(x2, y2), e.br) << what << " bottom right";
    EXPECT_EQ(s.at(x1, y2), e.bl) << what << " bottom left";
    EXPECT_EQ(s.at(x2, y1), e.tr) << what << " top right";
    for (int x = x1 + 1; x < x2; ++x) {
        EXPECT_EQ(s.at(x, y1), e.top) << what << " top edge " << x;
        EXPECT_EQ(s.at(x, y2), e.bottom) << what << " bottom edge " << x;
    }
    for (int y = y1 + 1; y < y2; ++y) {
        EXPECT_EQ(s.at(x1, y), e.left) << what << " left edge " << y;
        EXPECT_EQ(s.at(x2, y), e.right) << what << " right edge " << y;
    }
}

// The two styles with the colours of a gcols table.
inline Edges raisededges(const uint8_t* g) { return {g[3], g[6], g[5], g[6], g[5], g[7], g[8], g[3], g[3]}; }
inline Edges sunkenedges(const uint8_t* g) { return {g[4], g[5], g[6], g[5], g[6], g[8], g[7], g[3], g[3]}; }

}  // namespace screenfix
