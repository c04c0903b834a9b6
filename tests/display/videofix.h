// Shared set-up for the video tests: a fresh machine, text mode at the end.
#pragma once
#include <gtest/gtest.h>
#include <vector>
#include "display/video.h"
#include "pc/host.h"

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override { pc::reset(); }
    void TearDown() override {
        pc::set_access_log(nullptr);
        SDVideo();
        pc::reset();
    }
    static pc::Picture picture() {
        pc::Picture p;
        pc::scanout(p);
        return p;
    }
    static int at(const pc::Picture& p, int x, int y) { return p.index[size_t(y) * p.width + x]; }
    // Every pixel of the scanned picture that is not 0, as (x, y, c).
    static std::vector<std::tuple<int, int, int>> lit(const pc::Picture& p) {
        std::vector<std::tuple<int, int, int>> out;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (int c = at(p, x, y)) out.emplace_back(x, y, c);
        return out;
    }
};
