// The inner loops of PCX reading and writing, in memory: one version for
// any machine and, where the processor has them, ones with 256-bit and
// 512-bit byte shuffles. pcx.cpp picks the quickest one at start-up (or
// the one K2_PCX_CODEC names); the tests run every one this machine can
// run against the plain rules.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Bytes a code may be read ahead of: a decoder reads at most this many
// bytes from the place of a code it takes.
constexpr size_t pcxreadahead = 66;
// Bytes a decoder or an encoder may write past what it reports.
constexpr size_t pcxwriteslack = 64;

struct pcxcodec {
    const char* name;
    // Whether this machine can run it.
    bool (*usable)();
    // Takes whole codes from *in while they begin at or before stop and
    // line holds fewer than bpl bytes, starting with n bytes in line; a run
    // is cut at bpl. Returns the new n and moves *in past the codes taken.
    // The bytes up to stop + pcxreadahead are readable, and line has
    // room for bpl + pcxwriteslack bytes.
    size_t (*decode)(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl);
    // Encodes a row of w pixels (runs of up to 63, lone pixels below 64 as
    // themselves, a 0 after an odd width) into out, which has room for
    // 2 w + 1 + pcxwriteslack bytes. Returns the bytes written.
    size_t (*encoderow)(const uint8_t* p, int w, uint8_t* out);
};

// Each codec's halves, in files of their own.
size_t pcxplaindecode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl);
size_t pcxplainencoderow(const uint8_t* p, int w, uint8_t* out);
size_t pcxavx2decode(const uint8_t** in, const uint8_t* stop, uint8_t* line, size_t n, size_t bpl);
size_t pcxavx2encoderow(const uint8_t* p, int w, uint8_t* out);

extern const pcxcodec pcxplaincodec;
extern const pcxcodec pcxavx2codec;
extern const pcxcodec pcxavx512codec;

// Every codec, the quickest first; null at the end.
extern const pcxcodec* const pcxcodecs[];

// The codec of that name when this machine can run it, else the quickest
// this machine can run (name may be null).
const pcxcodec& pcxpickcodec(const char* name);
// The codec loadpcx and savepcx use: the one K2_PCX_CODEC names when this
// machine can run it, else the quickest this machine can run.
const pcxcodec& pcxcurrentcodec();
// Makes loadpcx and savepcx use c from now on (c must be usable).
void pcxusecodec(const pcxcodec& c);

// Of 64 bytes that begin with a code, whose run codes are the bits of rc:
// the bytes that are the values of run codes. A value can itself look like
// a run code, so in a stretch of such bytes every second one is a value;
// the stretches are found with one addition, as an escape character and
// the character it escapes are found in text.
constexpr uint64_t runvalues(uint64_t rc) {
    const uint64_t even = 0x5555555555555555ULL;
    uint64_t follows = rc << 1;
    uint64_t oddstarts = rc & ~even & ~follows;
    uint64_t evenstarts = oddstarts + rc;
    return (even ^ (evenstarts << 1)) & follows;
}

// Writes a run of len pixels of v: runs of 63 while it is longer, then
// the rest as a run, or as the pixel itself when it is one pixel below 64.
// Each code goes out as one 2-byte store; a lone pixel's second byte is
// overwritten by what follows (out has a byte to spare).
inline size_t pcxputrun(uint8_t* out, uint8_t v, size_t len) {
    size_t o = 0;
    if (len > 63) [[unlikely]] {
        for (; len > 63; len -= 63, o += 2) {
            out[o] = 255;
            out[o + 1] = v;
        }
    }
    const unsigned code = unsigned(len > 1) | unsigned(v >= 64);
    const unsigned first = v ^ ((v ^ unsigned(192 + len)) & (0u - code));
    if constexpr (std::endian::native == std::endian::little) {
        const uint16_t pair = uint16_t(first | unsigned(v) << 8);
        std::memcpy(out + o, &pair, 2);
    } else {
        out[o] = uint8_t(first);
        out[o + 1] = v;
    }
    return o + 1 + size_t(code);
}

// The end of a row of w pixels from x on, the run still open having begun
// at start: its runs one pixel at a time, and a 0 after an odd width.
// Returns the bytes at out afterwards, o before.
inline size_t pcxendrow(const uint8_t* p, size_t w, size_t x, size_t start, uint8_t* out, size_t o) {
    for (; x + 1 < w; ++x)
        if (p[x] != p[x + 1]) {
            o += pcxputrun(out + o, p[start], x + 1 - start);
            start = x + 1;
        }
    if (start < w) o += pcxputrun(out + o, p[start], w - start);
    if (w & 1) out[o++] = 0;
    return o;
}

constexpr int pcxheadersize = 128;
constexpr int pcxpalettesize = 768;
