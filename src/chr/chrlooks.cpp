// What a file that is no character looks like: the signatures of common
// formats, and text.
#include <cstring>
#include "chr/chrcodec.h"

namespace {

// The length is stored because the bytes may contain zeros, as in the BMP row, where strlen would
// stop early.
struct part {
    const char* bytes;
    size_t len, at;
};

struct signature {
    part a, b;  // b.len 0: a alone
    const char* what;
};

// BM alone could begin ordinary text, so four zero bytes at offset 6 must match too. "\x7f" stands
// apart from "ELF" because E would be read as another hex digit.
const signature signatures[] = {
    {{"\x89PNG\r\n\x1a\n", 8, 0}, {}, "a PNG image"},
    {{"GIF87a", 6, 0}, {}, "a GIF image"},
    {{"GIF89a", 6, 0}, {}, "a GIF image"},
    {{"\xff\xd8\xff", 3, 0}, {}, "a JPEG image"},
    {{"BM", 2, 0}, {"\0\0\0\0", 4, 6}, "a BMP image"},
    {{"\x0a\x05\x01", 3, 0}, {}, "a PCX image"},
    {{"RIFF", 4, 0}, {"WEBP", 4, 8}, "a WebP image"},
    {{"PK\x03\x04", 4, 0}, {}, "a ZIP archive"},
    {{"PK\x05\x06", 4, 0}, {}, "a ZIP archive"},
    {{"PK\x07\x08", 4, 0}, {}, "a ZIP archive"},
    {{"\x1f\x8b\x08", 3, 0}, {}, "a gzip file"},
    {{"%PDF-", 5, 0}, {}, "a PDF document"},
    {{"\x7f"
      "ELF",
      4, 0},
     {},
     "an ELF program"},
    {{"\xef\xbb\xbf", 3, 0}, {}, "it looks like text"},
    {{"#!", 2, 0}, {}, "a script"},
};

// An empty part matches, which lets rows with one part pass; the length test comes first so memcmp
// stays within n.
bool holds(const uint8_t* p, size_t n, const part& s) {
    return s.len == 0 || (s.at + s.len <= n && std::memcmp(p + s.at, s.bytes, s.len) == 0);
}

bool printable(uint32_t c) {
    if (c < 0x80) return (c >= 0x20 && c < 0x7f) || (c >= '\t' && c <= '\r');
    return c >= 0xa0;
}

// Valid UTF-8 of printable characters and white space, no zero byte.
bool istext(const uint8_t* p, size_t n) {
    // Smallest code point for each sequence length, to refuse overlong forms: E0 80 80 decodes to
    // 0, below 0x800.
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < n;) {
        uint8_t b = p[i];
        size_t len = b < 0x80                 ? 1
                     : b >= 0xc2 && b <= 0xdf ? 2
                     : b >= 0xe0 && b <= 0xef ? 3
                     : b >= 0xf0 && b <= 0xf4 ? 4
                                              : 0;
        if (len == 0 || n - i < len) return false;
        // Keeps the payload bits of the lead byte: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t c = len == 1 ? b : b & (0x7f >> len);
        for (size_t k = 1; k < len; k++) {
            if ((p[i + k] & 0xc0) != 0x80) return false;
            c = c << 6 | (p[i + k] & 0x3f);
        }
        if (c < least[len] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff) || !printable(c)) return false;
        i += len;
    }
    return true;
}

}  // namespace

const char* chrlooks(const uint8_t* p, size_t n, bool whole) {
    for (const signature& s : signatures)
        if (holds(p, n, s.a) && holds(p, n, s.b)) return s.what;
    // istext accepts zero bytes of input, hence the n > 0 test. A partial read may end inside a
    // UTF-8 sequence, so it is not judged as text.
    return whole && n > 0 && istext(p, n) ? "it looks like text" : nullptr;
}
