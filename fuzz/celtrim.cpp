// celtrim's reading of a source: the first four bytes are the amounts to
// add at the left, right, top and bottom (signed, -8 to 7), the rest is the
// source file. Whatever the input, the tool must not crash, read or write
// outside a buffer or allocate without bound, and a resized file it makes
// must decode to the source moved by the amounts.
#include "celtrim.h"

#include <cstdlib>
#include <cstring>
#include <vector>

static void check(bool ok) {
    if (!ok) __builtin_trap();
}

static int64_t amount(uint8_t b) { return int64_t(int8_t(b)) >> 4; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    ctamounts a;
    a.ladd = amount(data[0]);
    a.radd = amount(data[1]);
    a.tadd = amount(data[2]);
    a.badd = amount(data[3]);
    data += 4;
    size -= 4;
    // A copy of exactly the source's length, so that reading past it is seen.
    std::vector<uint8_t> src(data, data + size);

    // The frames are shared out as among threads, but worked through on
    // this one: threads would spend their time on the coverage counters.
    ctoutput res;
    int status = ctprocess(src.data(), src.size(), a, size_t(1) << 22, &res, nullptr, false);
    check(status == CT_OK || status == CT_INVALID || status == CT_BADSIZE || status == CT_NOMEM);
    if (status != CT_OK) return 0;

    ctsource s;
    check(ctscanheader(src.data(), src.size(), &s) == CT_OK);
    check(ctscanbody(src.data(), src.size(), &s) == CT_OK);
    check(res.tail == s.tail && res.taillen == s.taillen);
    int64_t nwidth = s.width + a.ladd + a.radd, nheight = s.height + a.tadd + a.badd;
    check(nwidth > 0 && nheight > 0);
    check(ctget16(res.head + 1) == nwidth && ctget16(res.head + 3) == nheight);
    check(memcmp(res.head + 5, src.data() + 5, 10) == 0);
    check(ctget32(res.head + 15) == res.streamlen);

    size_t total = size_t(s.width) * s.height * s.frames;
    size_t ntotal = size_t(nwidth) * size_t(nheight) * s.frames;
    std::vector<uint8_t> old(total + 1), now(ntotal + 1);
    check(ctdecode(s.stream, s.streamlen, old.data(), total));
    check(ctdecode(res.stream, res.streamlen, now.data(), ntotal));
    for (size_t f = 0; f < s.frames; f++)
        for (int64_t y = 0; y < nheight; y++)
            for (int64_t x = 0; x < nwidth; x++) {
                int64_t sx = x - a.ladd, sy = y - a.tadd;
                bool kept = sx >= 0 && sx < s.width && sy >= 0 && sy < s.height;
                uint8_t want = kept ? old[(f * s.height + size_t(sy)) * s.width + size_t(sx)] : 0;
                check(now[(f * size_t(nheight) + size_t(y)) * size_t(nwidth) + size_t(x)] == want);
            }

    // The stream is the one the run rules make, and nothing longer.
    std::vector<uint8_t> again(ctencodebound(ntotal));
    now[ntotal] = 0;
    size_t n = ctencode(now.data(), ntotal, again.data());
    check(n == res.streamlen && memcmp(again.data(), res.stream, n) == 0);
    ctfreeoutput(&res);
    return 0;
}
