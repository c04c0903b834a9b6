// CHR files built and read byte by byte, for tests: the pieces of the K2
// format, whole K2 version 1 and 2 files of a character, and a reader of the
// version 2 files the programs write. Written from the format, not with the
// code under test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace k2test {

using bytes = std::vector<uint8_t>;

// Little-endian numbers, appended to bytes or to a string.
template <class B>
void put16(B& b, int v) {
    using T = typename B::value_type;
    b.push_back(T(uint8_t(v)));
    b.push_back(T(uint8_t(unsigned(v) >> 8)));
}
template <class B>
void put32(B& b, int64_t v) {
    using T = typename B::value_type;
    for (int k = 0; k < 4; k++) b.push_back(T(uint8_t(uint64_t(v) >> (8 * k))));
}
// A script record: its length with the zero byte, the text, the zero byte.
template <class B>
void puttext(B& b, const std::string& t) {
    put32(b, int64_t(t.size()) + 1);
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
}

// The 15-byte K2 header.
inline bytes k2header(int version, int w, int h, int hx, int hy, int hw, int hh, int frames) {
    bytes b{uint8_t(version)};
    for (int v : {w, h, hx, hy, hw, hh, frames}) put16(b, v);
    return b;
}

// A character as a file holds it. The defaults are the built-in template's
// shape (30 frames of 16 x 32, hotspot 0, 16, 16, 16) with no pixels.
struct chrfile {
    int w = 16, h = 32, frames = 30;
    int hx = 0, hy = 16, hw = 16, hh = 16;
    bytes px;                    // frames * h * w: frame after frame, row after row
    int idle[4] = {0, 0, 0, 0};  // left, right, up, down
    std::string scripts[4];      // text form, e.g. F0W10F1W10
    size_t index(int f, int x, int y) const { return (size_t(f) * size_t(h) + size_t(y)) * size_t(w) + size_t(x); }
    uint8_t& at(int f, int x, int y) { return px[index(f, x, y)]; }
    uint8_t at(int f, int x, int y) const { return px[index(f, x, y)]; }
};

// A character of the given shape with every pixel 0.
inline chrfile blank(int w = 16, int h = 32, int frames = 30) {
    chrfile c;
    c.w = w;
    c.h = h;
    c.frames = frames;
    c.px.assign(size_t(w) * size_t(h) * size_t(frames), 0);
    return c;
}

// K2 version 1: raw pixels, the four scripts, the idle frames as records
// of the form F<n>W10.
inline bytes k2v1(const chrfile& c) {
    bytes b = k2header(1, c.w, c.h, c.hx, c.hy, c.hw, c.hh, c.frames);
    b.insert(b.end(), c.px.begin(), c.px.end());
    for (const std::string& t : c.scripts) puttext(b, t);
    for (int f : c.idle) {
        std::string t(1, 'F');
        t += std::to_string(f);
        t += "W10";
        puttext(b, t);
    }
    return b;
}

// K2 version 2. The stream is written plainly (one byte a pixel, 255 as a
// run code of one), not as the programs would pack it.
inline bytes k2v2(const chrfile& c) {
    bytes b = k2header(2, c.w, c.h, c.hx, c.hy, c.hw, c.hh, c.frames);
    bytes stream;
    for (uint8_t p : c.px) {
        if (p == 255)
            stream.insert(stream.end(), {255, 1, 255});
        else
            stream.push_back(p);
    }
    put32(b, int64_t(stream.size()));
    b.insert(b.end(), stream.begin(), stream.end());
    for (int i : c.idle) put32(b, i);
    for (const std::string& t : c.scripts) puttext(b, t);
    return b;
}

// A K2 version 2 file taken apart.
struct k2parts {
    bytes header;  // 15 bytes
    bytes stream;
    bytes tail;           // idle frames and script records
    chrfile chr;          // sizes, hotspot and decoded pixels; idle and scripts when tailok
    bool ok = false;      // a version 2 header and a stream that decodes to exactly the pixels
    bool tailok = false;  // and four idle frames and four script records after it
};

namespace detail {
inline uint32_t get(const bytes& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; i++) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}
}  // namespace detail

inline k2parts readk2(const bytes& file) {
    k2parts k;
    if (file.size() < 19 || file[0] != 2) return k;
    k.header.assign(file.begin(), file.begin() + 15);
    // Sizes and the frame count unsigned (celtrim goes up to 65535), the
    // hotspot signed.
    k.chr.w = int(detail::get(file, 1, 2));
    k.chr.h = int(detail::get(file, 3, 2));
    int* hot[4] = {&k.chr.hx, &k.chr.hy, &k.chr.hw, &k.chr.hh};
    for (int i = 0; i < 4; i++) *hot[i] = int16_t(detail::get(file, 5 + 2 * size_t(i), 2));
    k.chr.frames = int(detail::get(file, 13, 2));
    size_t len = detail::get(file, 15, 4);
    if (file.size() - 19 < len) return k;
    k.stream.assign(file.begin() + 19, file.begin() + 19 + long(len));
    k.tail.assign(file.begin() + 19 + long(len), file.end());
    bytes& px = k.chr.px;
    for (size_t i = 0; i < k.stream.size(); i++) {
        if (k.stream[i] != 255) {
            px.push_back(k.stream[i]);
        } else if (i + 2 < k.stream.size()) {
            px.insert(px.end(), k.stream[i + 1], k.stream[i + 2]);
            i += 2;
        } else {
            return k;
        }
    }
    size_t total = size_t(k.chr.w) * size_t(k.chr.h) * size_t(k.chr.frames);
    if (total == 0 && px.size() == 1) px.clear();  // the one code of a character without pixels
    k.ok = px.size() == total;
    if (!k.ok) return k;
    const bytes& t = k.tail;
    size_t p = 16;
    if (t.size() < p) return k;
    for (int i = 0; i < 4; i++) k.chr.idle[i] = int32_t(detail::get(t, 4 * size_t(i), 4));
    for (std::string& s : k.chr.scripts) {
        if (t.size() - p < 4) return k;
        int32_t l = int32_t(detail::get(t, p, 4));
        p += 4;
        if (l < 0 || t.size() - p < size_t(l)) return k;
        s.assign(t.begin() + long(p), t.begin() + long(p) + (l > 0 ? l - 1 : 0));
        p += size_t(l);
    }
    k.tailok = true;
    return k;
}

}  // namespace k2test
