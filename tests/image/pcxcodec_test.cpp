// Every PCX codec this machine can run against the rules applied one byte
// at a time, on random and edge-case rows and streams.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>
#include "image/pcxcodec.h"

namespace {

using bytes = std::vector<uint8_t>;

std::vector<const pcxcodec*> codecs() {
    std::vector<const pcxcodec*> v;
    for (const pcxcodec* const* c = pcxcodecs; *c; ++c)
        if ((*c)->usable()) v.push_back(*c);
    return v;
}

// The rules: runs of up to 63 equal pixels, a lone pixel below 64 as
// itself, a 0 after an odd width.
bytes encoderef(const bytes& row) {
    bytes out;
    const size_t w = row.size();
    for (size_t x = 0; x < w;) {
        size_t n = 1;
        while (n < 63 && x + n < w && row[x + n] == row[x]) ++n;
        if (n > 1 || row[x] >= 64) out.push_back(uint8_t(192 + n));
        out.push_back(row[x]);
        x += n;
    }
    if (w % 2) out.push_back(0);
    return out;
}

// The rules: each line of bpl bytes decoded on its own, a run cut at its
// end; bytes the stream does not give are 0.
bytes decoderef(const bytes& data, size_t bpl, size_t lines) {
    bytes out(bpl * lines, 0);
    size_t at = 0;
    for (size_t y = 0; y < lines; ++y) {
        size_t n = 0;
        while (n < bpl && at < data.size()) {
            uint8_t c = data[at++];
            if (c >= 192) {
                if (at >= data.size()) break;
                uint8_t v = data[at++];
                for (int k = 0; k < (c & 63) && n < bpl; ++k) out[y * bpl + n++] = v;
            } else {
                out[y * bpl + n++] = c;
            }
        }
    }
    return out;
}

// The codec's encoder on one row held at the very end of its allocation,
// its output in a buffer of exactly the room it may use.
bytes encodewith(const pcxcodec& c, const bytes& row) {
    const int w = int(row.size());
    std::unique_ptr<uint8_t[]> in(new uint8_t[row.size() + 1]);
    uint8_t* p = in.get() + 1;
    if (w) std::memcpy(p, row.data(), row.size());
    bytes out(2 * size_t(w) + 1 + pcxwriteslack);
    size_t n = c.encoderow(p, w, out.data());
    EXPECT_LE(n, 2 * size_t(w) + 1);
    out.resize(std::min(n, out.size()));
    return out;
}

// The codec's decoder driven as loadpcx drives it: while the bytes a code
// may need are there, the codec; for the last bytes, one code at a time.
bytes decodewith(const pcxcodec& c, const bytes& data, size_t bpl, size_t lines) {
    bytes out(bpl * lines, 0);
    bytes line(bpl + pcxwriteslack);
    const uint8_t* p = data.data();
    const uint8_t* end = data.data() + data.size();
    for (size_t y = 0; y < lines; ++y) {
        size_t n = 0;
        while (n < bpl) {
            if (size_t(end - p) >= pcxreadahead) {
                size_t was = n;
                const uint8_t* from = p;
                n = c.decode(&p, end - pcxreadahead, line.data(), n, bpl);
                EXPECT_TRUE(p > from || n > was) << "no progress";
                EXPECT_LE(n, bpl);
                if (p == from && n == was) return out;
                continue;
            }
            if (p == end) break;
            uint8_t code = *p++;
            if (code >= 192) {
                if (p == end) break;
                uint8_t v = *p++;
                size_t k = std::min(size_t(code & 63), bpl - n);
                std::memset(line.data() + n, v, k);
                n += k;
            } else {
                line[n++] = code;
            }
        }
        std::memcpy(out.data() + y * bpl, line.data(), n);
    }
    return out;
}

// Rows of runs of every length around the block sizes, of values on both
// sides of 64 and of 192.
bytes randomrow(std::mt19937& rng, size_t w, int kind) {
    bytes row(w);
    for (size_t x = 0; x < w;) {
        size_t len;
        switch (kind) {
        case 0: len = 1 + rng() % 4; break;                        // dithered
        case 1: len = 1 + rng() % 140; break;                      // long runs
        case 2:                                                    // every pixel differs
        case 4: len = 1; break;                                    // and is mostly 64 or above
        default: len = size_t(60 + rng() % 10) * (1 + rng() % 2);  // near 63, 64, 126, 128
        }
        uint8_t v;
        do {
            unsigned r = rng() % 4;
            v = uint8_t(r == 0 ? 62 + rng() % 4 : r == 1 ? 190 + rng() % 4 : r == 2 ? 192 + rng() % 64 : rng() % 256);
            if (kind == 4 && rng() % 200) v |= 64;
        } while (x > 0 && v == row[x - 1]);
        for (; len && x < w; --len) row[x++] = v;
    }
    return row;
}

}  // namespace

TEST(PcxCodec, EncodesRowsByTheRules) {
    std::mt19937 rng(17);
    std::vector<size_t> widths;
    for (size_t w = 0; w <= 200; ++w) widths.push_back(w);
    for (size_t w : {255, 256, 257, 1000, 2047, 2048, 4099, 65534}) widths.push_back(w);
    for (const pcxcodec* c : codecs()) {
        SCOPED_TRACE(c->name);
        for (size_t w : widths)
            for (int kind = 0; kind < 5; ++kind) {
                SCOPED_TRACE(testing::Message() << "width " << w << " kind " << kind);
                bytes row = randomrow(rng, w, kind);
                ASSERT_EQ(encodewith(*c, row), encoderef(row));
            }
        // One value across the whole row, of every length that splits.
        for (size_t w : {1, 62, 63, 64, 65, 126, 127, 128, 129, 189, 190, 191, 192, 4000})
            for (uint8_t v : {0, 63, 64, 200}) {
                SCOPED_TRACE(testing::Message() << "flat width " << w << " value " << int(v));
                bytes row(w, v);
                ASSERT_EQ(encodewith(*c, row), encoderef(row));
            }
    }
}

TEST(PcxCodec, DecodesStreamsByTheRules) {
    std::mt19937 rng(23);
    // Streams of: random bytes rich in run codes; long stretches of bytes
    // of 192 and above (every second one a value, which one depending on
    // where the stretch began); runs of no pixels; literals only; long runs;
    // runs of one.
    auto stream = [&](size_t size, int kind) {
        bytes d(size);
        for (size_t i = 0; i < size; ++i) {
            unsigned r = rng() % 100;
            switch (kind) {
            case 0: d[i] = uint8_t(r < 45 ? 192 + rng() % 64 : r < 55 ? 192 + rng() % 4 : rng() % 256); break;
            case 1: d[i] = uint8_t(r < 97 ? 192 + rng() % 64 : rng() % 192); break;
            case 2: d[i] = uint8_t(r < 50 ? 192 : r < 60 ? 193 : rng() % 256); break;
            case 3: d[i] = uint8_t(rng() % 192); break;
            case 4: d[i] = uint8_t(i % 2 == 0 ? (r < 80 ? 255 - rng() % 8 : rng() % 192) : rng() % 256); break;
            // Long stretches of runs of one pixel each, now and then broken.
            default: d[i] = uint8_t(i % 2 == 0 && r < 99 ? 193 : rng() % 256); break;
            }
        }
        return d;
    };
    const size_t bpls[] = {1, 2, 3, 7, 63, 64, 65, 127, 128, 129, 254, 255, 256, 300, 2048, 4001};
    for (const pcxcodec* c : codecs()) {
        SCOPED_TRACE(c->name);
        for (size_t bpl : bpls)
            for (int kind = 0; kind < 6; ++kind)
                for (int trial = 0; trial < 3; ++trial) {
                    SCOPED_TRACE(testing::Message() << "bpl " << bpl << " kind " << kind << " trial " << trial);
                    const size_t lines = std::max<size_t>(3, 40000 / bpl / 8);
                    // Enough for all the lines, or (the last trial) ending early.
                    size_t size = bpl * lines * 2 / 3 + 1000;
                    if (trial == 2) size = size / 3 + rng() % 200;
                    bytes data = stream(size, kind);
                    ASSERT_EQ(decodewith(*c, data, bpl, lines), decoderef(data, bpl, lines));
                }
    }
}

// Runs of no pixels give nothing, however many come before the pixels.
TEST(PcxCodec, DecodesPastManyEmptyRuns) {
    bytes data;
    for (int i = 0; i < 20000; ++i) {
        data.push_back(192);
        data.push_back(uint8_t(i));
    }
    for (int i = 0; i < 300; ++i) data.push_back(uint8_t(i % 150));
    for (const pcxcodec* c : codecs()) {
        SCOPED_TRACE(c->name);
        for (size_t bpl : {size_t(5), size_t(100), size_t(256)})
            ASSERT_EQ(decodewith(*c, data, bpl, 2), decoderef(data, bpl, 2)) << bpl;
    }
}

// What the encoder writes, the decoder reads back, for scan lines of the
// even width a file has.
TEST(PcxCodec, DecodesWhatItEncodes) {
    std::mt19937 rng(29);
    for (const pcxcodec* c : codecs()) {
        SCOPED_TRACE(c->name);
        for (size_t w : {1, 2, 63, 64, 65, 127, 128, 1000, 2048})
            for (int kind = 0; kind < 5; ++kind) {
                const size_t lines = 20, bpl = (w + 1) & ~size_t(1);
                bytes pixels, data;
                for (size_t y = 0; y < lines; ++y) {
                    bytes row = randomrow(rng, w, kind);
                    bytes e = encodewith(*c, row);
                    data.insert(data.end(), e.begin(), e.end());
                    row.resize(bpl, 0);
                    pixels.insert(pixels.end(), row.begin(), row.end());
                }
                ASSERT_EQ(decodewith(*c, data, bpl, lines), pixels) << w << " " << kind;
            }
    }
}

// K2_PCX_CODEC names a codec: the one of that name where this machine can
// run it; otherwise, or with no name, the quickest it can run.
TEST(PcxCodec, PicksTheNamedCodecItCanRun) {
    const pcxcodec* best = codecs().front();
    EXPECT_EQ(&pcxpickcodec(nullptr), best);
    EXPECT_EQ(&pcxpickcodec("nonesuch"), best);
    EXPECT_EQ(&pcxpickcodec(""), best);
    for (const pcxcodec* const* c = pcxcodecs; *c; ++c)
        EXPECT_EQ(&pcxpickcodec((*c)->name), (*c)->usable() ? *c : best) << (*c)->name;
    EXPECT_EQ(&pcxpickcodec("plain"), &pcxplaincodec);
}
