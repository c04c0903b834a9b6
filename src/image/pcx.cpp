#include "image/pcx.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include "cfg/palette.h"
#include "save/safesave.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Scan lines are decoded into a buffer with linepad bytes to spare behind
// the line, so that a code may fill more than it counts.
constexpr size_t linepad = 64;

#ifdef __SSE2__
// Bit j set when p[j] is a run code, for j from 0 to 63.
uint64_t runcodes(const uint8_t* p) {
    const __m128i top = _mm_set1_epi8(char(0xC0));
    uint64_t m = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), top);
        m |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, top)))) << (16 * i);
    }
    return m;
}
#else
uint64_t runcodes(const uint8_t* p) {
    uint64_t m = 0;
    for (int j = 0; j < 64; ++j) m |= uint64_t((p[j] & 0xC0) == 0xC0) << j;
    return m;
}
#endif

// Pixels a code gives (a run code's count, or 1), and 16 bytes of each
// value: a code is a table load and four 16-byte stores, whatever its count.
struct codetables {
    uint8_t count[256];
    alignas(16) uint8_t fill[256][16];
};
constexpr codetables tables = [] {
    codetables t{};
    for (int c = 0; c < 256; ++c) {
        t.count[c] = uint8_t(c >= 0xC0 ? c & 0x3F : 1);
        for (int i = 0; i < 16; ++i) t.fill[c][i] = uint8_t(c);
    }
    return t;
}();

// Of 64 bytes that begin with a code, whose run codes are the bits of rc:
// the bytes that are the values of run codes. A value can itself look like
// a run code, so in a stretch of such bytes every second one is a value;
// the stretches are found with one addition, as an escape character and
// the character it escapes are found in text.
inline uint64_t runvalues(uint64_t rc) {
    const uint64_t even = 0x5555555555555555ULL;
    uint64_t follows = rc << 1;
    uint64_t oddstarts = rc & ~even & ~follows;
    uint64_t evenstarts = oddstarts + rc;
    return (even ^ (evenstarts << 1)) & follows;
}

// The code at i of p: fills at out and returns its count, cut to lim when
// asked; next is where the code after it begins.
template <bool cut>
inline size_t putcode(const uint8_t* p, size_t i, uint8_t* out, size_t lim, size_t& next) {
    uint8_t c = p[i];
    size_t run = c >= 0xC0;
    uint8_t v = p[i + run];
    size_t k = tables.count[c];
    if (cut) k = std::min(k, lim);
    for (size_t f = 0; f < 64; f += 16) std::memcpy(out + f, tables.fill[v], 16);
    next = i + 1 + run;
    return k;
}

// Decodes one scan line of bpl bytes into line. A run is cut at the end of
// the line. Returns the number of bytes the file supplied (below bpl only
// when the file ended).
size_t decodeline(pcxin& in, uint8_t* line, size_t bpl) {
    size_t n = 0;
    // Below safe no code can reach the end of the line.
    const size_t safe = bpl > 63 ? bpl - 63 : 0;
    while (n < bpl) {
        if (in.len - in.pos >= 66) {
            // 64 bytes at a time: where every code begins is known up
            // front, so the codes are taken one after the other with no
            // branch on the data and no load to find the next.
            const uint8_t* p = in.buf + in.pos;
            const uint8_t* stop = in.buf + in.len - 66;
            while (p <= stop && n < bpl) {
                uint64_t rc = runcodes(p);
                uint64_t starts = ~runvalues(rc);
                size_t next = 0;
                while (starts && n < safe) {
                    size_t i = size_t(__builtin_ctzll(starts));
                    starts &= starts - 1;
                    n += putcode<false>(p, i, line + n, 0, next);
                }
                while (starts && n < bpl) {
                    size_t i = size_t(__builtin_ctzll(starts));
                    starts &= starts - 1;
                    n += putcode<true>(p, i, line + n, bpl - n, next);
                }
                p += next;
            }
            in.pos = size_t(p - in.buf);
            continue;
        }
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
    std::unique_ptr<uint8_t[]> mem(new (std::nothrow) uint8_t[inchunk + linesize + linepad]);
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
    return pcxpalette(f, pal);
}

// Writes a run of len pixels of v: runs of 63 while it is longer, then
// the rest as a run, or as the pixel itself when it is one pixel below 64.
// Each code goes out as one 2-byte store; a lone pixel's second byte is
// overwritten by what follows (out has a byte to spare).
inline size_t putrun(uint8_t* out, uint8_t v, int len) {
    size_t o = 0;
    if (len > 63) [[unlikely]] {
        const uint16_t full = uint16_t(255 | (v << 8));
        for (; len > 63; len -= 63, o += 2) std::memcpy(out + o, &full, 2);
    }
    size_t code = len > 1 || v >= 64;
    unsigned mask = 0u - unsigned(code);
    uint16_t t = uint16_t(((v & ~mask) | ((192 + len) & mask)) | (v << 8));
    std::memcpy(out + o, &t, 2);
    return o + 1 + code;
}

// Encodes one row: runs of up to 63 equal pixels, lone pixels below 64 as
// themselves, the padding pixel of an odd width as a literal 0. Writes at
// most 2 w + 1 bytes. Runs are found from the places where a pixel differs
// from the one before it, 64 pixels at a time.
size_t encoderow(const uint8_t* p, int w, uint8_t* out) {
    size_t o = 0;
    int start = 0, x = 1;
#ifdef __SSE2__
    for (; x + 64 <= w; x += 64) {
        uint64_t m = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t* q = p + x + 16 * i;
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
            m |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))) << (16 * i);
        }
        m = ~m;
        while (m) {
            int e = x + __builtin_ctzll(m);
            m &= m - 1;
            o += putrun(out + o, p[start], e - start);
            start = e;
        }
    }
#endif
    for (; x < w; ++x)
        if (p[x] != p[x - 1]) {
            o += putrun(out + o, p[start], x - start);
            start = x;
        }
    if (w > 0) o += putrun(out + o, p[start], w - start);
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
    // Encoded rows gather in one block and go out when it is nearly full.
    const size_t rowmax = 2 * size_t(w) + 2, blocksize = std::max(rowmax, size_t(1) << 18);
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[blocksize]);
    if (!out) return 1;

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
    size_t used = 0;
    for (int y = 0; y < h && s.ok; ++y) {
        if (blocksize - used < rowmax) {
            safewrite(s, out.get(), used);
            used = 0;
        }
        used += encoderow(bm + size_t(y) * w, w, out.get() + used);
    }
    safewrite(s, out.get(), used);
    uint8_t tail[2 + palsize] = {0, 12};
    if (pal)
        for (int i = 0; i < palsize; ++i) tail[2 + i] = uint8_t(pal[i] << 2);
    safewrite(s, tail, sizeof tail);
    return safeclose(s);
}
