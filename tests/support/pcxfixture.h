// Helpers for tests that handle PCX files: whole files as byte vectors and
// PCX files built byte by byte.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "image/pcxcodec.h"
#include "support/files.h"

namespace pcxt {

using bytes = std::vector<uint8_t>;

// A scratch directory with its file names and its listing.
struct scratchdir : k2test::TempDir {
    std::string file(const std::string& name) const { return *this / name; }
    std::vector<std::string> entries() const { return k2test::list_dir(path()); }
};

inline bytes readfile(const std::string& fn) { return k2test::read_bytes(fn); }
inline void writefile(const std::string& fn, const bytes& b) { k2test::write_file(fn, b); }

// A 128-byte header with the fields the reader looks at.
struct pcxhdr {
    int bits = 8, encoding = 1, planes = 1;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0, bpl = 0;
};

inline bytes header(const pcxhdr& h) {
    bytes b(128, 0);
    auto put16 = [&](int at, int v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    b[0] = 10;
    b[1] = 5;
    b[2] = uint8_t(h.encoding);
    b[3] = uint8_t(h.bits);
    put16(4, h.xmin);
    put16(6, h.ymin);
    put16(8, h.xmax);
    put16(10, h.ymax);
    b[65] = uint8_t(h.planes);
    put16(66, h.bpl);
    put16(68, 1);
    return b;
}

// A whole file: header, encoded data and, when given, the trailer 12 and
// 768 palette bytes as they stand in the file.
inline bytes pcxfile(const pcxhdr& h, const bytes& data, const bytes* filepal = nullptr) {
    bytes b = header(h);
    b.reserve(b.size() + data.size() + 769);
    for (uint8_t v : data) b.push_back(v);
    if (filepal) {
        b.push_back(12);
        for (uint8_t v : *filepal) b.push_back(v);
    }
    return b;
}

// Runs f once with each codec this machine can run in use by loadpcx and
// savepcx, each run traced with the codec's name; the codec in use before
// is in use again afterwards.
template <class F>
void eachcodec(F f) {
    const pcxcodec& was = pcxcurrentcodec();
    for (const pcxcodec* const* c = pcxcodecs; *c; ++c) {
        if (!(*c)->usable()) continue;
        SCOPED_TRACE((*c)->name);
        pcxusecodec(**c);
        f();
    }
    pcxusecodec(was);
}

}  // namespace pcxt
