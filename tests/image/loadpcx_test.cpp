#include <gtest/gtest.h>
#include <random>
#include "image/pcx.h"
#include "support/pcxfixture.h"

using namespace pcxt;

namespace {

// Literal bytes for pixels below 192, runs of one above.
bytes encode(const bytes& px) {
    bytes out;
    for (uint8_t v : px) {
        if (v >= 192) out.push_back(193);
        out.push_back(v);
    }
    return out;
}

// A w x h image whose pixel (x, y) is x + 10 y, one scan line of w bytes
// (w even) a row.
bytes grid(int w, int h, bytes* px = nullptr) {
    bytes data, all;
    for (int y = 0; y < h; ++y) {
        bytes row;
        for (int x = 0; x < w; ++x) row.push_back(uint8_t(x + 10 * y));
        bytes e = encode(row);
        data.insert(data.end(), e.begin(), e.end());
        all.insert(all.end(), row.begin(), row.end());
    }
    if (px) *px = all;
    return pcxfile({.xmax = w - 1, .ymax = h - 1, .bpl = w}, data);
}

}  // namespace

TEST(LoadPcx, ReadsThePaletteShiftedDown) {
    scratchdir d;
    bytes filepal(768);
    for (int i = 0; i < 768; ++i) filepal[i] = uint8_t(i);
    filepal[0] = 255;
    writefile(d.file("p.pcx"), pcxfile({.xmax = 1, .ymax = 0, .bpl = 2}, {1, 2}, &filepal));
    bytes bm(2, 0), pal(768, 0xEE);
    ASSERT_EQ(loadpcx(d.file("p.pcx").c_str(), bm.data(), 2, 1, pal.data()), 0);
    EXPECT_EQ(bm, (bytes{1, 2}));
    EXPECT_EQ(pal[0], 63);
    for (int i = 1; i < 768; ++i) ASSERT_EQ(pal[i], uint8_t(i) >> 2) << i;
}

TEST(LoadPcx, CopiesIntoTheCallersBitmapSize) {
    scratchdir d;
    bytes big;
    writefile(d.file("big.pcx"), grid(100, 50, &big));
    bytes bm(64, 0xEE);
    ASSERT_EQ(loadpcx(d.file("big.pcx").c_str(), bm.data(), 8, 8, nullptr), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(bm[y * 8 + x], big[y * 100 + x]) << x << "," << y;

    bytes small;
    writefile(d.file("small.pcx"), grid(4, 4, &small));
    bm.assign(64, 0xEE);
    ASSERT_EQ(loadpcx(d.file("small.pcx").c_str(), bm.data(), 8, 8, nullptr), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(bm[y * 8 + x], x < 4 && y < 4 ? small[y * 4 + x] : 0xEE) << x << "," << y;
}

// Scan lines as wide as the bitmap are decoded straight into its rows:
// rows below a shorter image, and what lies past the bitmap, stay as they
// were, whether the file is whole or ends early.
TEST(LoadPcx, RowsBelowAShorterImageKeepTheirPixels) {
    eachcodec([&] {
        scratchdir d;
        for (size_t cut : {size_t(0), size_t(40)}) {
            SCOPED_TRACE(cut);
            bytes px;
            bytes file = grid(64, 3, &px);
            file.resize(file.size() - cut);
            if (!cut) {  // a trailer that reads as long runs, were it decoded
                file.push_back(12);
                file.insert(file.end(), 768, 0xFF);
            }
            writefile(d.file("w.pcx"), file);
            bytes mem(64 * 6 + 64, 0xEE);
            ASSERT_EQ(loadpcx(d.file("w.pcx").c_str(), mem.data(), 64, 6, nullptr), 0);
            for (size_t i = 0; i < mem.size(); ++i) {
                uint8_t want = i < px.size() ? px[i] : 0xEE;
                if (cut && i < px.size() && i >= px.size() - cut) want = 0;  // one byte a pixel: all below 192
                ASSERT_EQ(mem[i], want) << i;
            }
        }
    });
}

TEST(LoadPcx, RefusesOtherKindsOfPcx) {
    scratchdir d;
    bytes filepal(768, 40);
    struct {
        const char* what;
        int bits, encoding, result;
    } cases[] = {
        {"4-bit", 4, 1, 2},
        {"uncompressed", 8, 0, 3},
        {"4-bit uncompressed", 4, 0, 2},
        {"24-bit", 24, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writefile(d.file("k.pcx"), pcxfile({.bits = c.bits, .encoding = c.encoding, .xmax = 1, .ymax = 1, .bpl = 2},
                                           {1, 2, 3, 4}, &filepal));
        bytes bm(4, 0xEE), pal(768, 0xEE);
        EXPECT_EQ(loadpcx(d.file("k.pcx").c_str(), bm.data(), 2, 2, pal.data()), c.result);
        EXPECT_EQ(bm, bytes(4, 0xEE));
        EXPECT_EQ(pal, bytes(768, 0xEE));
    }
    bytes bm(4, 0xEE);
    EXPECT_EQ(loadpcx(d.file("none.pcx").c_str(), bm.data(), 2, 2, nullptr), 1);
    EXPECT_EQ(bm, bytes(4, 0xEE));
}

TEST(LoadPcx, NoTrailerIsResultFiveOnlyWhenThePaletteIsAsked) {
    scratchdir d;
    // Long enough that 769 bytes before the end lies inside the image.
    bytes px;
    writefile(d.file("n.pcx"), grid(40, 30, &px));
    bytes bm(40 * 30, 0), pal(768, 0xEE);
    EXPECT_EQ(loadpcx(d.file("n.pcx").c_str(), bm.data(), 40, 30, pal.data()), 5);
    EXPECT_EQ(bm, px);
    EXPECT_EQ(pal, bytes(768, 0xEE));
    bm.assign(bm.size(), 0);
    EXPECT_EQ(loadpcx(d.file("n.pcx").c_str(), bm.data(), 40, 30, nullptr), 0);
    EXPECT_EQ(bm, px);

    // A file shorter than a trailer.
    writefile(d.file("tiny.pcx"), pcxfile({.xmax = 1, .ymax = 0, .bpl = 2}, {1, 2}));
    EXPECT_EQ(loadpcx(d.file("tiny.pcx").c_str(), bm.data(), 2, 1, pal.data()), 5);
    EXPECT_EQ(pal, bytes(768, 0xEE));
}

TEST(LoadPcx, PlanesAreNotExamined) {
    scratchdir d;
    // Three planes of 2 bytes a row: read as one plane of 2 bytes a row, so
    // the second row shows the first row's second plane.
    writefile(d.file("rgb.pcx"),
              pcxfile({.planes = 3, .xmax = 1, .ymax = 1, .bpl = 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    bytes bm(4, 0);
    ASSERT_EQ(loadpcx(d.file("rgb.pcx").c_str(), bm.data(), 2, 2, nullptr), 0);
    EXPECT_EQ(bm, (bytes{1, 2, 3, 4}));
}

TEST(LoadPcx, ScanLinesAreDecodedOnTheirOwn) {
    eachcodec([&] {
        scratchdir d;
        // Width 3, 4 bytes a line. Row 0: a run of one 200, a literal 0, then a
        // run of ten 7s cut at the end of the line (not carried into row 1).
        // Row 1: a run of no pixels, then 1 2 3 and the padding byte 4.
        writefile(d.file("s.pcx"),
                  pcxfile({.xmax = 2, .ymax = 1, .bpl = 4}, {193, 200, 0, 202, 7, 192, 9, 1, 2, 3, 4}));
        bytes bm(8, 0xEE);
        ASSERT_EQ(loadpcx(d.file("s.pcx").c_str(), bm.data(), 4, 2, nullptr), 0);
        EXPECT_EQ(bm, (bytes{200, 0, 7, 0xEE, 1, 2, 3, 0xEE}));
    });
}

// Damaged files: nothing is written outside the bitmap, pixels the file
// does not supply read as 0, and the bitmap beyond the image is kept.
TEST(LoadPcx, DamagedFilesStayInsideTheBitmap) {
    eachcodec([&] {
        struct damaged {
            const char* what;
            bytes file;
            bytes want;  // the 4 x 2 bitmap afterwards
        };
        const bytes lots(5000, 0xC3);  // runs of 3, reading pairs of bytes
        const damaged cases[] = {
            {"x max below x min: 65533 wide",
             pcxfile({.xmin = 5, .xmax = 1, .ymax = 1, .bpl = 4}, {1, 2, 3, 4, 5, 6, 7, 8}),
             {1, 2, 3, 4, 5, 6, 7, 8}},
            {"y max below y min",
             pcxfile({.ymin = 9, .xmax = 3, .ymax = 0, .bpl = 4}, {1, 2, 3, 4, 5, 6, 7, 8}),
             {1, 2, 3, 4, 5, 6, 7, 8}},
            {"huge in both directions",
             pcxfile({.xmax = 65534, .ymax = 65534, .bpl = 65535}, lots),
             {0xC3, 0xC3, 0xC3, 0xC3, 0, 0, 0, 0}},
            {"bytes per line below the width",
             pcxfile({.xmax = 3, .ymax = 1, .bpl = 2}, {1, 2, 3, 4}),
             {1, 2, 0, 0, 3, 4, 0, 0}},
            {"no bytes per line", pcxfile({.xmax = 3, .ymax = 1, .bpl = 0}, {1, 2, 3, 4}), {0, 0, 0, 0, 0, 0, 0, 0}},
            {"ends inside the first line", pcxfile({.xmax = 3, .ymax = 1, .bpl = 4}, {1, 2}), {1, 2, 0, 0, 0, 0, 0, 0}},
            {"ends after a run code",
             pcxfile({.xmax = 3, .ymax = 1, .bpl = 4}, {1, 2, 3, 4, 5, 0xC5}),
             {1, 2, 3, 4, 5, 0, 0, 0}},
            {"header only", header({.xmax = 3, .ymax = 1, .bpl = 4}), {0, 0, 0, 0, 0, 0, 0, 0}},
            {"header cut short", bytes{10, 5, 1, 8, 0, 0, 0, 0, 3}, {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}},
            {"empty file", bytes{}, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        };
        scratchdir d;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            writefile(d.file("d.pcx"), c.file);
            // The bitmap sits between guard bytes; ASan watches the rest.
            bytes mem(4 + 8 + 4, 0xEE);
            uint8_t* bm = mem.data() + 4;
            bytes pal(768, 0xEE);
            int r = loadpcx(d.file("d.pcx").c_str(), bm, 4, 2, pal.data());
            EXPECT_GE(r, 0);
            EXPECT_LE(r, 5);
            EXPECT_EQ(bytes(bm, bm + 8), c.want);
            EXPECT_EQ(bytes(mem.begin(), mem.begin() + 4), bytes(4, 0xEE));
            EXPECT_EQ(bytes(mem.end() - 4, mem.end()), bytes(4, 0xEE));
        }
    });
}

// Streams of random bytes, rich in run codes, decoded by loadpcx and by the
// rules taken one byte at a time: the same pixels, for line lengths below,
// at and above the width and for lines of every parity.
TEST(LoadPcx, RandomStreamsDecodeByTheRules) {
    eachcodec([&] {
        scratchdir d;
        std::mt19937 rng(5);
        struct shape {
            int w, h, bpl;
        } shapes[] = {{64, 40, 64}, {131, 30, 132}, {200, 25, 150}, {5, 300, 7}, {700, 9, 700}};
        for (const auto& s : shapes) {
            for (int trial = 0; trial < 4; ++trial) {
                SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " bpl " << s.bpl << " trial " << trial);
                bytes data(size_t(s.h) * s.bpl * 2 / 3 + 1000);
                for (auto& b : data) {
                    unsigned r = rng() % 100;
                    b = uint8_t(r < 45 ? 192 + rng() % 64 : r < 55 ? 192 + rng() % 4 : rng() % 256);
                }
                if (trial == 3) data.resize(data.size() / 3);  // ends early
                // The reference: one byte at a time, a run cut at the end of
                // its line, pixels the file does not give are 0.
                bytes want(size_t(s.w) * s.h, 0);
                size_t at = 0;
                for (int y = 0; y < s.h; ++y) {
                    bytes line;
                    while (int(line.size()) < s.bpl && at < data.size()) {
                        uint8_t c = data[at++];
                        if (c >= 192) {
                            if (at >= data.size()) break;
                            uint8_t v = data[at++];
                            for (int k = 0; k < (c & 63) && int(line.size()) < s.bpl; ++k) line.push_back(v);
                        } else {
                            line.push_back(c);
                        }
                    }
                    for (int x = 0; x < s.w && x < int(line.size()); ++x) want[size_t(y) * s.w + x] = line[x];
                }
                writefile(d.file("r.pcx"), pcxfile({.xmax = s.w - 1, .ymax = s.h - 1, .bpl = s.bpl}, data));
                bytes bm(want.size(), 0xEE);
                ASSERT_EQ(loadpcx(d.file("r.pcx").c_str(), bm.data(), s.w, s.h, nullptr), 0);
                ASSERT_EQ(bm, want);
            }
        }
    });
}
