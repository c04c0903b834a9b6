// Little-endian fields and the run-length pixel stream of K2 version 2.
#include "celtrim.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

uint16_t ctget16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t ctget32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void ctput16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void ctput32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

bool ctpixelcount(uint64_t frames, uint64_t width, uint64_t height, size_t* total) {
    // Each factor is at most 65535 here, but the product of three can
    // still pass what a size_t holds on a small machine: keep room for
    // three stream bytes a pixel and the spare byte.
    const uint64_t limit = (SIZE_MAX - 16) / 3;
    uint64_t n = 0;
    if (frames != 0 && width != 0 && height != 0) {
        if (width > limit / height) return false;
        n = width * height;
        if (n > limit / frames) return false;
        n *= frames;
    }
    *total = size_t(n);
    return true;
}

bool ctdecodeto(ctdecoder* d, uint8_t* pixels, size_t n) {
    size_t k = 0;
    while (k < n) {
        if (d->pending > 0) {
            size_t m = d->pending < n - k ? d->pending : n - k;
#ifdef __SSE2__
            if (m <= 16 && n - k >= 16) {  // short runs: one store, no call
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + k), _mm_set1_epi8(char(d->value)));
                k += m;
                d->pending -= m;
                continue;
            }
#endif
            memset(pixels + k, d->value, m);
            k += m;
            d->pending -= m;
            continue;
        }
        // Literal pixels, as many as come in a row.
#ifdef __SSE2__
        while (n - k >= 16 && d->len - d->pos >= 16) {
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d->stream + d->pos));
            unsigned codes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(-1))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + k), b);
            size_t m = codes ? size_t(__builtin_ctz(codes)) : 16;
            k += m;
            d->pos += m;
            if (m < 16) break;
        }
#endif
        while (k < n && d->pos < d->len && d->stream[d->pos] != 255) pixels[k++] = d->stream[d->pos++];
        if (k == n) break;
        if (d->pos >= d->len) return false;
        if (d->len - d->pos < 3) {
            d->pos = d->len;  // the stream ends inside a run code
            return false;
        }
        d->pending = d->stream[d->pos + 1];
        d->value = d->stream[d->pos + 2];
        d->pos += 3;
    }
    return true;
}

bool ctdecodeskip(ctdecoder* d, size_t n) {
    size_t k = 0;
    while (k < n) {
        if (d->pending > 0) {
            size_t m = d->pending < n - k ? d->pending : n - k;
            k += m;
            d->pending -= m;
            continue;
        }
        // Code by code without branches while three bytes remain; a run
        // code that goes past the last pixel is left pending.
        const uint8_t* s = d->stream;
        size_t pos = d->pos;
#ifdef __SSE2__
        // Literal bytes 16 at a time up to the next code.
        while (k < n && d->len - pos >= 16) {
            if (s[pos] == 255) {
                k += s[pos + 1];
                pos += 3;
                continue;
            }
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
            unsigned codes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8(-1))));
            size_t m = codes ? size_t(__builtin_ctz(codes)) : 16;
            m = m < n - k ? m : n - k;
            k += m;
            pos += m;
        }
#endif
        while (k < n && d->len - pos >= 3) {
            bool code = s[pos] == 255;
            k += code ? s[pos + 1] : 1;
            pos += code ? 3 : 1;
        }
        d->pos = pos;
        if (k > n) {
            d->pending = k - n;
            d->value = s[pos - 1];
            k = n;
        }
        if (k == n) break;
        if (d->pos < d->len && s[d->pos] != 255) {  // the last bytes
            k++;
            d->pos++;
            continue;
        }
        if (d->pos >= d->len) return false;
        d->pos = d->len;  // the stream ends inside a run code
        return false;
    }
    return true;
}

bool ctdecode(const uint8_t* stream, size_t streamlen, uint8_t* pixels, size_t total) {
    ctdecoder d;
    d.stream = stream;
    d.len = streamlen;
    return ctdecodeto(&d, pixels, total);
}

size_t ctencodebound(size_t total) { return total < 1 ? 3 : total * 3; }

// Index of the first pixel in [pos, lim) that differs from v, or lim.
static size_t runend(const uint8_t* px, size_t pos, size_t lim, uint8_t v) {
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
    while (pos < lim && px[pos] == v) pos++;
    return pos;
}

static void emitrun(ctencoder* e) {
    uint8_t* o = e->out + e->len;
    if (e->run == 0) return;
    if (e->value != 255 && e->run <= 3) {
        for (size_t i = 0; i < e->run; i++) o[i] = e->value;
        e->len += e->run;
    } else {
        o[0] = 255;
        o[1] = uint8_t(e->run);
        o[2] = e->value;
        e->len += 3;
    }
    e->run = 0;
}

#ifdef __SSE2__
// Bytes of px[0..16) that start a stretch of four equal pixels or are 255:
// the pixels before the first of them are all written as literals.
static unsigned runstarts(const uint8_t* px) {
    auto at = [px](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + k)); };
    __m128i a = at(0), b = at(1), c = at(2), d = at(3);
    __m128i four = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)), _mm_cmpeq_epi8(c, d));
    __m128i code = _mm_cmpeq_epi8(a, _mm_set1_epi8(-1));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(four, code)));
}
#endif

void ctencpush(ctencoder* e, const uint8_t* pixels, size_t n) {
    e->pixels += n;
    size_t i = 0;
    while (i < n) {
#ifdef __SSE2__
        // With no run open, stretches shorter than four of a value other
        // than 255 are copied as they are. The output never runs ahead of
        // three bytes a pixel, so 16 bytes fit while 19 pixels remain.
        if (e->run == 0) {
            while (n - i >= 19) {
                unsigned starts = runstarts(pixels + i);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(e->out + e->len),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)));
                size_t m = starts ? size_t(__builtin_ctz(starts)) : 16;
                e->len += m;
                i += m;
                if (m < 16) break;
            }
            if (i == n) break;
        }
#endif
        uint8_t v = pixels[i];
        if (e->run > 0 && v != e->value) {
            emitrun(e);
            continue;
        }
        e->value = v;
        size_t room = 254 - e->run;
        size_t lim = n - i > room ? i + room : n;
        size_t end = runend(pixels, i + 1, lim, v);
        e->run += end - i;
        i = end;
        if (i < n || e->run == 254)  // closed by another value, or full
            emitrun(e);
    }
}

void ctencfill(ctencoder* e, uint8_t value, size_t n) {
    if (n == 0) return;
    e->pixels += n;
    if (e->run > 0 && e->value != value) emitrun(e);
    e->value = value;
    size_t total = e->run + n;
    uint8_t* o = e->out + e->len;
    for (size_t full = total / 254; full > 0; full--) {
        *o++ = 255;
        *o++ = 254;
        *o++ = value;
    }
    e->len = size_t(o - e->out);
    e->run = total % 254;
}

void ctencappend(ctencoder* e, const uint8_t* codes, size_t len, size_t pixels) {
    emitrun(e);
    memcpy(e->out + e->len, codes, len);
    e->len += len;
    e->pixels += pixels;
}

size_t ctfirstchange(const uint8_t* px, size_t n) { return n == 0 ? 0 : runend(px, 1, n, px[0]); }

size_t ctlastchange(const uint8_t* px, size_t n) {
    if (n == 0) return 0;
    const uint8_t v = px[n - 1];
    const uint64_t pattern = 0x0101010101010101ull * v;
    size_t pos = n - 1;  // px[pos..n) are all v
    while (pos >= 8) {
        uint64_t w;
        memcpy(&w, px + pos - 8, 8);
        uint64_t diff = w ^ pattern;
        if (diff != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            return pos - size_t(__builtin_clzll(diff) / 8);
#else
            break;
#endif
        }
        pos -= 8;
    }
    while (pos > 0 && px[pos - 1] == v) pos--;
    return pos;
}

size_t ctencfinish(ctencoder* e, uint8_t spare) {
    emitrun(e);
    if (e->pixels == 0) {
        e->value = spare;
        e->run = 1;
        emitrun(e);
    }
    return e->flushed + e->len;
}

void cthand(ctencoder* e, const ctsink* sink, size_t least) {
    if (!sink || e->len - e->handed < least || e->len == e->handed) return;
    sink->put(sink->ctx, e->out + e->handed, e->len - e->handed);
    e->handed = e->len;
}

void ctencflush(ctencoder* e, const ctsink* sink) {
    cthand(e, sink, 0);
    e->flushed += e->len;
    e->len = 0;
    e->handed = 0;
}

size_t ctencode(const uint8_t* pixels, size_t total, uint8_t* out) {
    ctencoder e;
    e.out = out;
    ctencpush(&e, pixels, total);
    return ctencfinish(&e, pixels[0]);
}
