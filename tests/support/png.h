// Reads an 8-bit indexed PNG (the headless host's screenshots).
#pragma once
#include <png.h>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace k2test {

// Loads a palette PNG as raw indices and colours, with no conversion to true colour. The outer
// function owns the file handle and the error text, while the inner one drives libpng and destroys
// its structs on each way out. libpng reports fatal errors by a jump, so a false result can leave
// the image partly filled.
struct IndexedPng {
    int width = 0, height = 0;
    std::vector<uint8_t> index;    // width*height palette indices, row after row
    std::vector<uint8_t> palette;  // 3 bytes (8-bit red, green, blue) per entry
    // Unchecked, so x and y must lie inside the picture. With width 4, at(1, 2) reads index[2 * 4
    // + 1], which is index[9].
    uint8_t at(int x, int y) const { return index[size_t(y) * size_t(width) + size_t(x)]; }
    int entries() const { return int(palette.size() / 3); }
};

namespace detail {
inline bool read_png_rows(FILE* f, IndexedPng& img, std::string& err) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        err = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        err = "out of memory";
        return false;
    }
    // With no error callbacks given, libpng jumps back here on a fatal error, so this must come
    // before the first read.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = "not a readable PNG";
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = "not an 8-bit indexed PNG";
        return false;
    }
    img.width = int(png_get_image_width(png, info));
    img.height = int(png_get_image_height(png, info));
    png_colorp pal = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &pal, &n);
    img.palette.clear();
    for (int i = 0; i < n; ++i) {
        img.palette.push_back(pal[i].red);
        img.palette.push_back(pal[i].green);
        img.palette.push_back(pal[i].blue);
    }
    img.index.assign(size_t(img.width) * size_t(img.height), 0);
    // Seven passes for an interlaced file, otherwise one. Later passes fill in pixels between
    // those already read, so a row must reuse its buffer.
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < img.height; ++y)
            png_read_row(png, img.index.data() + size_t(y) * size_t(img.width), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
}  // namespace detail

// False with err set when the file is missing or not an 8-bit indexed PNG.
inline bool read_indexed_png(const std::string& path, IndexedPng& img, std::string* err = nullptr) {
    std::string e;
    FILE* f = std::fopen(path.c_str(), "rb");
    bool ok = false;
    if (!f) {
        e = "cannot open " + path;
    } else {
        ok = detail::read_png_rows(f, img, e);
        std::fclose(f);
    }
    if (err) *err = e;
    return ok;
}

}  // namespace k2test
