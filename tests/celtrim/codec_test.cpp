// The pixel stream and the decimal reading, called in-process.
#include "celtrim.h"

#include <gtest/gtest.h>

#include <vector>

using bytes = std::vector<uint8_t>;

// Calls the encoder, the decoder and the argument reading directly, without files or a process.
// Small tables give the exact stream for each run rule, and longer runs are encoded and decoded
// again to check that both sides agree. The decoder is also fed streams the encoder would not
// produce, such as counts of 0 or 255 and codes cut short. The last tests cover how numbers are
// clamped and how parsed arguments add up in one ctamounts.
static bytes encode(const bytes& px) {
    bytes in = px;
    in.push_back(0);  // the spare byte
    bytes out(ctencodebound(px.size()));
    out.resize(ctencode(in.data(), px.size(), out.data()));
    return out;
}

// Parentheses matter here: braces would build a vector of the two values n and v.
static bytes run(size_t n, uint8_t v) { return bytes(n, v); }

static bytes cat(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CtEncode, RunRules) {
    // 255 introduces a count and a value, so a pixel of 255 needs a code even when alone. Other
    // values are coded from 4 in a row, as 3 would save nothing. A count stops at 254: 300 pixels
    // become 254 and 46.
    struct {
        bytes pixels, stream;
    } cases[] = {
        {run(5, 7), {255, 5, 7}},
        {run(3, 7), {7, 7, 7}},
        {run(2, 7), {7, 7}},
        {run(4, 7), {255, 4, 7}},
        {run(1, 255), {255, 1, 255}},
        {run(2, 255), {255, 2, 255}},
        {run(300, 0), {255, 254, 0, 255, 46, 0}},
        {run(254, 9), {255, 254, 9}},
        {run(255, 9), {255, 254, 9, 9}},
        {cat(run(254, 9), run(4, 9)), {255, 254, 9, 255, 4, 9}},
        {{1, 2, 2, 3, 3, 3, 255, 4}, {1, 2, 2, 3, 3, 3, 255, 1, 255, 4}},
        {{}, {0}},  // no pixels: one code from the spare byte
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.pixels), c.stream) << "pixels: " << c.pixels.size();
}

TEST(CtEncode, LongStretchesSplitAtEveryRunLimit) {
    // Runs that cross the 8-byte steps of the run search at odd places.
    for (size_t n : {7u, 8u, 9u, 15u, 16u, 17u, 253u, 508u, 509u, 1000u}) {
        // Different pixels on both sides fix the ends of the run and push its start off an 8-byte
        // boundary.
        bytes px = cat(cat({1}, run(n, 5)), {6});
        bytes s = encode(px);
        bytes decoded(px.size());
        ASSERT_TRUE(ctdecode(s.data(), s.size(), decoded.data(), decoded.size())) << n;
        EXPECT_EQ(decoded, px) << n;
        size_t full = n / 254, rest = n % 254;
        // Each full 254 costs 3 bytes, a rest of up to 3 is written plainly, and a longer one
        // costs 3. For 509 that is 2 full runs and a rest of 1: 2 + 6 + 1 = 9 with the two outer
        // pixels.
        size_t restlen = rest == 0 ? 0 : rest <= 3 ? rest : 3;
        EXPECT_EQ(s.size(), 2 + 3 * full + restlen) << n;
    }
}

TEST(CtDecode, Codes) {
    struct {
        bytes stream;
        size_t total;
        bool ok;
        bytes pixels;
    } cases[] = {
        {{255, 0, 7, 1}, 1, true, {1}},  // a count of 0 makes no pixel
        {{255, 255, 3}, 255, true, run(255, 3)},
        {{255, 1, 255}, 1, true, {255}},
        {{1, 2, 3, 4, 255, 9, 9}, 2, true, {1, 2}},  // the rest is dropped
        {{255, 5, 8}, 3, true, {8, 8, 8}},
        {{1, 2}, 3, false, {}},       // ends early
        {{1, 255, 4}, 5, false, {}},  // ends inside a run code
        {{1, 255}, 1, true, {1}},     // a cut code after the last pixel
        {{}, 0, true, {}},
    };
    for (const auto& c : cases) {
        // One guard byte after the pixels shows whether a run that is longer than the space left
        // is cut in time.
        bytes px(c.total + 1, 0xEE);
        EXPECT_EQ(ctdecode(c.stream.data(), c.stream.size(), px.data(), c.total), c.ok);
        EXPECT_EQ(px[c.total], 0xEE) << "wrote past the pixels";
        // After a failure the pixels may be partly filled, so they are not compared.
        if (c.ok) {
            EXPECT_EQ(bytes(px.begin(), px.begin() + long(c.total)), c.pixels);
        }
    }
}

TEST(CtDecode, StreamLengthBoundsThePixels) {
    // An upper bound from the length alone: 3 bytes make at most 255 pixels and each byte left
    // over one more, so 5 bytes reach 257.
    EXPECT_TRUE(ctstreamcanfill(3, 255));
    EXPECT_FALSE(ctstreamcanfill(3, 256));
    EXPECT_TRUE(ctstreamcanfill(5, 257));
    EXPECT_FALSE(ctstreamcanfill(5, 258));
    EXPECT_FALSE(ctstreamcanfill(0, 1));
    EXPECT_TRUE(ctstreamcanfill(0, 0));
}

TEST(CtReadDec, Rules) {
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"5", 5},
        {"  \t12", 12},
        {"+7", 7},
        {"-3", -3},
        {"12ab", 12},
        {"", 0},
        {"x", 0},
        {"-", 0},
        {"+-4", 0},
        {"007", 7},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
        {" - 4", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ctreaddec(c.text), c.value) << '"' << c.text << '"';
}

TEST(CtParseArg, FormsAndSides) {
    ctamounts a;
    EXPECT_TRUE(ctparsearg("-l-2147483648", &a));
    // The number is the lowest 32-bit value, and its negation fits only in a wider type.
    EXPECT_EQ(a.ladd, 2147483648LL) << "no overflow when negating";
    EXPECT_TRUE(ctparsearg("+B9", &a));
    EXPECT_EQ(a.badd, 9);
    for (const char* bad : {"+l", "l5", "*l4", "+x4", "", "+", "++5"}) EXPECT_FALSE(ctparsearg(bad, &a)) << bad;
    // The refused forms must leave the earlier amounts untouched.
    EXPECT_EQ(a.ladd, 2147483648LL);
    EXPECT_EQ(a.radd, 0);
    EXPECT_EQ(a.tadd, 0);
    EXPECT_EQ(a.badd, 9);
}
