// From the bytes of a source to the bytes of the resized file.
#include "celtrim.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

bool ctstreamcanfill(size_t streamlen, size_t total) {
    size_t codes = streamlen / 3;
    if (codes > (SIZE_MAX - 2) / 255) return true;
    return total <= codes * 255 + streamlen % 3;
}

// New size of one side; 0 when it would not be above 0 or would not fit
// the 16 bits of the header.
static uint32_t newside(uint16_t old, int64_t add1, int64_t add2) {
    int64_t n = int64_t(old) + add1 + add2;
    return n > 0 && n <= 65535 ? uint32_t(n) : 0;
}

// Large buffers are filled in one pass: on huge pages they cost a few
// page faults instead of thousands.
void* ctbigalloc(size_t n) {
    const size_t huge = size_t(1) << 21;
    if (n < 2 * huge || n > SIZE_MAX - huge) return malloc(n);
    void* p = aligned_alloc(huge, (n + huge - 1) & ~(huge - 1));
#ifdef MADV_HUGEPAGE
    if (p) madvise(p, (n + huge - 1) & ~(huge - 1), MADV_HUGEPAGE);
#endif
    return p;
}

int ctprocess(const uint8_t* data, size_t len, const ctamounts& a, size_t maxpixels, ctoutput* result,
              const ctsink* sink, bool spawn) {
    ctsource src;
    if (ctscanheader(data, len, &src) != CT_OK) return CT_INVALID;
    uint32_t nwidth = newside(src.width, a.ladd, a.radd);
    uint32_t nheight = newside(src.height, a.tadd, a.badd);
    if (nwidth == 0 || nheight == 0) {
        result->badheight = nwidth != 0;
        return CT_BADSIZE;
    }
    if (ctscanbody(data, len, &src) != CT_OK) return CT_INVALID;

    size_t totalsize, ntotalsize;
    if (!ctpixelcount(src.frames, src.width, src.height, &totalsize) || !ctstreamcanfill(src.streamlen, totalsize))
        return CT_INVALID;  // the stream cannot hold that many pixels
    if (!ctpixelcount(src.frames, nwidth, nheight, &ntotalsize) || ntotalsize > maxpixels) return CT_NOMEM;
    // Even at its shortest, 254 pixels a code, the stream would not fit
    // its 32-bit length.
    if (ntotalsize / 254 > UINT32_MAX / 3) return CT_NOMEM;

    // A ring of new frames, a row for dropped pixels and the stream at its
    // worst.
    size_t nframesize = size_t(nwidth) * nheight;
    unsigned workers = ctworkers(src.frames, nframesize);
    // With a sink the stream goes out a piece at a time.
    size_t bound = sink ? CT_STAGELEN : ctencodebound(ntotalsize);
    size_t slots;
    uint8_t *ring, *scratch, *codes, *stream;
    for (;;) {
        slots = ctringframes(src.frames, nframesize, workers);
        ring = static_cast<uint8_t*>(malloc(slots * nframesize + 1));
        scratch = static_cast<uint8_t*>(malloc((size_t(src.width) + 1) * (workers + 1)));
        codes = static_cast<uint8_t*>(malloc(slots * ctencodebound(nframesize) + 1));
        stream = ring && scratch && codes ? static_cast<uint8_t*>(ctbigalloc(bound)) : nullptr;
        if (stream) break;
        free(ring);
        free(scratch);
        free(codes);
        if (workers == 0) return CT_NOMEM;
        workers = 0;  // one frame at a time needs the least
    }
    ctencoder enc;
    enc.out = stream;
    bool complete =
        ctresizeencode(src, nwidth, nheight, a, ring, slots, scratch, codes, workers, &enc, sink, CT_STAGELEN, spawn);
    free(codes);
    free(ring);
    free(scratch);
    if (!complete) {
        free(stream);
        return CT_INVALID;  // the stream ends before the last pixel
    }
    size_t streamlen = ctencfinish(&enc, 0);
    cthand(&enc, sink, 0);
    if (streamlen > UINT32_MAX) {
        free(stream);  // its length would not fit the file
        return CT_NOMEM;
    }

    uint8_t* h = result->head;
    h[0] = 2;
    ctput16(h + 1, uint16_t(nwidth));
    ctput16(h + 3, uint16_t(nheight));
    memcpy(h + 5, src.header + 5, 10);  // hotspot and frame count
    if (a.movehotspot) {
        int16_t hot[4];
        for (size_t k = 0; k < 4; k++) hot[k] = int16_t(ctget16(h + 5 + 2 * k));
        ctmovehotspot(hot, a, nwidth, nheight);
        for (size_t k = 0; k < 4; k++) ctput16(h + 5 + 2 * k, uint16_t(hot[k]));
    }
    ctput32(h + CT_HEADERLEN, uint32_t(streamlen));
    if (sink) {
        free(stream);
        stream = nullptr;
    }
    result->stream = stream;
    result->streamlen = streamlen;
    result->tail = src.tail;
    result->taillen = src.taillen;
    return CT_OK;
}

void ctfreeoutput(ctoutput* result) {
    free(result->stream);
    result->stream = nullptr;
    result->streamlen = 0;
}
