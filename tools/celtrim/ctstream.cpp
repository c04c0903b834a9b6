// Little-endian fields and the run-length pixel stream of K2 version 2.
#include "celtrim.h"

#include <cstring>

uint16_t ctget16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t ctget32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void ctput16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void ctput32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (8 * i));
}

bool ctpixelcount(uint64_t frames, uint64_t width, uint64_t height, size_t *total)
{
    // Each factor is at most 65535 here, but the product of three can
    // still pass what a size_t holds on a small machine: keep room for
    // three stream bytes a pixel and the spare byte.
    const uint64_t limit = (SIZE_MAX - 16) / 3;
    uint64_t n = 0;
    if (frames != 0 && width != 0 && height != 0) {
        if (width > limit / height)
            return false;
        n = width * height;
        if (n > limit / frames)
            return false;
        n *= frames;
    }
    *total = size_t(n);
    return true;
}

bool ctdecode(const uint8_t *stream, size_t streamlen, uint8_t *pixels, size_t total)
{
    size_t sp = 0, pp = 0;
    while (sp < streamlen && pp < total) {
        uint8_t c = stream[sp++];
        if (c != 255) {
            pixels[pp++] = c;
            continue;
        }
        if (streamlen - sp < 2)
            break; // the stream ends inside a run code
        size_t n = stream[sp];
        uint8_t v = stream[sp + 1];
        sp += 2;
        if (n > total - pp)
            n = total - pp; // pixels past the last frame are dropped
        memset(pixels + pp, v, n);
        pp += n;
    }
    return pp == total;
}

size_t ctencodebound(size_t total) { return total < 1 ? 3 : total * 3; }

// Index of the first pixel in [pos, lim) that differs from v, or lim.
static size_t runend(const uint8_t *px, size_t pos, size_t lim, uint8_t v)
{
    const uint64_t pattern = 0x0101010101010101ull * v;
    while (lim - pos >= 8) {
        uint64_t w;
        memcpy(&w, px + pos, 8);
        uint64_t diff = w ^ pattern;
        if (diff != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            return pos + size_t(__builtin_ctzll(diff) / 8);
#else
            break;
#endif
        }
        pos += 8;
    }
    while (pos < lim && px[pos] == v)
        pos++;
    return pos;
}

size_t ctencode(const uint8_t *pixels, size_t total, uint8_t *out)
{
    size_t pos = 0, o = 0;
    do {
        uint8_t v = pixels[pos];
        size_t start = pos++;
        if (pos < total) {
            size_t lim = total - start > 254 ? start + 254 : total;
            pos = runend(pixels, pos, lim, v);
        }
        size_t n = pos - start;
        if (v != 255 && n <= 3) {
            for (size_t i = 0; i < n; i++)
                out[o++] = v;
        } else {
            out[o++] = 255;
            out[o++] = uint8_t(n);
            out[o++] = v;
        }
    } while (pos < total);
    return o;
}
