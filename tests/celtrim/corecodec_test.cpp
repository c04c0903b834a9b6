// celtrim keeps a run-length codec of its own: for the same pixels it
// gives the very bytes the character core's gives, whole or in pieces,
// and each decodes the other's stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "celtrim.h"
#include "chr/chrcodec.h"

namespace {

using bytes = std::vector<uint8_t>;

// Both encoders may read the byte behind the last pixel.
bytes withspare(const bytes& px) {
    bytes in = px;
    in.push_back(0);
    return in;
}

bytes corestream(const bytes& px) {
    bytes in = withspare(px), out(chrstreammax(px.size()));
    out.resize(chrencode(in.data(), px.size(), out.data()));
    return out;
}

bytes celtrimstream(const bytes& px) {
    bytes in = withspare(px), out(ctencodebound(px.size()));
    out.resize(ctencode(in.data(), px.size(), out.data()));
    return out;
}

// The streaming encoder of the resize, fed `step` pixels at a time.
bytes celtrimpieces(const bytes& px, size_t step) {
    bytes out(ctencodebound(px.size()));
    ctencoder e;
    e.out = out.data();
    for (size_t at = 0; at < px.size(); at += step) ctencpush(&e, px.data() + at, std::min(step, px.size() - at));
    out.resize(ctencfinish(&e, 0));
    return out;
}

// Runs of every length around the limits of a run code, of a literal
// value, of 0 and of the run mark 255, between other pixels; and noise.
std::vector<bytes> patterns() {
    std::vector<bytes> all = {{}, {0}, {255}, {255, 255}, {7, 255, 7}};
    for (uint8_t v : {uint8_t(0), uint8_t(7), uint8_t(254), uint8_t(255)})
        for (size_t n : {1, 2, 3, 4, 5, 253, 254, 255, 256, 257, 508, 509, 1000}) {
            bytes px(1, uint8_t(v + 1));
            px.insert(px.end(), n, v);
            px.push_back(uint8_t(v + 1));
            all.push_back(px);
            all.emplace_back(n, v);
        }
    std::mt19937 rng(21);
    bytes noise(5000), runs;
    for (uint8_t& b : noise) b = uint8_t(rng());
    all.push_back(noise);
    const uint8_t values[] = {0, 7, 255};
    while (runs.size() < 20000) runs.insert(runs.end(), 1 + rng() % 600, values[rng() % 3]);
    all.push_back(runs);
    return all;
}

TEST(CoreCodec, CeltrimAndTheCoreMakeTheSameStream) {
    for (const bytes& px : patterns()) {
        SCOPED_TRACE(::testing::Message() << px.size() << " pixels, first " << (px.empty() ? -1 : px[0]));
        const bytes core = corestream(px);
        EXPECT_EQ(celtrimstream(px), core);
        for (size_t step : {size_t(1), size_t(7), size_t(254)}) EXPECT_EQ(celtrimpieces(px, step), core) << step;

        bytes back(px.size() + 1, 0xEE);
        EXPECT_EQ(chrdecode(core.data(), core.size(), back.data(), px.size()), px.size());
        EXPECT_TRUE(std::equal(px.begin(), px.end(), back.begin()));
        bytes theirs(px.size() + 1, 0xEE);
        EXPECT_TRUE(ctdecode(core.data(), core.size(), theirs.data(), px.size()));
        EXPECT_TRUE(std::equal(px.begin(), px.end(), theirs.begin()));
    }
}

}  // namespace
