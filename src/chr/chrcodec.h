// The pieces of the CHR formats shared by the reader and the writer:
// the run-length pixel stream and the script text.
#pragma once
#include <cstddef>
#include <cstdint>

// Largest stream chrencode can produce for n pixels (a lone 255 costs
// three bytes; an empty character still gets one code).
inline size_t chrstreammax(size_t n) { return 3 * n + 32; }

// Encodes n pixels of src into dst (room for chrstreammax(n) bytes) and
// returns the stream length. Runs are cut at 254; 255 is always a run
// code; runs of 1 to 3 other values are literals. With n = 0 one code is
// made from src[0], which must then be readable.
size_t chrencode(const uint8_t* src, size_t n, uint8_t* dst);

// Decodes the c bytes of stream s into dst, at most total pixels. Pixels
// beyond total are dropped. A run code cut off by the end of the stream
// (255 alone, or 255 and a count) gives no pixels. Never reads beyond
// s[c - 1] nor writes beyond dst[total - 1]. Returns the pixels filled.
size_t chrdecode(const uint8_t* s, size_t c, uint8_t* dst, size_t total);

// A decimal number as the CHR texts and the values of k2chr.cfg hold it:
// leading white space, one optional sign, digits up to the first
// non-digit; no digits give 0; a number beyond the signed 32-bit range
// gives the nearest limit. Reads at most len characters of t.
int32_t readdec(const char* t, size_t len);

// Parses a script text of len characters (it ends earlier at a zero byte)
// into list/quan (200 slots each) and stores the end mark. A text with
// more than 199 operations keeps its first 199. Returns the operations.
int parsescript(const char* t, size_t len, uint8_t* list, uint16_t* quan);

// The idle frame of a version-1 idle-frame text: the number that starts
// at its second character.
int32_t parseidle(const char* t, size_t len);

// Builds the text of a script (letters up to the first end mark within
// 200 slots; no end mark: empty) into buf of cap bytes, zero-terminated.
// Returns the text length. 200 slots of five-digit quantities always fit
// in 1201 bytes; a smaller cap cuts the text at a whole operation.
size_t scripttext(const uint8_t* list, const uint16_t* quan, char* buf, size_t cap);

// What the n first bytes p of a file that is no character look like ("a
// PNG image", "it looks like text"), or null. Text counts only when the
// bytes are the whole file (whole).
const char* chrlooks(const uint8_t* p, size_t n, bool whole);

// Size of the buffers a script text is read into and built in.
constexpr int kScriptTextMax = 2048;
