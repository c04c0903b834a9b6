// savepcx: the header, the encoded rows in blocks, the palette trailer,
// all through the safe save.
#include <algorithm>
#include <memory>
#include <new>
#include "image/pcx.h"
#include "image/pcxcodec.h"
#include "save/safesave.h"

namespace {

// Encoded rows gather in one block and go out when it is nearly full.
constexpr size_t kBlock = size_t(1) << 18;

void put16(uint8_t* p, unsigned v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

int savepcx(const char* filename, const uint8_t* bm, int w, int h, const uint8_t* pal) {
    // Bytes per scan line is a 16-bit field holding the even width.
    if (w < 0 || h < 0 || w > 65534 || h > 65535) return 1;
    const size_t rowmax = 2 * size_t(w) + 1 + pcxwriteslack, blocksize = std::max(rowmax, kBlock);
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[blocksize]);
    if (!out) return 1;

    uint8_t hdr[pcxheadersize] = {};
    hdr[0] = 10;
    hdr[1] = 5;
    hdr[2] = 1;
    hdr[3] = 8;
    put16(hdr + 8, unsigned(w - 1));
    put16(hdr + 10, unsigned(h - 1));
    put16(hdr + 12, 320);
    put16(hdr + 14, 200);
    hdr[65] = 1;
    put16(hdr + 66, unsigned(w + 1) & ~1u);
    put16(hdr + 68, 1);

    const pcxcodec& codec = pcxbestcodec();
    safefile s;
    if (!safeopen(s, filename)) return 1;
    safewrite(s, hdr, pcxheadersize);
    size_t used = 0;
    for (int y = 0; y < h && s.ok; ++y) {
        if (blocksize - used < rowmax) {
            safewrite(s, out.get(), used);
            used = 0;
        }
        used += codec.encoderow(bm + size_t(y) * w, w, out.get() + used);
    }
    safewrite(s, out.get(), used);
    uint8_t tail[2 + pcxpalettesize] = {0, 12};
    if (pal)
        for (int i = 0; i < pcxpalettesize; ++i) tail[2 + i] = uint8_t(pal[i] << 2);
    safewrite(s, tail, sizeof tail);
    return safeclose(s);
}
