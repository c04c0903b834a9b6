// The run-length pixel stream: encoder, decoder, and both against each other.
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include "chr/chrcodec.h"

using bytes = std::vector<uint8_t>;

static bytes enc(const bytes& px) {
    bytes src = px.empty() ? bytes{9} : px;  // n = 0 reads the first byte
    // The encoder is given no capacity, so the buffer has the worst-case size for this pixel count
    // before the call and is cut to the returned length afterwards.
    bytes out(chrstreammax(px.size()));
    out.resize(chrencode(src.data(), px.size(), out.data()));
    return out;
}

static bytes dec(const bytes& s, size_t total, size_t* filled = nullptr) {
    // The 0xAA fill marks pixels the decoder did not write: a short stream such as {1, 2} with
    // total 4 must leave {1, 2, 0xAA, 0xAA}.
    bytes out(total, 0xAA);
    size_t n = chrdecode(s.data(), s.size(), out.data(), total);
    if (filled) *filled = n;
    return out;
}

// The parentheses matter: with braces this would be a vector of the two elements n and v.
static bytes rep(size_t n, uint8_t v) { return bytes(n, v); }
static bytes cat(std::initializer_list<bytes> l) {
    bytes r;
    for (auto& b : l) r.insert(r.end(), b.begin(), b.end());
    return r;
}

// A code is 255, count, value, with a count of at most 254. So 300 zeros split into 254 + 46, and
// 255 equal pixels leave one over, which goes out as a plain byte, while 258 leave four, enough
// for a second code.
TEST(Encoder, Table) {
    struct C {
        const char* name;
        bytes px, want;
    } cases[] = {
        {"five 7s", rep(5, 7), {255, 5, 7}},
        {"three 7s", rep(3, 7), {7, 7, 7}},
        {"two 7s", rep(2, 7), {7, 7}},
        {"four 7s", rep(4, 7), {255, 4, 7}},
        {"lone 255", {255}, {255, 1, 255}},
        {"two 255", {255, 255}, {255, 2, 255}},
        {"300 zeros", rep(300, 0), {255, 254, 0, 255, 46, 0}},
        {"254 equal", rep(254, 3), {255, 254, 3}},
        {"255 equal", rep(255, 3), {255, 254, 3, 3}},
        {"258 equal", rep(258, 3), {255, 254, 3, 255, 4, 3}},
        {"mixed", {1, 2, 2, 255, 3, 3, 3, 3, 4}, {1, 2, 2, 255, 1, 255, 255, 4, 3, 4}},
        // the fast literal path hands over at an equal pair or a 255
        {"pair after 8", {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 255, 5, 9, 1}},
        {"255 after 10",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255, 255, 255, 1, 2},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255, 3, 255, 1, 2}},
        {"run at the end", cat({{5, 6, 7, 8, 9, 10, 11, 12}, rep(20, 1)}), {5, 6, 7, 8, 9, 10, 11, 12, 255, 20, 1}},
        {"no pixels: one code from the buffer", {}, {9}},
    };
    for (auto& c : cases) EXPECT_EQ(enc(c.px), c.want) << c.name;
}

// Each row checks the whole buffer and the returned count. In the overlong row the run of nine 7s
// is cut after two because only four pixels fit, and the 5s behind it are not used.
TEST(Decoder, Table) {
    struct C {
        const char* name;
        bytes s;
        size_t total;
        bytes want;
        size_t filled;
    } cases[] = {
        {"count 0 gives nothing", {255, 0, 9, 4}, 2, {4, 0xAA}, 1},
        {"count 255", {255, 255, 6}, 255, rep(255, 6), 255},
        {"lone 255", {255, 1, 255}, 1, {255}, 1},
        {"literals and runs", {1, 255, 3, 2, 3}, 5, {1, 2, 2, 2, 3}, 5},
        {"overlong: rest dropped", {1, 2, 255, 9, 7, 5, 5}, 4, {1, 2, 7, 7}, 4},
        {"short: rest untouched", {1, 2}, 4, {1, 2, 0xAA, 0xAA}, 2},
        {"ends after 255", {1, 255}, 3, {1, 0xAA, 0xAA}, 1},
        {"ends after 255 n", {1, 255, 4}, 3, {1, 0xAA, 0xAA}, 1},
        {"no pixels wanted", {7}, 0, {}, 0},
        {"empty stream", {}, 2, {0xAA, 0xAA}, 0},
    };
    for (auto& c : cases) {
        size_t filled = 99;
        EXPECT_EQ(dec(c.s, c.total, &filled), c.want) << c.name;
        EXPECT_EQ(filled, c.filled) << c.name;
    }
}

// A byte at a time, exactly as the rules read, as an oracle for the
// word-at-a-time encoder.
static bytes plainenc(const bytes& px) {
    bytes o;
    size_t i = 0;
    while (i < px.size()) {
        uint8_t v = px[i++];
        // n counts the pixel just taken, so the loop below stops at 254 equal pixels and anything
        // beyond starts a new group.
        size_t n = 1;
        while (n <= 253 && i < px.size() && px[i] == v) n++, i++;
        // Up to three equal pixels cost no more as plain bytes than the three bytes of a code. 255
        // needs a code even when alone, because as a plain byte it would read as the start of one.
        if (v != 255 && n <= 3)
            o.insert(o.end(), n, v);
        else
            o.insert(o.end(), {255, uint8_t(n), v});
    }
    return o;
}

TEST(Stream, RandomDataMatchesTheRulesAndComesBack) {
    // The fixed seed gives the same data on each run, so the round number in a failure message is
    // enough to find the case again.
    std::mt19937 rng(1234);
    for (int round = 0; round < 600; round++) {
        // n runs from 1 to 700 and is never 0, so px[0] below exists.
        size_t n = rng() % 700 + 1;
        int kind = int(rng() % 5);
        bytes px(n);
        if (kind < 4) {  // few values give runs; 255 is common
            for (auto& p : px) {
                uint32_t r = rng();
                // Kind 0 is plain noise. Kind 1 gives 254, 255 or, as 256 wraps, 0. Kind 3 repeats
                // the first pixel, except that about one pixel in fifty is random.
                p = kind == 0   ? uint8_t(r)
                    : kind == 1 ? uint8_t(r % 3 + 254)
                    : kind == 2 ? uint8_t(r % 2)
                                : uint8_t((r % 50) ? px[0] : r);
            }
        } else {  // runs of every length from 1 to 300 at every offset
            for (size_t i = 0; i < n;) {
                size_t len = rng() % 3 ? rng() % 6 + 1 : rng() % 300 + 1;
                // The values are 253, 254, 255 and 0 (256 wraps). Neighbouring runs can draw the
                // same value and merge, so a real run may be longer than len.
                uint8_t v = uint8_t(rng() % 4 + 253);
                for (size_t k = 0; k < len && i < n; k++) px[i++] = v;
            }
        }
        bytes s = enc(px);
        ASSERT_EQ(s, plainenc(px)) << "round " << round;
        ASSERT_LE(s.size(), chrstreammax(n));
        ASSERT_EQ(dec(s, n), px) << "round " << round;
    }
}

TEST(Stream, WorstCaseIsThreeBytesAPixel) {
    bytes px(1000);
    // Alternating values prevent runs: the 500 pixels of 254 take one byte each, the 500 of 255
    // take three, 2000 bytes in all.
    for (size_t i = 0; i < px.size(); i++) px[i] = i % 2 ? 255 : 254;
    EXPECT_EQ(enc(px).size(), 500 + 1500u);
    EXPECT_EQ(enc(rep(1000, 255)).size(), 3u * 4);  // 254+254+254+238
    EXPECT_EQ(enc(bytes{255}).size(), 3u);
}

// Any stream, also with counts of 0 and 255 and codes cut off at the end,
// decodes as the rules read one byte at a time.
static size_t plaindec(const bytes& s, bytes& d, size_t total) {
    size_t sp = 0, dp = 0;
    while (sp < s.size() && dp < total) {
        uint8_t b = s[sp++];
        if (b != 255) {
            d[dp++] = b;
        } else if (sp + 2 <= s.size()) {
            // A count of 0 writes nothing, yet its two bytes are still skipped below. A run that
            // reaches total stops there.
            for (unsigned k = s[sp]; k && dp < total; k--) d[dp++] = s[sp + 1];
            sp += 2;
        } else {
            // After a 255 both the count and the value must be there; a code cut short ends the
            // decoding without writing a pixel.
            break;
        }
    }
    return dp;
}

TEST(Decoder, RandomStreamsMatchTheRules) {
    std::mt19937 rng(99);
    for (int round = 0; round < 600; round++) {
        bytes s(rng() % 2000);
        // From 10 to 60 percent of the bytes are forced to 255; the rest are random and can be 255
        // as well.
        int p255 = int(rng() % 6) + 1;  // how often a byte is 255
        for (auto& b : s) b = rng() % 10 < unsigned(p255) ? 255 : uint8_t(rng());
        // A quarter of the rounds ask for fewer than 300 pixels, so that many streams are longer
        // than needed; the others ask for up to 5999, which many streams cannot fill. Both can be
        // 0.
        size_t total = rng() % 4 ? rng() % 6000 : rng() % 300;
        bytes want(total, 0xAA), got(total, 0xAA);
        size_t nw = plaindec(s, want, total);
        size_t ng = chrdecode(s.data(), s.size(), got.data(), total);
        ASSERT_EQ(ng, nw) << "round " << round;
        // Comparing the whole buffers also covers the 0xAA tail, so a pixel written beyond the
        // returned count fails the test.
        ASSERT_EQ(got, want) << "round " << round;
    }
}
