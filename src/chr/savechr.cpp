// Writing the character as a K1 or a K2 version 2 CHR file.
#include <cstdlib>
#include <cstring>
#include "chr/chr.h"
#include "chr/chrcodec.h"
#include "chr/safesave.h"

namespace {

void put16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(unsigned(v) >> 8);
}

void put32(uint8_t* p, int64_t v) {
    for (int k = 0; k < 4; k++) p[k] = uint8_t(uint64_t(v) >> (8 * k));
}

size_t pixeltotal() {
    if (cframes <= 0 || cwidth <= 0 || cheight <= 0) return 0;
    return size_t(cframes) * size_t(cwidth) * size_t(cheight);
}

void writek2(safefile& s) {
    uint8_t head[15];
    head[0] = 2;
    const int fields[7] = {cwidth, cheight, chotx, choty, chotw, choth, cframes};
    for (int k = 0; k < 7; k++) put16(head + 1 + 2 * k, fields[k]);
    safewrite(s, head, sizeof head);

    size_t total = pixeltotal();
    static const uint8_t nopixels[1] = {0};
    const uint8_t* src = cdata ? cdata : nopixels;
    uint8_t* stream = static_cast<uint8_t*>(std::malloc(chrstreammax(total)));
    if (!stream) {
        s.ok = false;
        return;
    }
    size_t len = chrencode(src, total, stream);
    uint8_t l4[4];
    put32(l4, int64_t(len));
    safewrite(s, l4, 4);
    safewrite(s, stream, len);
    std::free(stream);

    uint8_t idle[16];
    const int idles[4] = {cfleft, cfright, cfup, cfdown};
    for (int k = 0; k < 4; k++) put32(idle + 4 * k, idles[k]);
    safewrite(s, idle, sizeof idle);

    for (int sc = 0; sc < 4; sc++) {
        char text[kScriptTextMax];
        size_t n = scripttext(scrops[sc].list, squant[sc].quan, text, sizeof text);
        put32(l4, int64_t(n + 1));
        safewrite(s, l4, 4);
        safewrite(s, text, n + 1);
    }
}

}  // namespace

// Returns 0 when the whole file was written, 1 when it could not be
// created, memory ran out or any write, flush, sync or close failed. The
// file is written beside the target and renamed over it only when
// complete, so a failed save leaves an existing file as it was.
int savechr(const char* fnm, char chrtmtype) {
    safefile s;
    if (!safeopen(s, fnm)) return 1;
    if (chrtmtype == 1) {
        if (cdata) safewrite(s, cdata, pixeltotal());
    } else {
        writek2(s);
    }
    return safeclose(s);
}
