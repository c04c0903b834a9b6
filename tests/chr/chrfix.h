// Shared fixture of the character file tests: a scratch directory and a
// character set up in the globals.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "chr/chr.h"
#include "support/files.h"
#include "support/k2file.h"

using k2test::bytes;
using k2test::k2header;
using k2test::put16;
using k2test::put32;
using k2test::puttext;
using k2test::read_bytes;
using k2test::write_file;

// A K2 v2 file of one 2x2 frame, pixels 1 2 3 4, after the given head.
inline bytes smallv2(const bytes& head) {
    bytes b = head;
    put32(b, 4);
    b.insert(b.end(), {1, 2, 3, 4});
    for (int v : {3, 2, 1, 0}) put32(b, v);
    for (const char* t : {"F0W5", "", "F1", "W9F0"}) puttext(b, t);
    return b;
}

// Script s as text, read back from the globals.
inline std::string scriptstr(int s) {
    std::string t;
    for (int i = 0; i < 200 && scrops[s].list[i] != 255; i++)
        t += char(scrops[s].list[i]) + std::to_string(squant[s].quan[i]);
    return t;
}
inline void setscript(int s, const std::string& ops) {  // "F1W10" style, one digit group per op
    int n = 0;
    for (size_t i = 0; i < ops.size();) {
        scrops[s].list[n] = uint8_t(ops[i++]);
        size_t j = i;
        while (j < ops.size() && ops[j] >= '0' && ops[j] <= '9') j++;
        squant[s].quan[n++] = uint16_t(std::stoul(ops.substr(i, j - i)));
        i = j;
    }
    scrops[s].list[n] = 255;
}

class ChrTest : public ::testing::Test {
protected:
    k2test::TempDir scratch;
    std::string dir = scratch.path();
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        chrtype = 0;
        std::snprintf(cfname, sizeof cfname, "%s", "DEFAULT.CHR");
        cfront = cfname;
        make(3, 4, 2);
        for (int s = 0; s < 8; s++) setscript(s, "");
    }
    void TearDown() override {
        std::free(cdata);
        cdata = nullptr;
    }
    std::string path(const std::string& n) const { return dir + "/" + n; }
    // A character of the given shape with pixel i of the block = fill(i).
    void make(int frames, int w, int h, uint8_t (*fill)(size_t) = nullptr) {
        std::free(cdata);
        cframes = frames;
        cwidth = w;
        cheight = h;
        cfrmsize = w * h;
        size_t n = size_t(frames + 1) * size_t(cfrmsize) + 1;
        cdata = static_cast<uint8_t*>(std::calloc(n, 1));
        if (fill)
            for (size_t i = 0; i < size_t(frames) * size_t(cfrmsize); i++) cdata[i] = fill(i);
        chotx = choty = chotw = choth = 0;
        cfleft = cfright = cfup = cfdown = 0;
    }
    bytes pixels() const { return bytes(cdata, cdata + size_t(cframes) * size_t(cfrmsize)); }
};
