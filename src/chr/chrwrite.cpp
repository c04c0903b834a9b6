// Writing a character as a K1 or a K2 version 2 CHR file.
#include <cstdlib>
#include <cstring>
#include "chr/chrcodec.h"
#include "chr/chrfile.h"
#include "save/safesave.h"

namespace {

// Turns a chrview into a file through a safefile. A K2 file is a 15-byte head, a 4-byte stream
// length, the encoded pixels and a tail of idle frames and scripts; a K1 file is the bare pixels.
// chrwritefile encodes the whole picture in memory, so it knows the length beforehand, while
// chrwritestream pulls encoded pieces from a callback and goes back to fill the length in.
void put16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(unsigned(v) >> 8);
}

// Low byte first, whatever the machine's own order: 300 is stored as 44, 1, 0, 0.
void put32(uint8_t* p, int64_t v) {
    for (int k = 0; k < 4; k++) p[k] = uint8_t(uint64_t(v) >> (8 * k));
}

size_t pixeltotal(const chrview& c) {
    // A size of zero or less must stop here, since a negative int turned into size_t would become
    // a huge count.
    if (c.frames <= 0 || c.width <= 0 || c.height <= 0) return 0;
    return size_t(c.frames) * size_t(c.width) * size_t(c.height);
}

void writehead(safefile& s, const chrview& c) {
    uint8_t head[15];
    head[0] = 2;
    const int fields[7] = {c.width, c.height, c.hotx, c.hoty, c.hotw, c.hoth, c.frames};
    for (int k = 0; k < 7; k++) put16(head + 1 + 2 * k, fields[k]);
    safewrite(s, head, sizeof head);
}

// Idle frames and the four script records, behind the stream.
void writetail(safefile& s, const chrview& c) {
    uint8_t l4[4];
    uint8_t idle[16];
    for (int k = 0; k < 4; k++) put32(idle + 4 * k, c.idle[k]);
    safewrite(s, idle, sizeof idle);

    for (int sc = 0; sc < 4; sc++) {
        char text[kScriptTextMax];
        size_t n = scripttext(c.ops[sc].list, c.qn[sc].quan, text, sizeof text);
        // The stored length is one more than scripttext's count: a text of 10 is recorded as 11,
        // and 11 bytes follow.
        put32(l4, int64_t(n + 1));
        safewrite(s, l4, 4);
        safewrite(s, text, n + 1);
    }
}

void writek2(safefile& s, const chrview& c) {
    writehead(s, c);
    size_t total = pixeltotal(c);
    static const uint8_t nopixels[1] = {0};
    // A character without pixels still gets a valid pointer for the encoder, with a length of 0.
    const uint8_t* src = c.pix ? c.pix : nopixels;
    uint8_t* stream = static_cast<uint8_t*>(std::malloc(chrstreammax(total)));
    if (!stream) {
        s.ok = false;
        return;
    }
    size_t len = chrencode(src, c.pix ? total : 0, stream);
    uint8_t l4[4];
    put32(l4, int64_t(len));
    safewrite(s, l4, 4);
    safewrite(s, stream, len);
    std::free(stream);
    writetail(s, c);
}

// K1 holds 16 x 32 frames, at most 30 of them; any other character
// would read back scrambled.
bool k1shape(const chrview& c) { return c.width == 16 && c.height == 32 && c.frames >= 0 && c.frames <= 30; }

}  // namespace

int chrwritefile(const char* path, const chrview& c, bool k1) {
    // Tested before safeopen, so a refused K1 save touches no file.
    if (k1 && !k1shape(c)) return 1;
    safefile s;
    if (!safeopen(s, path)) return 1;
    if (k1) {
        if (c.pix) safewrite(s, c.pix, pixeltotal(c));
    } else {
        writek2(s, c);
    }
    return safeclose(s);
}

int chrwritestream(const char* path, const chrview& c, chrstreampiece next, void* ctx) {
    safefile s;
    if (!safeopen(s, path)) return 1;
    writehead(s, c);
    const uint8_t zero[4] = {};
    safewrite(s, zero, 4);  // the stream length, known at its end
    uint64_t len = 0;
    for (;;) {
        const uint8_t* p = nullptr;
        size_t n = 0;
        // False from the callback means failure and drops the file; a piece of length 0 is the
        // normal end.
        if (!next(ctx, &p, &n)) {
            safeabort(s);
            return 1;
        }
        if (n == 0) break;
        safewrite(s, p, n);
        safewritesoon(s);  // the pieces come as the pixels do
        len += n;
    }
    uint8_t l4[4];
    put32(l4, int64_t(len));
    // The length field sits at offset 15, right behind the head. The length must also fit a signed
    // 32-bit number.
    if (len > 0x7fffffff || !s.ok || std::fflush(s.f) != 0 || std::fseek(s.f, 15, SEEK_SET) != 0) s.ok = false;
    safewrite(s, l4, 4);
    // Back to the end, or the tail would overwrite the start of the stream.
    if (s.ok && std::fseek(s.f, 0, SEEK_END) != 0) s.ok = false;
    writetail(s, c);
    return safeclose(s);
}
