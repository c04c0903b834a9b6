// The inner loops of PCX reading and writing, in memory: one version for
// any x86-64 (or any machine) and, where the processor has them, one with
// 512-bit byte shuffles. pcx.cpp picks the quickest one at start-up; the
// tests run every one this machine can run against the plain rules.
#pragma once
#include <cstddef>
#include <cstdint>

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

extern const pcxcodec pcxplaincodec;
extern const pcxcodec pcxavx512codec;

// The codec loadpcx and savepcx use: the quickest this machine can run.
const pcxcodec& pcxbestcodec();

constexpr int pcxheadersize = 128;
constexpr int pcxpalettesize = 768;
