// celtrim: adds or removes edge columns and rows of every frame of a K2
// version-2 CHR file. The reading, the stream codec and the resizing live
// here as plain functions over byte buffers, so that a fuzz target and the
// tests can call them without touching files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Exit statuses of the program.
enum {
    CT_OK = 0,
    CT_USAGE = 1,
    CT_NOSOURCE = 2,
    CT_BADARG = 2,  // a bad argument: nothing is read or written
    CT_NODEST = 3,
    CT_BADSIZE = 4,
    CT_NOMEM = 5,
    CT_INVALID = 6,    // not a valid K2 CHR file
    CT_WRITEFAIL = 7,  // the destination could not be written
    CT_STDOUTFAIL = 8  // the messages could not be written
};

constexpr size_t CT_HEADERLEN = 15;              // version byte and seven 16-bit fields
constexpr size_t CT_IDLELEN = 16;                // four 32-bit idle frames
constexpr int CT_SCRIPTS = 4;                    // Left, Right, Up, Down
constexpr size_t CT_STAGELEN = size_t(1) << 20;  // stream bytes written at a time

// A K2 version-2 source as found in its bytes; every pointer points into
// the buffer handed to ctscanheader/ctscanbody.
struct ctsource {
    const uint8_t* header = nullptr;  // CT_HEADERLEN bytes
    uint16_t width = 0, height = 0, frames = 0;
    const uint8_t* stream = nullptr;
    uint32_t streamlen = 0;
    const uint8_t* tail = nullptr;  // idle frames and the four script records
    size_t taillen = 0;
};

// Little-endian fields.
uint16_t ctget16(const uint8_t* p);
uint32_t ctget32(const uint8_t* p);
void ctput16(uint8_t* p, uint16_t v);
void ctput32(uint8_t* p, uint32_t v);

// Checks the version byte and that the whole header is present; fills the
// header fields. Returns CT_OK or CT_INVALID.
int ctscanheader(const uint8_t* data, size_t len, ctsource* src);
// After ctscanheader: finds the stream, the idle frames and the four script
// records, refusing a source that ends early or has a negative record
// length. Returns CT_OK or CT_INVALID.
int ctscanbody(const uint8_t* data, size_t len, ctsource* src);
// The bytes a source takes as far as its first len bytes tell (more than
// len while a part is still missing), or 0 once they show it is not a K2
// version-2 source. Reading a pipe or a device stops there.
size_t ctsourceneed(const uint8_t* data, size_t len);

// Pixel count of frames x width x height; false when it does not fit size_t
// (with room for the spare byte and three bytes a pixel when encoding).
bool ctpixelcount(uint64_t frames, uint64_t width, uint64_t height, size_t* total);

// Reads a run-length stream a piece at a time: codes of one literal byte,
// or 255, count, value for count pixels of value.
struct ctdecoder {
    const uint8_t* stream = nullptr;
    size_t len = 0, pos = 0;
    size_t pending = 0;  // pixels left of the current run code
    uint8_t value = 0;
};
// Fills the next n pixels; false when the stream ends first (it never
// reads past its length, also inside a cut-off run code).
bool ctdecodeto(ctdecoder* d, uint8_t* pixels, size_t n);
// Goes past the next n pixels as ctdecodeto does, writing nothing.
bool ctdecodeskip(ctdecoder* d, size_t n);
// Decodes exactly `total` pixels; codes beyond the last pixel are ignored.
bool ctdecode(const uint8_t* stream, size_t streamlen, uint8_t* pixels, size_t total);

// Writes a run-length stream a piece at a time: runs of at most 254 equal
// pixels; a run of 1 to 3 of a value other than 255 as literal bytes,
// every other run as 255, count, value. Runs go on across pieces, so the
// stream is the same however the pixels are cut.
struct ctencoder {
    uint8_t* out = nullptr;
    size_t len = 0;      // bytes written to out
    size_t pixels = 0;   // pixels taken
    size_t run = 0;      // length of the open run
    uint8_t value = 0;   // its value
    size_t handed = 0;   // bytes already given to a sink
    size_t flushed = 0;  // bytes given to a sink and dropped from out
};

// Takes the stream in pieces while it is made, in order, from one thread
// at a time.
struct ctsink {
    void* ctx = nullptr;
    void (*put)(void* ctx, const uint8_t* data, size_t len) = nullptr;
};
// Gives the sink what the encoder wrote since the last call, once that is
// at least `least` bytes.
void cthand(ctencoder* e, const ctsink* sink, size_t least);
// Gives the sink what is left in out and starts out again from its
// beginning.
void ctencflush(ctencoder* e, const ctsink* sink);
void ctencpush(ctencoder* e, const uint8_t* pixels, size_t n);
// Takes n pixels of one value.
void ctencfill(ctencoder* e, uint8_t value, size_t n);
// Closes the open run and takes codes made by another encoder for `pixels`
// pixels that began with a new value and ended with a closed run.
void ctencappend(ctencoder* e, const uint8_t* codes, size_t len, size_t pixels);
// Where the value first changes in px[0..n) (n when it never does), and
// where the last stretch of one value begins (0 when it is all one).
size_t ctfirstchange(const uint8_t* px, size_t n);
size_t ctlastchange(const uint8_t* px, size_t n);
// Closes the last run. A stream of no pixels gets one code of `spare`.
// Returns the stream length, flushed bytes included.
size_t ctencfinish(ctencoder* e, uint8_t spare);

// Worst case of an encoded stream of `total` pixels (at least one code).
size_t ctencodebound(size_t total);
// Encodes `total` pixels at once; with none, the one code is made from
// pixels[0], which must exist. `out` holds ctencodebound(total) bytes.
size_t ctencode(const uint8_t* pixels, size_t total, uint8_t* out);

// Amounts of columns and rows to add (negative: remove) at each edge, and
// whether the hotspot moves with the pixels.
struct ctamounts {
    int64_t ladd = 0, radd = 0, tadd = 0, badd = 0;
    bool movehotspot = false;
};

// The hotspot (x, y, width, height) moved by the columns and rows added at
// the left and top, and clipped to frames of nwidth x nheight.
void ctmovehotspot(int16_t hot[4], const ctamounts& a, uint32_t nwidth, uint32_t nheight);

// Whether the editor can open a file of this header (CT_HEADERLEN bytes):
// frames of at most 500 x 500, at most 1024 of them, hotspot values of
// -999 to 9999. If not, says why in buf.
bool cteditorcanopen(const uint8_t* header, char* buf, size_t n);

// Decimal reading: leading white space, one optional sign, digits up to the
// first non-digit, 0 without digits, clamped to the signed 32-bit limits.
int32_t ctreaddec(const char* s);

// Applies one command-line argument to the amounts; false when it is not of
// the form [+|-][l|r|t|b]number (the amounts are then unchanged).
bool ctparsearg(const char* arg, ctamounts* amounts);

// How many new frames the ring of ctresizeencode holds (none without
// frames), for `workers` encoding threads.
size_t ctringframes(uint32_t frames, size_t nframesize, unsigned workers);
// How many encoding threads to use for a character of `frames` frames.
unsigned ctworkers(uint32_t frames, size_t nframesize);
// Decodes the source frame by frame into a ring of `slots` new frames
// (nwidth x nheight each) moved by the amounts, 0 where pixels are added,
// and encodes them into `enc`; `scratch` holds a source row for each
// thread and one more, `codes` holds ctencodebound(nwidth x nheight) bytes
// for each slot. Up to `workers` threads decode and encode frames side by
// side, from where each frame begins in the source stream; the stream is
// the same as from one.
// With a sink, `enc->out` holds `stagelen` bytes (128 at least) and is
// given to the sink
// and used again whenever it fills (the caller hands the rest after
// ctencfinish); without one it holds the whole stream at its worst. False
// when the stream ends before the last pixel. Without `spawn` the work is
// shared out among `workers` just the same but done on this thread, one
// frame after another (for a fuzzer, whose coverage counters threads
// would fight over).
bool ctresizeencode(const ctsource& src, uint32_t nwidth, uint32_t nheight, const ctamounts& a, uint8_t* ring,
                    size_t slots, uint8_t* scratch, uint8_t* codes, unsigned workers, ctencoder* enc,
                    const ctsink* sink, size_t stagelen = CT_STAGELEN, bool spawn = true);

// Whether a stream of `streamlen` bytes can decode to `total` pixels at all
// (255 pixels for each three bytes at best).
bool ctstreamcanfill(size_t streamlen, size_t total);

// The resized file apart from its name: header and stream length, the new
// stream (owned, release with ctfreeoutput; none when it went to a sink)
// and the idle frames and script records, which point into the source
// bytes.
struct ctoutput {
    uint8_t head[CT_HEADERLEN + 4] = {};
    uint8_t* stream = nullptr;
    size_t streamlen = 0;
    const uint8_t* tail = nullptr;
    size_t taillen = 0;
    bool badheight = false;  // with CT_BADSIZE: the height, not the width
};

// Reads a source held in memory and builds the resized file. A new
// character of more than `maxpixels` pixels counts as out of memory.
// With a sink, the whole stream is handed to it while it is made instead.
// Without `spawn`, no threads are started (see ctresizeencode).
// Returns CT_OK, CT_INVALID, CT_BADSIZE or CT_NOMEM; on any result but
// CT_OK nothing is left to release.
int ctprocess(const uint8_t* data, size_t len, const ctamounts& amounts, size_t maxpixels, ctoutput* result,
              const ctsink* sink = nullptr, bool spawn = true);
void ctfreeoutput(ctoutput* result);

// malloc for buffers filled in one pass; large ones are put on huge pages.
// Released with free.
void* ctbigalloc(size_t n);

// The whole program: messages on `out`, result is the exit status.
int celtrimmain(int argc, char** argv, FILE* out);
