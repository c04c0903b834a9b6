// savepcx: the header, the encoded rows in blocks, the palette trailer,
// all through the safe save.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include "image/pcx.h"
#include "image/pcxcodec.h"
#include "save/safesave.h"

namespace {

// Encoded rows gather in one block and go out when it is nearly full.
constexpr size_t kBlock = size_t(1) << 18, kPage = 4096;

void put16(uint8_t* p, unsigned v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

int savepcx(const char* filename, const uint8_t* bm, int w, int h, const uint8_t* pal) {
    // Bytes per scan line is a 16-bit field holding the even width.
    if (w < 0 || h < 0 || w > 65534 || h > 65535) return 1;
    // The block holds the header, rows, and the trailer at the end; room
    // for one more row (and the trailer) behind its whole pages.
    const size_t rowmax = 2 * size_t(w) + 1 + pcxwriteslack;
    const size_t blocksize = std::max(rowmax, kBlock) + kPage + 2 + pcxpalettesize;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[blocksize]);
    if (!out) return 1;

    uint8_t* hdr = out.get();
    std::memset(hdr, 0, pcxheadersize);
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

    const pcxcodec& codec = pcxcurrentcodec();
    safefile s;
    if (!safeopen(s, filename)) return 1;
    // Only whole pages go out until the end, straight from the block with
    // no buffer between, so every write is one call that lands on page
    // boundaries; the rest moves to the block's front.
    std::setvbuf(s.f, nullptr, _IONBF, 0);
    size_t used = pcxheadersize;
    auto pages = [&] {
        const size_t n = used & ~(kPage - 1);
        safewrite(s, out.get(), n);
        std::memmove(out.get(), out.get() + n, used - n);
        used -= n;
    };
    for (int y = 0; y < h && s.ok; ++y) {
        if (blocksize - used < rowmax + kPage + 2 + pcxpalettesize) pages();
        used += codec.encoderow(bm + size_t(y) * w, w, out.get() + used);
    }
    uint8_t* tail = out.get() + used;
    tail[0] = 0;
    tail[1] = 12;
    for (int i = 0; i < pcxpalettesize; ++i) tail[2 + i] = pal ? uint8_t(pal[i] << 2) : 0;
    used += 2 + pcxpalettesize;
    safewrite(s, out.get(), used);
    return safeclose(s);
}
