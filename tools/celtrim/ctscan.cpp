// Finding the parts of a K2 version-2 source in its bytes. Nothing is
// copied; a source that ends before any part is complete is refused.
#include "celtrim.h"

int ctscanheader(const uint8_t* data, size_t len, ctsource* src) {
    if (len < 1 || data[0] != 2) return CT_INVALID;  // K1 files and K2 version 1 are not taken
    if (len < CT_HEADERLEN) return CT_INVALID;
    src->header = data;
    src->width = ctget16(data + 1);
    src->height = ctget16(data + 3);
    src->frames = ctget16(data + 13);
    return CT_OK;
}

int ctscanbody(const uint8_t* data, size_t len, ctsource* src) {
    size_t pos = CT_HEADERLEN;
    if (len - pos < 4) return CT_INVALID;
    src->streamlen = ctget32(data + pos);
    pos += 4;
    if (len - pos < src->streamlen) return CT_INVALID;
    src->stream = data + pos;
    pos += src->streamlen;

    size_t tailstart = pos;
    if (len - pos < CT_IDLELEN) return CT_INVALID;
    pos += CT_IDLELEN;
    for (int s = 0; s < CT_SCRIPTS; s++) {
        if (len - pos < 4) return CT_INVALID;
        int32_t reclen = int32_t(ctget32(data + pos));
        pos += 4;
        if (reclen < 0 || len - pos < size_t(reclen)) return CT_INVALID;
        pos += size_t(reclen);
    }
    src->tail = data + tailstart;
    src->taillen = pos - tailstart;
    return CT_OK;
}

size_t ctsourceneed(const uint8_t* data, size_t len) {
    if (len < 1) return 1;
    if (data[0] != 2) return 0;
    size_t pos = CT_HEADERLEN + 4;
    if (len < pos) return pos;
    pos += size_t(ctget32(data + CT_HEADERLEN)) + CT_IDLELEN;
    for (int s = 0; s < CT_SCRIPTS; s++) {
        if (len < pos + 4) return pos + 4;
        int32_t reclen = int32_t(ctget32(data + pos));
        if (reclen < 0) return 0;
        pos += 4 + size_t(reclen);
    }
    return pos;
}
