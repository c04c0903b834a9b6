// Shared pieces of the chrconv tests: characters and their files, running
// the program, and reading and writing the images it trades in.
#pragma once
#include <gif_lib.h>
#include <png.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "cfg/palette.h"
#include "chr/chrcodec.h"
#include "chr/chrfile.h"
#include "support/files.h"
#include "support/png.h"
#include "support/run.h"

namespace cct {

using bytes = std::vector<uint8_t>;

inline bytes readbytes(const std::string& p) {
    // Goes through std::string because that is what read_file returns. As uint8_t a byte 0xFF
    // compares as 255, whatever the sign of char.
    std::string s = k2test::read_file(p);
    return bytes(s.begin(), s.end());
}
inline void writebytes(const std::string& p, const bytes& b) {
    // ASSERT_TRUE returns from this function alone, and needs it to be void: after a failed write
    // the calling test goes on, with the failure recorded.
    ASSERT_TRUE(k2test::write_file(p, std::string(b.begin(), b.end()))) << p;
}

// A character as the tests describe it.
struct testchr {
    int frames = 1, w = 1, h = 1;
    // Hotspot x, y, width and height, in the order v1bytes writes them.
    int hot[4] = {0, 0, 1, 1};
    int32_t idle[4] = {0, 0, 0, 0};
    std::string scripts[4];
    // May stay empty: tochar then supplies zeroed memory for one frame, enough for the default
    // single frame.
    bytes pix;  // frames * w * h
};

// Pixels that exercise the codecs: runs, lone 255s, zeros, noise.
inline testchr pattern(int frames, int w, int h, unsigned seed = 1) {
    testchr t;
    t.frames = frames;
    t.w = w;
    t.h = h;
    t.hot[0] = 1;
    t.hot[1] = 2;
    t.hot[2] = w;
    t.hot[3] = h;
    t.pix.resize(size_t(frames) * w * h);
    for (size_t i = 0; i < t.pix.size(); ++i) {
        // Unsigned arithmetic wraps, so one seed gives the same pixels on each run. The next line
        // takes the upper bits, as the low bits of such a generator repeat in short cycles.
        seed = seed * 1103515245u + 12345u;
        unsigned r = seed >> 16;
        // The tests for 0 and 255 break up a base of nine equal bytes at a time: i from 0 to 8
        // gives 0, from 9 to 17 gives 1. In a character of 8 pixels i / 9 stays 0, so it holds
        // nothing but 0 and 255.
        t.pix[i] = r % 5 == 0 ? 0 : r % 7 == 0 ? 255 : uint8_t(i / 9 % 256);
    }
    return t;
}

inline chrchar tochar(const testchr& t) {
    chrchar c;
    c.frames = t.frames;
    c.width = t.w;
    c.height = t.h;
    c.hotx = t.hot[0];
    c.hoty = t.hot[1];
    c.hotw = t.hot[2];
    c.hoth = t.hot[3];
    std::memcpy(c.idle, t.idle, sizeof c.idle);
    for (int s = 0; s < 4; ++s) parsescript(t.scripts[s].data(), t.scripts[s].size(), c.ops[s].list, c.qn[s].quan);
    // Room for the pixels, one frame more and one byte, all zeroed. With pix empty and a size of 1
    // x 1 that is 2 bytes, so the request is above zero even for a character of no frames.
    c.pix.reset(static_cast<uint8_t*>(std::calloc(t.pix.size() + size_t(t.w) * t.h + 1, 1)));
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!t.pix.empty()) std::memcpy(c.pix.get(), t.pix.data(), t.pix.size());
    return c;
}

// K2 version 2, as the writer makes it.
inline void writev2(const std::string& p, const testchr& t) {
    chrchar c = tochar(t);
    ASSERT_EQ(chrwritefile(p.c_str(), chrviewof(c)), 0) << p;
}

// K2 version 1: raw pixels, scripts, idle frames as texts.
inline bytes v1bytes(const testchr& t) {
    // The first byte is the version. Nothing here checks the sizes, so tests can build files
    // outside the limits, such as a frame 501 pixels wide.
    bytes b{1};
    // Low byte first: 501 is 0x01F5 and becomes F5 01.
    auto add16 = [&](int v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(unsigned(v) >> 8));
    };
    auto add32 = [&](int64_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint64_t(v) >> (8 * k)));
    };
    // The length counts the closing zero: an empty text is 01 00 00 00 00, and an idle frame of 3
    // is 03 00 00 00 'F' '3' 00.
    auto text = [&](const std::string& s) {
        add32(int64_t(s.size()) + 1);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    };
    for (int v : {t.w, t.h, t.hot[0], t.hot[1], t.hot[2], t.hot[3], t.frames}) add16(v);
    b.insert(b.end(), t.pix.begin(), t.pix.end());
    for (const std::string& s : t.scripts) text(s);
    for (int32_t v : t.idle) text(std::string(1, 'F').append(std::to_string(v)));
    return b;
}

// What the editor's quick save writes for the character in file p.
inline bytes quicksave(const std::string& p) {
    chrchar c;
    // EXPECT, since ASSERT would need a void function. After a failed read the save still runs,
    // and the caller compares whatever bytes it gave.
    EXPECT_EQ(chrreadfile(p.c_str(), c).fault, chrfault::none) << p;
    std::string out = p + ".quicksave";
    EXPECT_EQ(chrwritefile(out.c_str(), chrviewof(c)), 0);
    bytes b = readbytes(out);
    // With the extra file gone, a later listdir of the same directory sees what it saw before.
    std::filesystem::remove(out);
    return b;
}

// For programs other than chrconv itself, such as sh or script, so that they too resolve relative
// names in dir.
inline k2test::RunOptions incwd(const std::string& dir) {
    k2test::RunOptions o;
    o.cwd = dir;
    return o;
}

inline k2test::RunResult chrconv(const std::string& dir, const std::vector<std::string>& args,
                                 std::vector<std::string> env = {}) {
    k2test::RunOptions o;
    // With dir as the working directory the tests pass relative names, and can match whole
    // messages without knowing the path of the temporary directory.
    o.cwd = dir;
    o.env = std::move(env);
    return k2test::run(CHRCONV_BIN, args, o);
}

// The names in a directory, sorted.
inline std::vector<std::string> listdir(const std::string& dir) {
    std::vector<std::string> v;
    // Names without their path; subdirectories are listed but not entered. The iterator promises
    // no order, and callers compare whole lists, hence the sort.
    for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// The default palette in 8-bit values, as sheets carry it.
inline bytes defaultrgb() {
    bytes b(768);
    // Widens 6 bits to 8 so that both ends are reached: 63 gives 252 + 3 = 255, 16 gives 64 + 1 =
    // 65, and 0 stays 0.
    for (int i = 0; i < 768; ++i) b[size_t(i)] = uint8_t(4 * (kavetpal[i] & 63) + (kavetpal[i] & 63) / 16);
    return b;
}

// Writes a PNG of colour type type (PNG_COLOR_TYPE_RGBA, _RGB, _GRAY,
// _GRAY_ALPHA) and depth 8 or 16 from 8-bit RGBA pixels.
inline void writepng(const std::string& path, int w, int h, const bytes& rgba, int type = PNG_COLOR_TYPE_RGBA,
                     int depth = 8) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this branch does the cleanup for the libpng
    // calls below it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        FAIL() << "libpng";
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Asks for samples with the low byte first. Both bytes of a sample are equal here, so either
    // order gives the same value.
    if (depth == 16) png_set_swap(png);
    // Taken from the header just set, so it follows type: 1 for grey, 2 for grey with alpha, 3 for
    // RGB, 4 for RGBA. n below reaches the same count.
    const int ch = png_get_channels(png, info), bpc = depth / 8;
    std::vector<uint8_t> row(size_t(w) * ch * bpc);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            uint8_t v[4];
            int n = 0;
            // Grey takes the red value alone, so pixels meant for a grey file should have red,
            // green and blue equal. Without the alpha bit p[3] is dropped.
            if (type & PNG_COLOR_MASK_COLOR) {
                v[n++] = p[0];
                v[n++] = p[1];
                v[n++] = p[2];
            } else {
                v[n++] = p[0];
            }
            if (type & PNG_COLOR_MASK_ALPHA) v[n++] = p[3];
            // In RGBA at 16 bits, green (k = 1) of pixel 1 fills bytes (1 * 4 + 1) * 2 = 10 and 11
            // of the row.
            for (int k = 0; k < n; ++k)
                for (int b = 0; b < bpc; ++b) row[(size_t(x) * ch + k) * bpc + b] = v[k];  // 16 bits: v * 257
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Writes an indexed PNG of the given bit depth (1, 2, 4 or 8), interlaced
// or not, with a palette of 1 << depth entries and a tRNS chunk.
inline void writeindexed(const std::string& path, int w, int h, const bytes& idx, int depth, bool interlace);

// Writes a PNG through libpng: the header from the arguments, then
// body(png, info) sets the rest, writes the info and the rows.
template <class Body>
inline void writepngwith(const std::string& path, int w, int h, int depth, int type, Body body,
                         bool interlace = false) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error raised inside body lands here too, as body works on the same png.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        FAIL() << "libpng";
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, type,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    body(png, info);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

inline void writeindexed(const std::string& path, int w, int h, const bytes& idx, int depth, bool interlace) {
    writepngwith(
        path, w, h, depth, PNG_COLOR_TYPE_PALETTE,
        [&](png_structp png, png_infop info) {
            std::vector<png_color> pal(size_t(1) << depth);
            // The products keep their low 8 bits: entry 100 would be 300, 500, 700 and is stored
            // as 44, 244, 188.
            for (size_t i = 0; i < pal.size(); ++i) pal[i] = png_color{uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 7)};
            png_set_PLTE(png, info, pal.data(), int(pal.size()));
            // A tRNS chunk covers the first palette entries and leaves the rest opaque, so indices
            // 0 and 1 are fully transparent.
            png_byte alpha[2] = {0, 0};
            png_set_tRNS(png, info, alpha, 2, nullptr);
            png_write_info(png, info);
            // idx holds one byte per pixel at each depth. Packing makes libpng squeeze them, eight
            // to a byte at depth 1, so each index must be below 1 << depth.
            if (depth < 8) png_set_packing(png);
            std::vector<png_bytep> rows(static_cast<size_t>(h));
            // libpng wants pointers to non-const bytes, so the rows point into a copy, w bytes
            // apart, which lives until the image is written.
            bytes copy = idx;
            for (int y = 0; y < h; ++y) rows[size_t(y)] = copy.data() + size_t(y) * w;
            // Takes all rows at once because libpng then runs the Adam7 passes itself when the
            // image is interlaced.
            png_write_image(png, rows.data());
        },
        interlace);
}

// The frames and delays of a GIF.
struct gifanim {
    int w = 0, h = 0, loops = -1;  // loops: the NETSCAPE2.0 count, -1 none
    std::vector<bytes> frames;
    // One entry for each image, in step with frames.
    std::vector<int> delays, transparent, disposal;
    bytes rgb;
};
// Appends to the lists in a, so a must come in fresh. When the result is false, a is unchanged.
inline bool readgif(const std::string& path, gifanim& a) {
    int err = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &err);
    if (!g) return false;
    // Slurping puts the whole file in memory owned by g, which closing frees; what the tests need
    // is therefore copied before the last close.
    if (DGifSlurp(g) != GIF_OK) {
        DGifCloseFile(g, &err);
        return false;
    }
    a.w = g->SWidth;
    a.h = g->SHeight;
    // Without a global colour map rgb stays empty; maps of single images are not looked at.
    if (g->SColorMap)
        for (int i = 0; i < g->SColorMap->ColorCount; ++i) {
            a.rgb.push_back(g->SColorMap->Colors[i].Red);
            a.rgb.push_back(g->SColorMap->Colors[i].Green);
            a.rgb.push_back(g->SColorMap->Colors[i].Blue);
        }
    for (int i = 0; i < g->ImageCount; ++i) {
        const SavedImage& im = g->SavedImages[i];
        // The indices of the image's own rectangle. Its offset on the canvas is not kept, and it
        // may be smaller than w * h.
        a.frames.emplace_back(im.RasterBits, im.RasterBits + size_t(im.ImageDesc.Width) * im.ImageDesc.Height);
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(g, i, &gcb);
        a.delays.push_back(gcb.DelayTime);
        a.transparent.push_back(gcb.TransparentColor);
        a.disposal.push_back(gcb.DisposalMode);
        // The loop count spans two neighbouring blocks: the 11-byte name, then data with the count
        // in bytes 1 and 2, low byte first, so 2C 01 is 300. A count of 0 means looping without
        // end, hence -1 for none. The test of k + 1 keeps the look ahead inside the list.
        for (int k = 0; k < im.ExtensionBlockCount; ++k) {
            const ExtensionBlock& e = im.ExtensionBlocks[k];
            if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
                !std::memcmp(e.Bytes, "NETSCAPE2.0", 11) && k + 1 < im.ExtensionBlockCount &&
                im.ExtensionBlocks[k + 1].ByteCount >= 3)
                a.loops = im.ExtensionBlocks[k + 1].Bytes[1] | im.ExtensionBlocks[k + 1].Bytes[2] << 8;
        }
    }
    DGifCloseFile(g, &err);
    return true;
}

}  // namespace cct
