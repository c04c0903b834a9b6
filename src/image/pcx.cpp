// loadpcx, and the choice of codec.
#include "image/pcx.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include "cfg/palette.h"
#include "image/pcxcodec.h"

namespace {

constexpr size_t inchunk = 65536;
// Room before the block for the bytes of the block before that are not
// yet taken: fewer than pcxreadahead.
constexpr size_t inroom = 128;

unsigned get16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Buffered bytes of the image data. The bytes not yet taken move in front
// of the next block read, so the codec always sees the bytes a code needs
// together.
struct pcxin {
    std::FILE* f;
    uint8_t* block;  // inchunk bytes with inroom before them
    const uint8_t* buf = nullptr;
    size_t pos = 0, len = 0;
    bool end = false;

    // Reads the next block behind the bytes not yet taken; false at the end
    // of the file.
    bool refill() {
        if (end) return false;
        const size_t rest = len - pos;
        if (rest) std::memmove(block - rest, buf + pos, rest);
        buf = block - rest;
        pos = 0;
        size_t n = std::fread(block, 1, inchunk, f);
        if (n < inchunk) end = true;
        len = rest + n;
        return n > 0;
    }

    int get() {
        if (pos == len && !refill()) return -1;
        return buf[pos++];
    }
};

// Decodes one scan line of bpl bytes into line. A run is cut at the end of
// the line. Returns the number of bytes the file supplied (below bpl only
// when the file ended).
size_t decodeline(const pcxcodec& codec, pcxin& in, uint8_t* line, size_t bpl) {
    size_t n = 0;
    while (n < bpl) {
        if (in.len - in.pos < pcxreadahead) in.refill();
        if (in.len - in.pos >= pcxreadahead) {
            const uint8_t* p = in.buf + in.pos;
            n = codec.decode(&p, in.buf + in.len - pcxreadahead, line, n, bpl);
            in.pos = size_t(p - in.buf);
            continue;
        }
        // The last bytes of the file, one code at a time.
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

int loadopen(std::FILE* f, uint8_t* bm, int w, int h, uint8_t* pal) {
    uint8_t hdr[pcxheadersize] = {};
    size_t got = std::fread(hdr, 1, pcxheadersize, f);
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
    if (cw == 0) ch = 0;

    size_t linesize = std::max(bpl, cw);
    std::unique_ptr<uint8_t[]> mem(new (std::nothrow) uint8_t[inroom + inchunk + linesize + pcxwriteslack]);
    if (!mem) return 4;
    uint8_t* line = mem.get() + inroom + inchunk;

    pcxin in{f, mem.get() + inroom};
    if (got < size_t(pcxheadersize)) in.end = true;
    const pcxcodec& codec = pcxcurrentcodec();
    // A row of an image that covers bm's whole width decodes straight into
    // bm while what the decoder may write lands in rows still to come.
    const size_t wz = size_t(std::max(w, 0)), room = linesize + pcxwriteslack;
    for (size_t y = 0; y < ch; ++y) {
        uint8_t* row = bm + y * wz;
        if (cw == wz && y * wz + room <= ch * wz) {
            size_t n = decodeline(codec, in, row, bpl);
            if (n < cw) std::memset(row + n, 0, cw - n);
            continue;
        }
        size_t n = decodeline(codec, in, line, bpl);
        if (n < linesize) std::memset(line + n, 0, linesize - n);
        std::memcpy(row, line, cw);
    }
    mem.reset();
    if (!pal) return 0;
    return pcxpalette(f, pal);
}

}  // namespace

const pcxcodec* const pcxcodecs[] = {&pcxavx512codec, &pcxavx2codec, &pcxplaincodec, nullptr};

const pcxcodec& pcxpickcodec(const char* name) {
    const pcxcodec* best = nullptr;
    for (const pcxcodec* const* c = pcxcodecs; *c; ++c) {
        if (!(*c)->usable()) continue;
        if (!best) best = *c;
        if (name && std::strcmp(name, (*c)->name) == 0) return **c;
    }
    return *best;
}

namespace {

const pcxcodec*& currentcodec() {
    static const pcxcodec* c = &pcxpickcodec(std::getenv("K2_PCX_CODEC"));
    return c;
}

}  // namespace

const pcxcodec& pcxcurrentcodec() { return *currentcodec(); }

void pcxusecodec(const pcxcodec& c) { currentcodec() = &c; }

int loadpcx(const char* filename, uint8_t* bm, int w, int h, uint8_t* pal) {
    std::FILE* f = std::fopen(filename, "rb");
    if (!f) return 1;
    // Reads go straight into the decoder's block, one call each.
    std::setvbuf(f, nullptr, _IONBF, 0);
    int r = loadopen(f, bm, w, h, pal);
    std::fclose(f);
    return r;
}
