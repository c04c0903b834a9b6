// From the bytes of a source to the bytes of the resized file.
#include "celtrim.h"

#include <cstdlib>
#include <cstring>

bool ctstreamcanfill(size_t streamlen, size_t total)
{
    size_t codes = streamlen / 3;
    if (codes > (SIZE_MAX - 2) / 255)
        return true;
    return total <= codes * 255 + streamlen % 3;
}

// New size of one side; 0 when it would not be above 0 or would not fit
// the 16 bits of the header.
static uint32_t newside(uint16_t old, int64_t add1, int64_t add2)
{
    int64_t n = int64_t(old) + add1 + add2;
    return n > 0 && n <= 65535 ? uint32_t(n) : 0;
}

int ctprocess(const uint8_t *data, size_t len, const ctamounts &a, size_t maxpixels,
              ctoutput *result)
{
    ctsource src;
    if (ctscanheader(data, len, &src) != CT_OK)
        return CT_INVALID;
    uint32_t nwidth = newside(src.width, a.ladd, a.radd);
    uint32_t nheight = newside(src.height, a.tadd, a.badd);
    if (nwidth == 0 || nheight == 0) {
        result->badheight = nwidth != 0;
        return CT_BADSIZE;
    }
    if (ctscanbody(data, len, &src) != CT_OK)
        return CT_INVALID;

    size_t totalsize, ntotalsize;
    if (!ctpixelcount(src.frames, src.width, src.height, &totalsize))
        return CT_INVALID; // no stream of this length can hold it
    if (!ctstreamcanfill(src.streamlen, totalsize))
        return CT_INVALID;
    if (!ctpixelcount(src.frames, nwidth, nheight, &ntotalsize) || ntotalsize > maxpixels)
        return CT_NOMEM;

    // The spare byte gives a character without pixels its one code.
    uint8_t *pixels = static_cast<uint8_t *>(malloc(totalsize + 1));
    if (!pixels)
        return CT_NOMEM;
    pixels[totalsize] = 0;
    if (!ctdecode(src.stream, src.streamlen, pixels, totalsize)) {
        free(pixels);
        return CT_INVALID;
    }

    bool same = a.ladd == 0 && a.radd == 0 && a.tadd == 0 && a.badd == 0;
    uint8_t *npixels = pixels;
    if (!same) {
        npixels = static_cast<uint8_t *>(calloc(ntotalsize + 1, 1));
        if (!npixels) {
            free(pixels);
            return CT_NOMEM;
        }
        ctresize(pixels, src.width, src.height, src.frames, npixels, nwidth, nheight, a.ladd,
                 a.tadd);
        free(pixels);
    }

    uint8_t *stream = static_cast<uint8_t *>(malloc(ctencodebound(ntotalsize)));
    if (!stream) {
        free(npixels);
        return CT_NOMEM;
    }
    size_t streamlen = ctencode(npixels, ntotalsize, stream);
    free(npixels);
    if (streamlen > UINT32_MAX) {
        free(stream); // its length would not fit the header
        return CT_NOMEM;
    }

    uint8_t *h = result->head;
    h[0] = 2;
    ctput16(h + 1, uint16_t(nwidth));
    ctput16(h + 3, uint16_t(nheight));
    memcpy(h + 5, src.header + 5, 10); // hotspot and frame count
    ctput32(h + CT_HEADERLEN, uint32_t(streamlen));
    result->stream = stream;
    result->streamlen = streamlen;
    result->tail = src.tail;
    result->taillen = src.taillen;
    return CT_OK;
}

void ctfreeoutput(ctoutput *result)
{
    free(result->stream);
    result->stream = nullptr;
    result->streamlen = 0;
}
