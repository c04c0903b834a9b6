// A character as a value, read from and written to CHR files (K1, K2
// versions 1 and 2) without touching the editor's globals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include "chr/chrtypes.h"

struct chrfreer {
    void operator()(uint8_t* p) const { std::free(p); }
};
// Pixels from std::malloc/std::calloc, as the editor's pixel block.
using chrpixels = std::unique_ptr<uint8_t, chrfreer>;

// Scripts and idle frames are in the order left, right, up, down.
struct chrchar {
    int frames = 0, width = 0, height = 0;
    int hotx = 0, hoty = 0, hotw = 0, hoth = 0;
    int32_t idle[4] = {};
    scriptop ops[4] = {};
    scriptqn qn[4] = {};
    // frames * width * height pixels, frame after frame, row after row;
    // a read leaves one spare frame and one byte of zeros behind them.
    chrpixels pix;

    size_t frmsize() const { return size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0); }
    size_t total() const { return size_t(frames > 0 ? frames : 0) * frmsize(); }
};

// What a writer needs of a character, pointing at pixels and scripts that
// live elsewhere (the editor's globals, or a chrchar).
struct chrview {
    int frames, width, height;
    int hotx, hoty, hotw, hoth;
    int32_t idle[4];
    const scriptop* ops;  // four scripts
    const scriptqn* qn;
    const uint8_t* pix;  // may be null when there are no pixels
};
chrview chrviewof(const chrchar& c);

// The most frames a CHR file may hold (the reader refuses more).
constexpr int kChrMaxFrames = 1024;

// Why a read failed.
enum class chrfault {
    none,
    noopen,  // cannot be opened, or is a directory
    width,   // over 500 (or negative)
    height,
    frames,   // over 1024 (or negative)
    hotspot,  // a hotspot value outside -999..9999
    stream,   // a negative stream length
    record,   // a script or idle-frame record of a bad length
    notchr,   // not a character file at all
    empty,    // an empty file (detected reads only)
    memory,
};
// A read's outcome: the fault and the value the file held that was
// refused (a width, a frame count, a record length, ...), for messages;
// for notchr also what the file looks like ("a PNG image"), or null.
struct chrresult {
    chrfault fault = chrfault::none;
    long value = 0;
    const char* looks = nullptr;
};
// loadchr's status for a fault: 0 read, 2 cannot open, 1 refused.
int chrfaultstatus(chrfault f);

// The reason for a fault in words, one sentence ending in a full stop
// (e.g. "frames 512 pixels wide (the editor takes at most 500)."), cut to
// fit buf.
void chrfaultreason(const chrresult& r, char* buf, size_t n);

// What the last loadchr found.
extern chrresult chrlastread;

// Reads a CHR file into c, replacing what c held, except that script
// slots behind a script's end mark keep what c held. forcek1 reads any
// file as K1. Otherwise the format is detected: an empty file, and one
// that begins with the signature of another format or is text, are
// refused. A refused file leaves c as it was.
chrresult chrreadfile(const char* path, chrchar& c, bool forcek1 = false);
chrresult chrreadbytes(const uint8_t* p, size_t n, chrchar& c, bool forcek1 = false);

// Writes a K2 version-2 file (k1 false) or the K1 pixel dump (k1 true)
// through the safe save. Returns 0 when the whole file was written, 1
// when it could not be created, memory ran out or any step failed; an
// existing file is then left as it was. A K1 write of anything but 16 x 32
// frames, at most 30 of them, is refused (1) and writes nothing.
int chrwritefile(const char* path, const chrview& c, bool k1 = false);

// The pixel stream of a K2 version-2 file in pieces, for writers that make
// it while the pixels come in: next gives the next piece (n = 0 after the
// last) and false when the stream cannot be finished. The pieces together
// must be chrencode of the character's pixels; chrencode of consecutive
// parts of them is that, when each part ends between two pixels that
// differ.
using chrstreampiece = bool (*)(void* ctx, const uint8_t** p, size_t* n);
// Writes c as a K2 version-2 file with the stream from next instead of
// c.pix, through the safe save, as chrwritefile does.
int chrwritestream(const char* path, const chrview& c, chrstreampiece next, void* ctx);
