// Why a CHR file was refused, in words, one sentence for each check.
#include <cstdio>
#include "chr/chrfile.h"

namespace {

struct reasonrow {
    chrfault fault;
    const char* over;   // the value above the range (or any value)
    const char* under;  // the value below it; null: as over
};

// The strings are printf formats given one long, so a text may use %ld once or not at all. For
// notchr a negative value means the size is unknown, which is why its second text prints no
// number.
const reasonrow reasons[] = {
    {chrfault::noopen, "it cannot be opened.", nullptr},
    {chrfault::width, "frames %ld pixels wide (the editor takes at most 500).",
     "frames %ld pixels wide (the editor takes 0 to 500)."},
    {chrfault::height, "frames %ld pixels high (the editor takes at most 500).",
     "frames %ld pixels high (the editor takes 0 to 500)."},
    {chrfault::frames, "%ld frames (a CHR file holds at most 1024).", "%ld frames (a CHR file holds 0 to 1024)."},
    {chrfault::hotspot, "a hotspot value of %ld (the editor takes -999 to 9999).", nullptr},
    {chrfault::stream, "a pixel stream of %ld bytes (a length cannot be negative).", nullptr},
    {chrfault::record, "a script record of %ld bytes (the editor takes 0 to 2048).", nullptr},
    {chrfault::notchr, "not a CHR file (%ld bytes without a K2 header; a K1 file has at most 15360).",
     "not a CHR file (more than 15360 bytes without a K2 header; a K1 file has at most 15360)."},
    {chrfault::empty, "it is empty.", nullptr},
    {chrfault::memory, "not enough memory to read it.", nullptr},
};

}  // namespace

void chrfaultreason(const chrresult& r, char* buf, size_t n) {
    if (!buf || n == 0) return;
    // A recognised format says more than the byte count, so it goes ahead of the table.
    if (r.fault == chrfault::notchr && r.looks) {
        std::snprintf(buf, n, "not a CHR file (%s).", r.looks);
        return;
    }
    for (const reasonrow& row : reasons) {
        if (row.fault != r.fault) continue;
        // A width of -3 takes the under text, 512 the over text; a hotspot of -1000 has no under
        // text and falls back to over.
        const char* f = r.value < 0 && row.under ? row.under : row.over;
        std::snprintf(buf, n, f, r.value);
        return;
    }
    // chrfault::none has no row, so it leaves an empty string.
    buf[0] = 0;
}
