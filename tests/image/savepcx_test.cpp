/*
 * Saves small and large images with savepcx into a scratch directory and checks the bytes on disk,
 * the pixels and palette loadpcx gives back, and what is left behind when a save fails. Encoded
 * rows are compared after cutting off the 128-byte header and the 770-byte tail. Failures in
 * mid-write are provoked in a child process under a file size limit, and the parent then looks at
 * the directory. Each test makes its own directory, so none depends on another having run.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <numeric>
#include <random>
#include "image/pcx.h"
#include "support/pcxfixture.h"

using namespace pcxt;

namespace {

// 256 grey entries of three equal bytes, rising 0 to 63 and starting over every 64 entries. Values
// stay within 6 bits, so the shift by 2 on saving loses nothing.
bytes greyramp() {
    bytes p(768);
    for (int i = 0; i < 768; ++i) p[i] = uint8_t(i / 3 % 64);
    return p;
}

// The encoded scan lines of a saved file: between the header and the
// zero byte, 12 and palette at the end.
bytes scanlines(const bytes& file) {
    // A file too short for header and tail gives an empty vector, so the comparison fails instead
    // of the iterators crossing.
    if (file.size() < 128 + 770) return {};
    return bytes(file.begin() + 128, file.end() - 770);
}

// One image and the exact bytes its rows must become, padding included.
struct encodecase {
    const char* what;
    int w, h;
    bytes pixels, encoded;
};

}  // namespace

TEST(SavePcx, EncodesRowsAsTheReaderExpects) {
    bytes hundred(100, 5), sixtyfour(64, 5), twobytwo(4, 9);
    // A run code is 192 plus the length, at most 63: 100 pixels of 5 split into 63 and 37, giving
    // 255, 5, 229, 5. With 64 pixels the one left over is below 64 and stands alone without a
    // code.
    const encodecase cases[] = {
        {"100 pixels of 5", 100, 1, hundred, {255, 5, 229, 5}},
        {"64 pixels of 5: a full run and a lone pixel", 64, 1, sixtyfour, {255, 5, 5}},
        {"lone 63 is a literal", 2, 1, {63, 7}, {63, 7}},
        {"lone 64 is a run of one", 2, 1, {64, 7}, {193, 64, 7}},
        {"lone 200 is a run of one", 2, 1, {200, 7}, {193, 200, 7}},
        {"odd width ends each row in a padding 0", 3, 1, {1, 200, 200}, {1, 194, 200, 0}},
        {"runs stop at the end of a row", 2, 2, twobytwo, {194, 9, 194, 9}},
        {"odd width over two rows", 1, 2, {64, 3}, {193, 64, 0, 3, 0}},
    };
    scratchdir d;
    const bytes pal(768, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(savepcx(d.file("e.pcx").c_str(), c.pixels.data(), c.w, c.h, pal.data()), 0);
        EXPECT_EQ(scanlines(readfile(d.file("e.pcx"))), c.encoded);
    }
}

TEST(SavePcx, WritesTheHeaderAndTrailer) {
    scratchdir d;
    bytes pal = greyramp();
    // Makes the first two palette bytes differ, so that swapped or shifted components show up; in
    // the plain ramp both are 0.
    pal[0] = 63;
    pal[1] = 1;
    const bytes px = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(savepcx(d.file("h.pcx").c_str(), px.data(), 3, 2, pal.data()), 0);
    bytes f = readfile(d.file("h.pcx"));
    // Each row is three literals and a padding 0, so two rows take 8 bytes.
    ASSERT_EQ(f.size(), 128u + 8 + 770);

    // Bytes not set below must be 0 in the file too, as the whole header is compared.
    bytes want(128, 0);
    want[0] = 10;          // manufacturer
    want[1] = 5;           // version
    want[2] = 1;           // run-length
    want[3] = 8;           // bits per pixel
    want[8] = 2;           // x max = width - 1
    want[10] = 1;          // y max = height - 1
    want[12] = 320 & 255;  // resolution 320 x 200
    want[13] = 320 >> 8;
    want[14] = 200;
    want[65] = 1;  // one plane
    want[66] = 4;  // bytes per line: width rounded up to even
    want[68] = 1;  // palette type
    EXPECT_EQ(bytes(f.begin(), f.begin() + 128), want);

    EXPECT_EQ(f[f.size() - 770], 0);
    EXPECT_EQ(f[f.size() - 769], 12);
    EXPECT_EQ(f[f.size() - 768], 252);  // 63 << 2
    EXPECT_EQ(f[f.size() - 767], 4);
    for (int i = 2; i < 768; ++i) ASSERT_EQ(f[f.size() - 768 + i], uint8_t(pal[i] << 2)) << i;
}

TEST(SavePcx, RoundTripsPixelsAndPalette) {
    scratchdir d;
    const int w = 37, h = 23;
    bytes px(w * h);
    // Short runs of up to five pixels, broken at every seventh. With the odd width, each row also
    // carries a padding byte that must not turn up among the pixels read back.
    for (int i = 0; i < w * h; ++i) px[i] = uint8_t(i % 7 == 0 ? i * 31 : (i / 5) * 3);
    bytes pal = greyramp();
    std::reverse(pal.begin(), pal.end());
    ASSERT_EQ(savepcx(d.file("r.pcx").c_str(), px.data(), w, h, pal.data()), 0);
    // No palette byte here exceeds 63, so an entry loadpcx left unwritten would still show as
    // 0xEE.
    bytes back(w * h, 0xEE), backpal(768, 0xEE);
    ASSERT_EQ(loadpcx(d.file("r.pcx").c_str(), back.data(), w, h, backpal.data()), 0);
    EXPECT_EQ(back, px);
    EXPECT_EQ(backpal, pal);
}

TEST(SavePcx, RefusesWhatItCannotCreate) {
    scratchdir d;
    const bytes px(4, 1), pal(768, 0);
    EXPECT_EQ(savepcx(d.file("missing/x.pcx").c_str(), px.data(), 2, 2, pal.data()), 1);
    std::filesystem::create_directory(d.file("adir"));
    EXPECT_EQ(savepcx(d.file("adir").c_str(), px.data(), 2, 2, pal.data()), 1);
    // 65535 rounded up to even is 65536, one more than the 16-bit bytes-per-line field holds. Only
    // four pixels are passed, so the refusal has to come before the row is read.
    EXPECT_EQ(savepcx(d.file("big.pcx").c_str(), px.data(), 65535, 1, pal.data()), 1);
    EXPECT_EQ(savepcx(d.file("neg.pcx").c_str(), px.data(), -1, 1, pal.data()), 1);
    EXPECT_EQ(d.entries(), std::vector<std::string>{"adir"});
}

// A save cut off at every interesting point reports failure and leaves the
// old file as it was, with no temporary file beside it.
TEST(SavePcx, FailedWritesLeaveTheOldFile) {
    scratchdir d;
    const std::string fn = d.file("old.pcx");
    const bytes old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    const int w = 64, h = 64;
    bytes px(w * h);
    // Neighbours always differ and are 64 or above, so each pixel is a run of one; the even width
    // adds no padding. That makes the file size exact: 128 + 8192 + 770 = 9090.
    for (int i = 0; i < w * h; ++i) px[i] = uint8_t(64 + i % 2);  // two bytes a pixel
    const bytes pal(768, 33);
    const size_t full = 128 + 2 * w * h + 770;

    for (size_t cut : {size_t(0), size_t(1), size_t(100), size_t(128), size_t(4095), size_t(4096), size_t(4097),
                       full - 770, full - 1}) {
        SCOPED_TRACE(cut);
        writefile(fn, old);
        // The limit is set in the child only, so the parent can go on writing files. The child's
        // exit status is what savepcx returned.
        EXPECT_EXIT(
            {
                k2test::limitfilesize(cut);
                _exit(savepcx(fn.c_str(), px.data(), w, h, pal.data()));
            },
            testing::ExitedWithCode(1), "");
        EXPECT_EQ(readfile(fn), old);
        EXPECT_EQ(d.entries(), std::vector<std::string>{"old.pcx"});
    }

    // With room for exactly the whole file the save succeeds, which shows that the failures above
    // came from the cut and that the size worked out is right.
    writefile(fn, old);
    EXPECT_EXIT(
        {
            k2test::limitfilesize(full);
            _exit(savepcx(fn.c_str(), px.data(), w, h, pal.data()));
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(readfile(fn).size(), full);
    EXPECT_EQ(d.entries(), std::vector<std::string>{"old.pcx"});
}

// Rows of runs of every length, saved and compared byte for byte with the
// rules applied one pixel at a time, then read back.
TEST(SavePcx, RandomRowsEncodeByTheRules) {
    eachcodec([&] {
        scratchdir d;
        // Seeded inside the lambda, so each call of it works on the same rows.
        std::mt19937 rng(3);
        const bytes pal(768, 21);
        for (int w : {1, 2, 63, 64, 65, 127, 128, 129, 301, 1000}) {
            SCOPED_TRACE(w);
            const int h = 12;
            bytes px(size_t(w) * h);
            // Runs are laid across the image without regard to row ends, so many must be cut where
            // a row stops.
            for (size_t i = 0; i < px.size();) {
                // One run in three may reach 150 pixels, which splits into 63, 63 and 24; the
                // others are 1 to 4 long.
                size_t len = rng() % 3 == 0 ? 1 + rng() % 150 : 1 + rng() % 4;
                // Half the values are 62 to 65, on both sides of the limit below which a lone
                // pixel needs no code.
                uint8_t v = uint8_t(rng() % 2 ? rng() % 256 : rng() % 4 + 62);
                for (; len && i < px.size(); --len) px[i++] = v;
            }
            bytes want;
            for (int y = 0; y < h; ++y) {
                const uint8_t* row = px.data() + size_t(y) * w;
                for (int x = 0; x < w;) {
                    int n = 1;
                    while (n < 63 && x + n < w && row[x + n] == row[x]) ++n;
                    if (n > 1 || row[x] >= 64) want.push_back(uint8_t(192 + n));
                    want.push_back(row[x]);
                    x += n;
                }
                // The padding is a byte of its own and never joins a run: a row of one 0 becomes
                // 0, 0 and not 194, 0.
                if (w % 2) want.push_back(0);
            }
            ASSERT_EQ(savepcx(d.file("w.pcx").c_str(), px.data(), w, h, pal.data()), 0);
            EXPECT_EQ(scanlines(readfile(d.file("w.pcx"))), want);
            bytes back(px.size(), 0xEE);
            ASSERT_EQ(loadpcx(d.file("w.pcx").c_str(), back.data(), w, h, nullptr), 0);
            EXPECT_EQ(back, px);
        }
    });
}

// A large image goes out in many writes: cut off before, at and after the
// first of them, or near the end, the save fails and the old file stays.
TEST(SavePcx, FailedWritesOfALargeImageLeaveTheOldFile) {
    scratchdir d;
    const std::string fn = d.file("old.pcx");
    const bytes old = {'o', 'l', 'd'};
    const int w = 1024, h = 1024;
    bytes px(size_t(w) * h);
    // From one pixel to the next the sum grows by 7 or 8, never a multiple of 64, so no two
    // neighbours are equal.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(192 + (i * 7 + i / 5) % 64);  // runs of one, two bytes each
    const bytes pal(768, 9);
    ASSERT_EQ(savepcx(fn.c_str(), px.data(), w, h, pal.data()), 0);
    const size_t full = readfile(fn).size();
    // Keeps the fixed cuts below, the largest 700001, short of the whole file.
    ASSERT_GT(full, size_t(1) << 20);
    // The full size must stay last: its save succeeds, and the file it leaves is the one read back
    // after the loop.
    for (size_t cut : {size_t(4096), size_t(258047), size_t(258048), size_t(258049), size_t(700001), full - 1, full}) {
        SCOPED_TRACE(cut);
        writefile(fn, old);
        EXPECT_EXIT(
            {
                k2test::limitfilesize(cut);
                _exit(savepcx(fn.c_str(), px.data(), w, h, pal.data()));
            },
            testing::ExitedWithCode(cut < full ? 1 : 0), "");
        // The old file has 3 bytes, so the size alone tells which of the two is there.
        EXPECT_EQ(readfile(fn).size(), cut < full ? old.size() : full);
        EXPECT_EQ(d.entries(), std::vector<std::string>{"old.pcx"});
    }
    bytes back(px.size());
    ASSERT_EQ(loadpcx(fn.c_str(), back.data(), w, h, nullptr), 0);
    EXPECT_EQ(back, px);
}
