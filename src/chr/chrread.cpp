// Reading K1 and K2 (versions 1 and 2) CHR files into a character value.
//
// Bad files are handled so that nothing is read or written outside a
// buffer, and a refused file changes nothing:
// - a field read past the end of a truncated file reads as 0 (and then
//   passes through the range checks like any other value); pixels the
//   file does not hold stay 0; a script or idle-frame text cut short is
//   parsed as far as it goes;
// - a version-2 stream is never read beyond its C bytes nor beyond the
//   end of the file; a run code cut off by its end gives no pixels;
//   decoded pixels beyond the frames are dropped;
// - a negative stream length, and a script or idle-frame record whose
//   length is negative or above 2048 (no writer makes one), refuse the
//   file;
// - a script text of more than 199 operations keeps its first 199;
// - unless K1 is forced, a file that is not K2 is no CHR file when it is
//   longer than a K1 file (15360 bytes), begins with the signature of
//   another format or is text, and an empty file is refused; forced, any
//   file's first 15360 bytes are the pixels.
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <utility>
#include "chr/chrcodec.h"
#include "chr/chrfile.h"

namespace {

// Where the bytes come from: an open file or a block of memory.
struct chrsrc {
    std::FILE* f = nullptr;
    const uint8_t* p = nullptr;
    size_t n = 0, pos = 0;

    // Reads up to n bytes; returns the bytes read.
    size_t read(void* dst, size_t want) {
        if (f) return std::fread(dst, 1, want, f);
        size_t got = pos < n ? n - pos : 0;
        if (got > want) got = want;
        if (got) std::memcpy(dst, p + pos, got);
        pos += got;
        return got;
    }
    int getc() {
        uint8_t b;
        return read(&b, 1) == 1 ? b : EOF;
    }
    // Bytes left, or -1 when unknown.
    long remaining() {
        if (!f) return pos < n ? long(n - pos) : 0;
        long here = std::ftell(f);
        if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
        long end = std::ftell(f);
        std::fseek(f, here, SEEK_SET);
        return end < here ? 0 : end - here;
    }
};

// Reads n bytes; what the source does not hold reads as zeros. Returns
// the bytes actually read.
size_t getbytes(chrsrc& s, void* p, size_t n) {
    size_t got = s.read(p, n);
    if (got < n) std::memset(static_cast<uint8_t*>(p) + got, 0, n - got);
    return got;
}

int16_t get16(chrsrc& s) {
    uint8_t b[2];
    getbytes(s, b, 2);
    return int16_t(uint16_t(b[0] | b[1] << 8));
}

int32_t get32(chrsrc& s) {
    uint8_t b[4];
    getbytes(s, b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

chrresult fault(chrfault f, long v = 0) { return chrresult{f, v}; }

// A text record: 32-bit length L, then L bytes of which the first L - 1
// count. A length outside 0..2048 is refused.
chrresult gettext(chrsrc& s, char* buf, size_t& len) {
    int32_t l = get32(s);
    if (l < 0 || l > kScriptTextMax) return fault(chrfault::record, l);
    size_t got = l ? getbytes(s, buf, size_t(l)) : 0;
    len = l ? size_t(l) - 1 : 0;
    if (got < len) len = got;
    return {};
}

chrresult getscripts(chrsrc& s, chrchar& r) {
    char buf[kScriptTextMax];
    for (int k = 0; k < 4; k++) {
        size_t len;
        chrresult e = gettext(s, buf, len);
        if (e.fault != chrfault::none) return e;
        parsescript(buf, len, r.ops[k].list, r.qn[k].quan);
    }
    return {};
}

bool inrange(int v, int lo, int hi) { return v >= lo && v <= hi; }

constexpr size_t kK1Bytes = 15360;

chrresult readk1(chrsrc& s, int first, bool forced, chrchar& r) {
    r.pix.reset(static_cast<uint8_t*>(std::calloc(15873, 1)));
    if (!r.pix) return fault(chrfault::memory);
    r.frames = 30;
    r.width = 16;
    r.height = 32;
    r.hotx = 0;
    r.hoty = 16;
    r.hotw = 16;
    r.hoth = 16;
    const int32_t idle[4] = {15, 10, 5, 0};
    std::memcpy(r.idle, idle, sizeof idle);
    if (first < 0 && !forced) return fault(chrfault::empty);
    if (first >= 0) {
        r.pix.get()[0] = uint8_t(first);
        size_t got = 1 + getbytes(s, r.pix.get() + 1, kK1Bytes - 1);
        if (!forced) {
            bool more = s.getc() != EOF;
            long size = long(got);
            if (more) {
                long left = s.remaining();
                size = left < 0 ? -1 : long(kK1Bytes) + 1 + left;  // -1: a pipe or device
            }
            const char* looks = chrlooks(r.pix.get(), got, !more);
            if (looks || more) return chrresult{chrfault::notchr, size, looks};
        }
    }
    for (int k = 0; k < 4; k++) {
        for (int i = 0; i < 16; i++) {
            r.ops[k].list[i] = (i & 1) ? 'W' : 'F';
            r.qn[k].quan[i] = k1ccnum[k][i];
        }
        r.ops[k].list[16] = 255;
    }
    return {};
}

// Header, range checks and pixel buffer of a K2 file.
chrresult readk2head(chrsrc& s, chrchar& r) {
    int16_t h[7];
    for (int k = 0; k < 7; k++) h[k] = get16(s);
    if (!inrange(h[0], 0, 500)) return fault(chrfault::width, h[0]);
    if (!inrange(h[1], 0, 500)) return fault(chrfault::height, h[1]);
    if (!inrange(h[6], 0, kChrMaxFrames)) return fault(chrfault::frames, h[6]);
    for (int k = 2; k < 6; k++)
        if (!inrange(h[k], -999, 9999)) return fault(chrfault::hotspot, h[k]);
    r.width = h[0];
    r.height = h[1];
    r.hotx = h[2];
    r.hoty = h[3];
    r.hotw = h[4];
    r.hoth = h[5];
    r.frames = h[6];
    r.pix.reset(static_cast<uint8_t*>(std::calloc(r.total() + r.frmsize() + 1, 1)));
    return r.pix ? chrresult{} : fault(chrfault::memory);
}

chrresult readv1(chrsrc& s, chrchar& r) {
    getbytes(s, r.pix.get(), r.total());
    chrresult e = getscripts(s, r);
    if (e.fault != chrfault::none) return e;
    char buf[kScriptTextMax];
    for (int k = 0; k < 4; k++) {
        size_t len;
        e = gettext(s, buf, len);
        if (e.fault != chrfault::none) return e;
        r.idle[k] = parseidle(buf, len);
    }
    return {};
}

chrresult readv2(chrsrc& s, chrchar& r) {
    int32_t c = get32(s);
    if (c < 0) return fault(chrfault::stream, c);
    // The stream is never taken beyond what the source still holds.
    size_t want = size_t(c);
    long left = s.remaining();
    if (left >= 0 && size_t(left) < want) want = size_t(left);
    if (s.f) {
        uint8_t* stream = static_cast<uint8_t*>(std::malloc(want ? want : 1));
        if (!stream) return fault(chrfault::memory);
        size_t got = std::fread(stream, 1, want, s.f);
        chrdecode(stream, got, r.pix.get(), r.total());
        std::free(stream);
    } else {
        chrdecode(s.p + s.pos, want, r.pix.get(), r.total());
        s.pos += want;
    }
    for (int k = 0; k < 4; k++) r.idle[k] = get32(s);
    return getscripts(s, r);
}

chrresult readchr(chrsrc& s, chrchar& c, bool forcek1) {
    chrchar r;
    // Slots behind a script's end mark keep what they held.
    std::memcpy(r.ops, c.ops, sizeof r.ops);
    std::memcpy(r.qn, c.qn, sizeof r.qn);
    int first = s.getc();
    chrresult e;
    if ((first != 1 && first != 2) || forcek1) {
        e = readk1(s, first, forcek1, r);
    } else {
        e = readk2head(s, r);
        if (e.fault == chrfault::none) e = first == 1 ? readv1(s, r) : readv2(s, r);
    }
    if (e.fault == chrfault::none) c = std::move(r);
    return e;
}

}  // namespace

chrview chrviewof(const chrchar& c) {
    return chrview{c.frames, c.width, c.height,   c.hotx,
                   c.hoty,   c.hotw,  c.hoth,     {c.idle[0], c.idle[1], c.idle[2], c.idle[3]},
                   c.ops,    c.qn,    c.pix.get()};
}

int chrfaultstatus(chrfault f) {
    if (f == chrfault::none) return 0;
    return f == chrfault::noopen ? 2 : 1;
}

chrresult chrreadfile(const char* path, chrchar& c, bool forcek1) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return fault(chrfault::noopen);
    // A directory opens here but could not be opened as a file under DOS;
    // read, it would give an empty K1 character.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return fault(chrfault::noopen);
    }
    chrsrc s;
    s.f = f;
    chrresult e = readchr(s, c, forcek1);
    std::fclose(f);
    return e;
}

chrresult chrreadbytes(const uint8_t* p, size_t n, chrchar& c, bool forcek1) {
    chrsrc s;
    s.p = p;
    s.n = p ? n : 0;
    return readchr(s, c, forcek1);
}
