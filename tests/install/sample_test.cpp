// The sample character and the icons kept in the tree: what they hold, and
// that they are still what the generator (mkart) makes.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chr/chrcodec.h"
#include "chr/chrfile.h"
#include "support/files.h"
#include "support/run.h"

namespace {

const std::string kSample = std::string(K2_SOURCE_DIR) + "/examples/walker.chr";
const std::string kIcons = std::string(K2_SOURCE_DIR) + "/data/icons/";

std::string text(const chrchar& c, int s) {
    char buf[kScriptTextMax];
    scripttext(c.ops[s].list, c.qn[s].quan, buf, sizeof buf);
    return buf;
}

const uint8_t* frame(const chrchar& c, int f) { return c.pix.get() + size_t(f) * c.frmsize(); }

// The RGBA pixels of a PNG, empty when it cannot be read.
std::vector<uint8_t> rgba(const std::string& path, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
    w = int(img.width);
    h = int(img.height);
    return px;
}

TEST(Sample, IsAWalkingFigureInFourDirections) {
    chrchar c;
    ASSERT_EQ(chrreadfile(kSample.c_str(), c).fault, chrfault::none);
    EXPECT_EQ(c.frames, 12);
    EXPECT_EQ(c.width, 24);
    EXPECT_EQ(c.height, 32);
    EXPECT_EQ(std::vector<int>({c.hotx, c.hoty, c.hotw, c.hoth}), std::vector<int>({4, 16, 16, 16}));
    // Frames go down, up, right, left, three each; the first of each stands.
    const int first[4] = {9, 6, 3, 0};  // left, right, up, down
    for (int s = 0; s < 4; ++s) {
        const int b = first[s];
        EXPECT_EQ(c.idle[s], b) << "idle frame " << s;
        char want[64];
        std::snprintf(want, sizeof want, "F%dW15F%dW15F%dW15F%dW15", b + 1, b, b + 2, b);
        EXPECT_EQ(text(c, s), want) << "script " << s;
    }
    // Every frame is drawn, no two are alike, and the left frames are the
    // right ones mirrored.
    for (int f = 0; f < 12; ++f) {
        size_t drawn = 0;
        for (size_t i = 0; i < c.frmsize(); ++i) drawn += frame(c, f)[i] != 0;
        EXPECT_GT(drawn, c.frmsize() / 5) << "frame " << f;
        for (int g = 0; g < f; ++g)
            EXPECT_NE(std::memcmp(frame(c, f), frame(c, g), c.frmsize()), 0) << "frames " << g << " and " << f;
    }
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(frame(c, 9 + k)[y * 24 + x], frame(c, 6 + k)[y * 24 + 23 - x])
                    << "frame " << 9 + k << " at " << x << ", " << y;
}

TEST(Sample, IsWhatTheCharacterCoreWritesForIt) {
    chrchar c;
    ASSERT_EQ(chrreadfile(kSample.c_str(), c).fault, chrfault::none);
    k2test::TempDir dir;
    ASSERT_EQ(chrwritefile((dir / "again.chr").c_str(), chrviewof(c)), 0);
    EXPECT_EQ(k2test::read_file(dir / "again.chr"), k2test::read_file(kSample));
}

TEST(Sample, AndIconsAreWhatTheGeneratorMakes) {
    k2test::TempDir dir;
    k2test::RunResult r = k2test::run(MKART_BIN, {dir / "walker.chr", dir / "64.png", dir / "256.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(k2test::read_file(dir / "walker.chr"), k2test::read_file(kSample));
    for (int size : {64, 256}) {
        int w = 0, h = 0, kw = 0, kh = 0;
        std::vector<uint8_t> made = rgba(dir / (std::to_string(size) + ".png"), w, h);
        std::vector<uint8_t> kept = rgba(kIcons + "k2chr-" + std::to_string(size) + ".png", kw, kh);
        ASSERT_FALSE(kept.empty()) << "icon " << size;
        EXPECT_EQ(kw, size);
        EXPECT_EQ(kh, size);
        EXPECT_TRUE(made == kept) << "the kept " << size << "-pixel icon is not what mkart draws";
        // Transparent corners, an opaque middle.
        EXPECT_EQ(kept[3], 0);
        EXPECT_EQ(kept[(size_t(size / 2) * size_t(size) + size_t(size / 2)) * 4 + 3], 255);
    }
}

}  // namespace
