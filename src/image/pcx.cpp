#include "image/pcx.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include "chr/safesave.h"

namespace {

constexpr int hdrsize = 128;
constexpr int palsize = 768;
constexpr size_t inchunk = 65536;

unsigned get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
void put16(uint8_t* p, unsigned v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Buffered bytes of the image data; -1 at the end of the file.
struct pcxin {
    std::FILE* f;
    uint8_t* buf;
    size_t pos = 0, len = 0;
    bool end = false;

    int get() {
        if (pos == len) {
            if (end) return -1;
            len = std::fread(buf, 1, inchunk, f);
            pos = 0;
            if (len == 0) {
                end = true;
                return -1;
            }
        }
        return buf[pos++];
    }
};

// Decodes one scan line of bpl bytes into line. A run is cut at the end of
// the line. Returns the number of bytes the file supplied (below bpl only
// when the file ended).
size_t decodeline(pcxin& in, uint8_t* line, size_t bpl) {
    size_t n = 0;
    while (n < bpl) {
        int c = in.get();
        if (c < 0) break;
        if ((c & 0xC0) == 0xC0) {
            int v = in.get();
            if (v < 0) break;
            size_t k = std::min(size_t(c & 0x3F), bpl - n);
            std::memset(line + n, v, k);
            n += k;
        } else {
            line[n++] = uint8_t(c);
        }
    }
    return n;
}

int readpalette(std::FILE* f, uint8_t* pal) {
    uint8_t t[1 + palsize];
    if (std::fseek(f, -long(sizeof t), SEEK_END) != 0) return 5;
    if (std::fread(t, 1, sizeof t, f) != sizeof t || t[0] != 12) return 5;
    for (int i = 0; i < palsize; ++i) pal[i] = t[1 + i] >> 2;
    return 0;
}

int loadopen(std::FILE* f, uint8_t* bm, int w, int h, uint8_t* pal) {
    uint8_t hdr[hdrsize] = {};
    size_t got = std::fread(hdr, 1, hdrsize, f);
    if (hdr[3] != 8) return 2;
    if (hdr[2] != 1) return 3;

    // Sizes in 16-bit arithmetic, as the format has them: a damaged header
    // gives at most 65535 x 65535, and only the part that lands in bm is
    // ever kept, one scan line at a time.
    size_t iw = uint16_t(get16(hdr + 8) - get16(hdr + 4) + 1);
    size_t ih = uint16_t(get16(hdr + 10) - get16(hdr + 6) + 1);
    size_t bpl = get16(hdr + 66);
    size_t cw = std::min(iw, size_t(std::max(w, 0)));
    size_t ch = std::min(ih, size_t(std::max(h, 0)));

    size_t linesize = std::max(bpl, cw);
    std::unique_ptr<uint8_t[]> mem(new (std::nothrow) uint8_t[inchunk + linesize + 1]);
    if (!mem) return 4;
    uint8_t* line = mem.get() + inchunk;

    pcxin in{f, mem.get()};
    if (got < size_t(hdrsize)) in.end = true;
    if (cw == 0) ch = 0;
    for (size_t y = 0; y < ch; ++y) {
        size_t n = decodeline(in, line, bpl);
        if (n < linesize) std::memset(line + n, 0, linesize - n);
        std::memcpy(bm + y * size_t(w), line, cw);
    }
    mem.reset();
    if (!pal) return 0;
    return readpalette(f, pal);
}

// Encodes one row: runs of up to 63 equal pixels, lone pixels below 64 as
// themselves, the padding pixel of an odd width as a literal 0.
size_t encoderow(const uint8_t* p, int w, uint8_t* out) {
    size_t o = 0;
    int x = 0;
    while (x < w) {
        uint8_t v = p[x];
        int n = 1;
        while (n < 63 && x + n < w && p[x + n] == v) ++n;
        if (n > 1 || v >= 64) out[o++] = uint8_t(192 + n);
        out[o++] = v;
        x += n;
    }
    if (w & 1) out[o++] = 0;
    return o;
}

}  // namespace

int loadpcx(const char* filename, uint8_t* bm, int w, int h, uint8_t* pal) {
    std::FILE* f = std::fopen(filename, "rb");
    if (!f) return 1;
    int r = loadopen(f, bm, w, h, pal);
    std::fclose(f);
    return r;
}

int savepcx(const char* filename, const uint8_t* bm, int w, int h, const uint8_t* pal) {
    // Bytes per scan line is a 16-bit field holding the even width.
    if (w < 0 || h < 0 || w > 65534 || h > 65535) return 1;
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[2 * size_t(w) + 1]);
    if (!row) return 1;

    uint8_t hdr[hdrsize] = {};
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

    safefile s;
    if (!safeopen(s, filename)) return 1;
    safewrite(s, hdr, hdrsize);
    for (int y = 0; y < h && s.ok; ++y) {
        size_t n = encoderow(bm + size_t(y) * w, w, row.get());
        safewrite(s, row.get(), n);
    }
    uint8_t tail[2 + palsize] = {0, 12};
    if (pal)
        for (int i = 0; i < palsize; ++i) tail[2 + i] = uint8_t(pal[i] << 2);
    safewrite(s, tail, sizeof tail);
    return safeclose(s);
}
