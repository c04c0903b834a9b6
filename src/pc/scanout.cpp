// The picture as the CRT scans it: geometry from the CRTC and the
// sequencer, colours from the DAC. The only reader of video memory for
// display.
#include <algorithm>
#include <cstring>
#include "pc/pcstate.h"

namespace pc {
namespace detail {
namespace {

constexpr int kMaxSide = 2048;

struct Geometry {
    int width = 0, height = 0;
    bool vesa = false;
    uint32_t start = 0;  // address counter at the top left pixel
    uint32_t pitch = 0;  // counter steps from one row to the next
    int shift = 0;       // counter to plane address: byte 0, word 1, doubleword 2
};

// Returns false in text mode (or a state that shows no 256-colour picture).
bool geometry(Geometry& g) {
    if (vga.vesa) {
        g.width = 640;
        g.height = 480;
        g.vesa = true;
        return true;
    }
    const uint8_t* c = vga.crtc;
    if (!(vga.gc[6] & 0x01) || !(vga.gc[5] & 0x40)) return false;  // text or 16-colour
    int lines = (c[0x12] | (c[0x07] & 0x02) << 7 | (c[0x07] & 0x40) << 3) + 1;
    int per_row = ((c[0x09] & 0x1F) + 1) * ((c[0x09] & 0x80) ? 2 : 1);
    g.width = std::min((c[0x01] + 1) * 4, kMaxSide);  // two dot clocks a pixel
    g.height = std::min(lines / per_row, kMaxSide);
    g.start = uint32_t(c[0x0C]) << 8 | c[0x0D];
    g.pitch = uint32_t(c[0x13]) * 2;
    // Underline Location bit 6 picks doubleword addressing; otherwise Mode
    // Control bit 6 picks byte (set) or word (clear) addressing.
    g.shift = (c[0x14] & 0x40) ? 2 : (c[0x17] & 0x40) ? 0 : 1;
    return g.width > 0 && g.height > 0;
}

// Writes map(pixel) for every pixel in scan order, row after row.
template <class Out, class Map>
void scan(const Geometry& g, Out* out, Map map) {
    if (g.vesa) {
        const uint8_t* src = vram.bytes;
        size_t i = 0, n = size_t(g.width) * g.height;
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, src + i, 8);
            for (int k = 0; k < 8; ++k) out[i + k] = map(uint8_t(v >> (8 * k)));
        }
        for (; i < n; ++i) out[i] = map(src[i]);
        return;
    }
    // Each character clock the counter addresses one plane address, whose
    // four plane bytes are the next four pixels, plane 0 leftmost.
    for (int y = 0; y < g.height; ++y) {
        uint32_t a = g.start + uint32_t(y) * g.pitch;
        Out* row = out + size_t(y) * g.width;
        int x = 0;
        for (; x + 4 <= g.width; x += 4) {
            const uint8_t* q = vram.bytes + 4 * (((a + uint32_t(x >> 2)) << g.shift) & 0xFFFF);
            row[x] = map(q[0]), row[x + 1] = map(q[1]), row[x + 2] = map(q[2]), row[x + 3] = map(q[3]);
        }
        for (; x < g.width; ++x) row[x] = map(vram.bytes[4 * (((a + uint32_t(x >> 2)) << g.shift) & 0xFFFF) + (x & 3)]);
    }
}

}  // namespace
}  // namespace detail

using namespace detail;

void scanout(Picture& out) {
    std::memcpy(out.dac, dac.pal, sizeof out.dac);
    Geometry g;
    if (!geometry(g)) {
        out.width = out.height = 0;
        out.index.clear();
        return;
    }
    out.width = g.width;
    out.height = g.height;
    out.index.resize(size_t(g.width) * g.height);
    uint8_t mask = dac.mask;
    scan(g, out.index.data(), [mask](uint8_t v) { return uint8_t(v & mask); });
}

bool scanout_rgb(std::vector<uint32_t>& out, int& width, int& height) {
    Geometry g;
    if (!geometry(g)) {
        width = height = 0;
        out.clear();
        return false;
    }
    width = g.width;
    height = g.height;
    out.resize(size_t(g.width) * g.height);
    const uint32_t* colours = dac.colours;
    scan(g, out.data(), [colours](uint8_t v) { return colours[v]; });
    return true;
}

uint64_t picture_serial() { return vram.serial; }

}  // namespace pc
