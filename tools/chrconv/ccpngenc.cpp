// Writing 8-bit indexed PNG sheets: bands of rows compressed by libdeflate
// at once on the idle cores, joined into the one zlib stream of the IDAT
// chunks. Every band but the last is made to end on a byte with an empty
// stored block (its last block no longer the final one), which zlib's
// inflate finds; the Adler-32 sums of the bands are combined.
#include <libdeflate.h>
#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "cccores.h"
#include "ccpng.h"
#include "ccpngfilter.h"

namespace {

// Rows of about this many bytes make a band: large enough that starting
// each band afresh costs little of the compression.
constexpr size_t kBandBytes = size_t(4) << 20;

void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void chunk(safefile& s, const char* type, const uint8_t* data, size_t n) {
    uint8_t head[8];
    put32(head, uint32_t(n));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    crc = libdeflate_crc32(crc, data, n);
    uint8_t tail[4];
    put32(tail, crc);
    safewrite(s, head, 8);
    safewrite(s, data, n);
    safewrite(s, tail, 4);
}

// Makes the n bytes of a raw deflate stream at d go on into another: its
// final block is marked not final, and an empty stored block (3 bits, up
// to the byte, then 00 00 FF FF) follows it. d has room for 5 more bytes.
// Returns the new length, 0 when zlib cannot follow the stream.
size_t openend(uint8_t* d, size_t n) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return 0;
    zs.next_in = d;
    zs.avail_in = uInt(n);
    uint8_t out[1 << 16];
    uint64_t last = 0;   // bit where the block at work began
    unsigned spare = 0;  // bits free in the last byte, once the final block is done
    bool ended = false;
    for (;;) {
        zs.next_out = out;
        zs.avail_out = sizeof out;
        const int ret = inflate(&zs, Z_BLOCK);
        if (ret != Z_OK && !(ret == Z_BUF_ERROR && zs.avail_out == 0)) break;
        if (zs.data_type & 128) {
            // Between blocks: the one just done was the final one, or
            // the next begins here.
            if (zs.data_type & 64) {
                spare = unsigned(zs.data_type & 7);
                ended = zs.total_in == n;
                break;
            }
            last = uint64_t(zs.total_in) * 8 - uint64_t(zs.data_type & 7);
        }
    }
    inflateEnd(&zs);
    if (!ended || n == 0) return 0;
    d[last / 8] &= uint8_t(~(1u << (last % 8)));
    if (spare) d[n - 1] &= uint8_t((1u << (8 - spare)) - 1);
    if (spare < 3) d[n++] = 0;
    const uint8_t stored[4] = {0, 0, 0xff, 0xff};
    std::memcpy(d + n, stored, 4);
    return n + 4;
}

struct band {
    std::vector<uint8_t> z;  // its deflate stream
    uint32_t adler = 1;
    size_t rawlen = 0;
    bool ok = false;
};

struct job {
    int w, h, rowsper;
    ccrowfn rows;
    const void* ctx;
    std::vector<band> bands;
};

void compressband(job& j, size_t k, libdeflate_compressor* c, std::vector<uint8_t>& raw, std::vector<uint8_t>& out,
                  std::vector<uint8_t>& px) {
    band& b = j.bands[k];
    const int y0 = int(k) * j.rowsper, y1 = std::min(j.h, y0 + j.rowsper);
    const size_t stride = size_t(j.w) + 1;
    b.rawlen = stride * size_t(y1 - y0);
    raw.resize(b.rawlen);
    px.resize(size_t(j.w));
    for (int y = y0; y < y1; ++y) {
        j.rows(j.ctx, y, px.data());
        ccfilterrow(px.data(), px.size(), raw.data() + stride * size_t(y - y0));
    }
    b.adler = libdeflate_adler32(1, raw.data(), b.rawlen);
    // Into the thread's own buffer: a band keeps only what it holds.
    out.resize(libdeflate_deflate_compress_bound(c, b.rawlen) + 5);
    size_t n = libdeflate_deflate_compress(c, raw.data(), b.rawlen, out.data(), out.size() - 5);
    if (n && k + 1 < j.bands.size()) n = openend(out.data(), n);
    b.z.assign(out.data(), out.data() + n);
    b.ok = n > 0;
}

// Band k, with a compressor of the thread's own.
void work(job& j, size_t k) {
    thread_local struct compressor {
        libdeflate_compressor* c = libdeflate_alloc_compressor(kPngLevel);
        std::vector<uint8_t> raw, out, px;
        ~compressor() {
            if (c) libdeflate_free_compressor(c);
        }
    } t;
    if (!t.c) return;
    try {
        compressband(j, k, t.c, t.raw, t.out, t.px);
    } catch (const std::bad_alloc&) {
        j.bands[k].ok = false;
    }
}

}  // namespace

int ccpngbandrows(int w) { return int(std::max<size_t>(1, kBandBytes / (size_t(w) + 1))); }

bool ccwritepng(safefile& s, int w, int h, const uint8_t* rgb, bool trns, ccrowfn rows, const void* ctx,
                std::string& why) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    safewrite(s, sig, 8);
    uint8_t ihdr[13];
    put32(ihdr, uint32_t(w));
    put32(ihdr + 4, uint32_t(h));
    const uint8_t rest[5] = {8, 3, 0, 0, 0};  // 8 bits, indexed, deflate, filters, no interlace
    std::memcpy(ihdr + 8, rest, 5);
    chunk(s, "IHDR", ihdr, 13);
    chunk(s, "PLTE", rgb, 768);
    const uint8_t alpha0 = 0;
    if (trns) chunk(s, "tRNS", &alpha0, 1);

    job j;
    j.w = w;
    j.h = h;
    j.rowsper = ccpngbandrows(w);
    j.rows = rows;
    j.ctx = ctx;
    j.bands.resize((size_t(h) + size_t(j.rowsper) - 1) / size_t(j.rowsper));

    ccshare(j.bands.size(), [&j](size_t k) { work(j, k); });

    // The zlib stream: its header, the bands, the Adler-32 of all rows.
    bool ok = true;
    uint32_t adler = 1;
    for (size_t k = 0; k < j.bands.size(); ++k) {
        band& b = j.bands[k];
        ok = ok && b.ok;
        if (!ok) break;
        adler = uint32_t(adler32_combine(adler, b.adler, z_off_t(b.rawlen)));
        std::vector<uint8_t>& z = b.z;
        if (k == 0) z.insert(z.begin(), {0x78, 0xda});
        if (k + 1 == j.bands.size()) {
            uint8_t a[4];
            put32(a, adler);
            z.insert(z.end(), a, a + 4);
        }
        chunk(s, "IDAT", z.data(), z.size());
        std::vector<uint8_t>().swap(z);
    }
    if (!ok) {
        why = "cannot compress the rows";
        s.ok = false;
        return false;
    }
    chunk(s, "IEND", sig, 0);
    return true;
}
