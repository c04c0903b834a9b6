// Indexed PNG writer (libpng), written to a temporary file and renamed.
#include "host/headless/pngshot.h"

#include <png.h>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace headless {

namespace {

// Writes a screen of palette indices as a PNG under a temporary name, then renames it to the
// wanted path. The outer function owns the file and the error text, and the encoder owns the
// libpng structures. When libpng fails, its callback stores the message in a PngError and jumps
// back into the encoder, which frees its structures and returns false.
struct PngError {
    const char* text = nullptr;
};

// libpng requires that an error handler does not return. The jump lands at the setjmp in encode,
// which frees the structures.
void on_error(png_structp png, png_const_charp msg) {
    auto* e = static_cast<PngError*>(png_get_error_ptr(png));
    e->text = msg;
    longjmp(png_jmpbuf(png), 1);
}

// Given instead of null, which would make libpng print its warnings on stderr.
void on_warning(png_structp, png_const_charp) {}

// Everything libpng touches between setjmp and longjmp lives here, so
// nothing with a destructor is skipped by the jump.
bool encode(FILE* f, int width, int height, const uint8_t* index, const uint8_t dac[768], PngError& err) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, on_error, on_warning);
    if (!png) {
        err.text = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        err.text = "out of memory";
        return false;
    }
    // Returns 0 when first called and nonzero after a jump from on_error, which has set err.text
    // by then. It must run before the libpng calls below, as they may jump here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    for (int i = 0; i < 256; ++i) {
        // Entry i takes bytes 3i to 3i+2. A component of 32 becomes 4*32 + 2 = 130, and 63 becomes
        // 252 + 3 = 255.
        pal[i].red = dac_to_8bit(dac[3 * i]);
        pal[i].green = dac_to_8bit(dac[3 * i + 1]);
        pal[i].blue = dac_to_8bit(dac[3 * i + 2]);
    }
    png_set_PLTE(png, info, pal, 256);
    png_write_info(png, info);
    // Rows follow each other without padding: at width 320, row 2 starts at index 640.
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(index + size_t(y) * size_t(width)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_indexed_png(const std::string& path, int width, int height, const uint8_t* index, const uint8_t dac[768],
                       std::string& error) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        error = std::string("cannot create ") + tmp + ": " + std::strerror(errno);
        return false;
    }
    PngError err;
    bool ok = encode(f, width, height, index, dac, err);
    if (!ok) error = std::string("cannot write ") + path + ": " + (err.text ? err.text : "error");
    // Buffered bytes may reach the disk only here, so a full disk can show up after encode has
    // succeeded.
    if (ok && (std::fflush(f) != 0 || std::ferror(f))) {
        error = std::string("cannot write ") + path + ": " + std::strerror(errno);
        ok = false;
    }
    // fclose stands first so that the file is closed after a failure too. Testing ok keeps the
    // earlier error text.
    if (std::fclose(f) != 0 && ok) {
        error = std::string("cannot write ") + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = std::string("cannot rename ") + tmp + " to " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

}  // namespace headless
