// The icon: the figure facing the viewer on a bevelled tile with the
// editor's grid, 32 x 32 cells scaled up.
#include "cfg/palette.h"
#include "figure.h"
#include "sample.h"

namespace art {

namespace {

constexpr int kCells = 32;
// None of these is 0, which iconrgba takes as transparent.
enum : uint8_t { kFace = 16, kGrid = 19, kLight = 24, kDark = 10, kBorder = 247 };

// Draws the tile first and lays the figure over it, so cells still 0 at the end are the cut
// corners.
std::vector<uint8_t> iconcells() {
    std::vector<uint8_t> c(kCells * kCells, 0);
    auto put = [&](int x, int y, uint8_t v) { c[size_t(y * kCells + x)] = v; };
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            // A square with its corners cut by two cells.
            int dx = x < 2 ? 2 - x : x > kCells - 3 ? x - (kCells - 3) : 0;
            int dy = y < 2 ? 2 - y : y > kCells - 3 ? y - (kCells - 3) : 0;
            // dx and dy count cells into the corner zone: (1, 0) gives 1 + 2 = 3 and stays empty,
            // (1, 1) gives 2 and becomes border.
            if (dx + dy > 2) continue;
            bool edge = dx + dy == 2 || x == 0 || y == 0 || x == kCells - 1 || y == kCells - 1;
            uint8_t v = kFace;
            if (edge)
                v = kBorder;
            else if (x == 1 || y == 1)
                v = kLight;
            else if (x == kCells - 2 || y == kCells - 2)
                v = kDark;
            else if (x % 4 == 0 || y % 4 == 0)
                v = kGrid;
            put(x, y, v);
        }
    std::vector<uint8_t> fig = figure(Facing::down, 0);
    // Centres the 24-cell figure with 4 cells either side; its 32 rows fill the height.
    const int ox = (kCells - kFrameW) / 2, oy = 0;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x)
            if (uint8_t v = fig[size_t(y * kFrameW + x)]) put(ox + x, oy + y, v);
    return c;
}

}  // namespace

std::vector<uint8_t> iconrgba(int size) {
    const std::vector<uint8_t> cells = iconcells();
    // Must divide exactly: size 16 would give 0 and a division by zero, 48 would give 1 and read
    // beyond column 31.
    const int scale = size / kCells;
    std::vector<uint8_t> out(size_t(size) * size_t(size) * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t v = cells[size_t((y / scale) * kCells + x / scale)];
            uint8_t* p = &out[(size_t(y) * size_t(size) + size_t(x)) * 4];
            if (!v) continue;
            for (int k = 0; k < 3; ++k) {
                int c6 = kavetpal[v * 3 + k] & 63;
                // Widens 6 bits to 8 so that full intensity is reached: 63 gives 252 + 3 = 255.
                p[k] = uint8_t(4 * c6 + c6 / 16);
            }
            p[3] = 255;
        }
    return out;
}

}  // namespace art
