#include "figure.h"

#include <cmath>

namespace art {

namespace {

// Colours of the default palette.
enum : uint8_t {
    kSkin = 196,
    kSkinShade = 200,
    kMouth = 203,
    kHair = 166,
    kShirt = 131,
    kShirtShade = 134,
    kBelt = 57,
    kTrousers = 150,
    kTrousersFar = 153,
    kShoe = 163,
    kShoeFar = 161,
    kOutline = 247,  // black, but not index 0
};

struct canvas {
    std::vector<uint8_t> px = std::vector<uint8_t>(kFrameW * kFrameH, 0);

    void put(int x, int y, uint8_t c) {
        if (x >= 0 && x < kFrameW && y >= 0 && y < kFrameH) px[size_t(y * kFrameW + x)] = c;
    }
    uint8_t at(int x, int y) const {
        return x >= 0 && x < kFrameW && y >= 0 && y < kFrameH ? px[size_t(y * kFrameW + x)] : 0;
    }
    // Inclusive rectangle.
    void fill(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, c);
    }
    // A slanted limb w pixels wide whose left edge runs from (x0, y0) to (x1, y1).
    void limb(int x0, int y0, int x1, int y1, int w, uint8_t c) {
        for (int y = y0; y <= y1; ++y) {
            double t = y1 == y0 ? 0.0 : double(y - y0) / double(y1 - y0);
            int x = int(std::lround(x0 + t * (x1 - x0)));
            fill(x, y, x + w - 1, y, c);
        }
    }
    // Every empty pixel beside a drawn one becomes the outline.
    void outline() {
        canvas o = *this;
        for (int y = 0; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW; ++x)
                if (!at(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1))) o.put(x, y, kOutline);
        *this = o;
    }
};

// Legs and shoes seen from the front or the back: the lifted leg is 2
// pixels shorter.
void frontlegs(canvas& c, int step) {
    int liftl = step == 2 ? 2 : 0, liftr = step == 1 ? 2 : 0;
    c.fill(8, 22, 15, 22, kTrousers);
    c.fill(8, 23, 10, 28 - liftl, kTrousers);
    c.fill(13, 23, 15, 28 - liftr, kTrousers);
    c.fill(7, 29 - liftl, 10, 30 - liftl, kShoe);
    c.fill(13, 29 - liftr, 16, 30 - liftr, kShoe);
}

// Torso and arms from the front or the back: the arm opposite the lifted
// leg swings and looks a pixel shorter.
void fronttorso(canvas& c, int step, int shadex) {
    c.fill(8, 12, 15, 20, kShirt);
    c.fill(shadex, 12, shadex, 20, kShirtShade);
    c.fill(8, 21, 15, 21, kBelt);
    int swingl = step == 1 ? 1 : 0, swingr = step == 2 ? 1 : 0;
    c.fill(6, 13, 7, 19 - swingl, kShirt);
    c.fill(6, 20 - swingl, 7, 21 - swingl, kSkin);
    c.fill(16, 13, 17, 19 - swingr, kShirt);
    c.fill(16, 20 - swingr, 17, 21 - swingr, kSkin);
}

void down(canvas& c, int step) {
    c.fill(8, 2, 15, 4, kHair);
    c.fill(8, 5, 8, 8, kHair);
    c.fill(15, 5, 15, 8, kHair);
    c.fill(9, 5, 14, 9, kSkin);
    c.fill(10, 10, 13, 10, kSkin);
    c.put(10, 7, kOutline);
    c.put(13, 7, kOutline);
    c.fill(11, 9, 12, 9, kMouth);
    c.fill(11, 11, 12, 11, kSkinShade);
    fronttorso(c, step, 15);
    frontlegs(c, step);
}

void up(canvas& c, int step) {
    c.fill(8, 2, 15, 9, kHair);
    c.fill(10, 10, 13, 10, kHair);
    c.fill(11, 11, 12, 11, kSkinShade);
    fronttorso(c, step, 8);
    frontlegs(c, step);
}

// Facing right. In a stride the near leg goes forward (step 1) or back
// (step 2), the far leg the other way, and each arm opposite its leg.
void right(canvas& c, int step) {
    const int fwd = step == 1 ? 1 : step == 2 ? -1 : 0;  // the near leg's direction
    // The far side, behind the torso.
    if (fwd) {
        c.limb(12, 13, 12 + 3 * fwd, 19, 2, kShirtShade);
        c.fill(12 + 3 * fwd, 20, 13 + 3 * fwd, 21, kSkinShade);
        c.limb(11, 22, 11 - 3 * fwd, 28, 3, kTrousersFar);
        c.fill(11 - 3 * fwd, 29, 14 - 3 * fwd, 30, kShoeFar);
    }
    c.fill(9, 2, 15, 4, kHair);
    c.fill(9, 5, 11, 9, kHair);
    c.fill(12, 5, 15, 9, kSkin);
    c.fill(12, 10, 14, 10, kSkin);
    c.put(16, 7, kSkin);
    c.put(12, 7, kSkinShade);
    c.put(14, 7, kOutline);
    c.fill(12, 11, 13, 11, kSkinShade);
    c.fill(10, 12, 14, 20, kShirt);
    c.fill(10, 12, 10, 20, kShirtShade);
    c.fill(10, 21, 14, 21, kBelt);
    c.limb(11, 22, 11 + 3 * fwd, 28, 3, kTrousers);
    c.fill(11 + 3 * fwd, 29, 14 + 3 * fwd, 30, kShoe);
    c.limb(12, 13, 12 - 3 * fwd, 19, 2, kShirt);
    c.fill(12 - 3 * fwd, 20, 13 - 3 * fwd, 21, kSkin);
}

}  // namespace

std::vector<uint8_t> figure(Facing facing, int step) {
    canvas c;
    switch (facing) {
    case Facing::down: down(c, step); break;
    case Facing::up: up(c, step); break;
    case Facing::right:
    case Facing::left: right(c, step); break;
    }
    c.outline();
    if (facing == Facing::left)
        for (int y = 0; y < kFrameH; ++y)
            for (int x = 0; x < kFrameW / 2; ++x)
                std::swap(c.px[size_t(y * kFrameW + x)], c.px[size_t(y * kFrameW + kFrameW - 1 - x)]);
    return c.px;
}

}  // namespace art
