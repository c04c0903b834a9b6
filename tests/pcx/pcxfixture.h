// Small helpers for tests that handle PCX files: a scratch directory, whole
// files as byte vectors, and PCX files built byte by byte.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pcxt {

using bytes = std::vector<uint8_t>;

// A fresh directory, removed with everything in it at the end of the test.
struct scratchdir {
    std::filesystem::path path;
    scratchdir() {
        std::string t = (std::filesystem::temp_directory_path() / "k2pcxXXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        path = t;
    }
    ~scratchdir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(path)) v.push_back(e.path().filename().string());
        return v;
    }
};

inline bytes readfile(const std::string& fn) {
    std::ifstream in(fn, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writefile(const std::string& fn, const bytes& b) {
    std::ofstream out(fn, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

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

}  // namespace pcxt
