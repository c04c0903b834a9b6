// chrconv png and chrconv chr of a character of 82 frames of 500 x 500
// (about 20 MB of pixels, drawn like a sprite), each against libpng alone
// writing (reading) the same sheet pixels with the same compression
// settings, in the same run. Goal: within 1.3x. Also the whole process of
// each against cp of the CHR file, and the size of the PNG.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "ccjson.h"
#include "ccpal.h"
#include <png.h>
#include "chr/chrcodec.h"
#include "chr/chrfile.h"
#include "chrconv.h"
#include "ratios.h"
#include "runprocess.h"
#include "sprites.h"

namespace {

std::string workdir;
std::vector<uint8_t> sheet;  // the sheet's pixels, as chrconv png lays them out
int sheetw = 0, sheeth = 0;
uint8_t rgb[768];

// The sprite-like character with a hotspot and scripts.
chrchar spritechar() {
    chrchar c;
    c.frames = kSpriteFrames;
    c.width = kSpriteW;
    c.height = kSpriteH;
    c.hotx = 100;
    c.hoty = 200;
    c.hotw = 300;
    c.hoth = 300;
    std::vector<uint8_t> px = spritepixels();
    c.pix.reset(static_cast<uint8_t*>(std::calloc(c.total() + c.frmsize() + 1, 1)));
    std::memcpy(c.pix.get(), px.data(), c.total());
    const char* scripts[4] = {"F1W10F2W10F3W10F4W10", "F10W5F11W5", "", "F40W100"};
    for (int s = 0; s < 4; ++s) parsescript(scripts[s], std::strlen(scripts[s]), c.ops[s].list, c.qn[s].quan);
    return c;
}

void setup() {
    chrchar c = spritechar();
    if (chrwritefile((workdir + "/in.chr").c_str(), chrviewof(c)) != 0) std::exit(1);
    cclayout l = cclayoutof(c, 0, 1);
    sheetw = l.sheetw();
    sheeth = l.sheeth();
    sheet.assign(size_t(sheetw) * sheeth, 0);
    for (int f = 0; f < c.frames; ++f)
        for (int y = 0; y < c.height; ++y)
            std::memcpy(&sheet[size_t((f / l.columns) * c.height + y) * sheetw + size_t(f % l.columns) * c.width],
                        c.pix.get() + size_t(f) * c.frmsize() + size_t(y) * c.width, size_t(c.width));
    ccloadpalette("", rgb);
    std::printf("source: %d frames of %d x %d, CHR file of %lld bytes; sheet %d x %d\n", c.frames, c.width, c.height,
                (long long)std::filesystem::file_size(workdir + "/in.chr"), sheetw, sheeth);
}

// libpng alone: the sheet's rows to a file, as chrconv writes them.
bool libpngwrite(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_buffer_size(png, 1 << 20);
    png_set_IHDR(png, info, png_uint_32(sheetw), png_uint_32(sheeth), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_color pal[256];
    for (int i = 0; i < 256; ++i) pal[i] = png_color{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    png_set_PLTE(png, info, pal, 256);
    png_byte alpha0 = 0;
    png_set_tRNS(png, info, &alpha0, 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < sheeth; ++y) png_write_row(png, &sheet[size_t(y) * sheetw]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// libpng alone: the sheet's rows from the file into memory.
bool libpngread(const std::string& path, std::vector<uint8_t>& px) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    px.resize(w * h);
    rows.resize(h);
    for (size_t y = 0; y < h; ++y) rows[y] = px.data() + y * w;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// The outputs are new files: a rename over an old one would also time
// the file system freeing the old file's blocks.
void removeoutputs(benchmark::State& state, std::initializer_list<std::string> names) {
    state.PauseTiming();
    for (const std::string& n : names) std::remove((workdir + "/" + n).c_str());
    state.ResumeTiming();
}

void BM_LibpngWrite(benchmark::State& state) {
    for (auto _ : state) {
        removeoutputs(state, {"libpng.png"});
        if (!libpngwrite(workdir + "/libpng.png")) state.SkipWithError("libpng write failed");
    }
}
void BM_ChrconvPng(benchmark::State& state) {
    pngopts o;
    for (auto _ : state) {
        removeoutputs(state, {"sheet.png", "sheet.json"});
        try {
            cmdpng(workdir + "/in.chr", workdir + "/sheet.png", o);
        } catch (const ccfail& f) {
            state.SkipWithError(f.msg.c_str());
        }
    }
}
void BM_LibpngRead(benchmark::State& state) {
    std::vector<uint8_t> px;
    for (auto _ : state)
        if (!libpngread(workdir + "/sheet.png", px)) state.SkipWithError("libpng read failed");
}
void BM_ChrconvChr(benchmark::State& state) {
    chropts o;
    for (auto _ : state) {
        removeoutputs(state, {"back.chr"});
        try {
            cmdchr(workdir + "/sheet.png", workdir + "/back.chr", o);
        } catch (const ccfail& f) {
            state.SkipWithError(f.msg.c_str());
        }
    }
}
void BM_CopyFile(benchmark::State& state) {
    for (auto _ : state) {
        removeoutputs(state, {"copy.chr"});
        if (runprocess({"/bin/cp", workdir + "/in.chr", workdir + "/copy.chr"}) != 0) state.SkipWithError("cp failed");
    }
}
void BM_ProcessPng(benchmark::State& state) {
    for (auto _ : state) {
        removeoutputs(state, {"proc.png", "proc.json"});
        if (runprocess({CHRCONV_BIN, "png", workdir + "/in.chr", workdir + "/proc.png"}) != 0)
            state.SkipWithError("chrconv png failed");
    }
}
void BM_ProcessChr(benchmark::State& state) {
    for (auto _ : state) {
        removeoutputs(state, {"proc.chr"});
        if (runprocess({CHRCONV_BIN, "chr", workdir + "/sheet.png", workdir + "/proc.chr"}) != 0)
            state.SkipWithError("chrconv chr failed");
    }
}

#define CASE(fn) BENCHMARK(fn)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
CASE(BM_LibpngWrite);
CASE(BM_ChrconvPng);
CASE(BM_LibpngRead);
CASE(BM_ChrconvChr);
CASE(BM_CopyFile);
CASE(BM_ProcessPng);
CASE(BM_ProcessChr);

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/bench-chrconv-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    workdir = tmpl;
    setup();
    benchmark::Initialize(&argc, argv);
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // Each case by the start of its name.
    auto ns = [&](const std::string& name) {
        for (const auto& [n, t] : rep.ns)
            if (n.compare(0, name.size() + 1, name + "/") == 0) return t;
        return 0.0;
    };
    auto ratio = [&](const char* a, const char* b) { return ns(b) > 0 ? ns(a) / ns(b) : 0.0; };
    std::error_code ec;
    long long pngsize = (long long)std::filesystem::file_size(workdir + "/sheet.png", ec);
    long long libpngsize = (long long)std::filesystem::file_size(workdir + "/libpng.png", ec);
    std::printf("\nchrconv png / libpng writing the sheet:  %6.2fx (goal: within 1.3x)\n",
                ratio("BM_ChrconvPng", "BM_LibpngWrite"));
    std::printf("chrconv chr / libpng reading the sheet:  %6.2fx (goal: within 1.3x)\n",
                ratio("BM_ChrconvChr", "BM_LibpngRead"));
    std::printf("process chrconv png / cp of the CHR:     %6.2fx\n", ratio("BM_ProcessPng", "BM_CopyFile"));
    std::printf("process chrconv chr / cp of the CHR:     %6.2fx\n", ratio("BM_ProcessChr", "BM_CopyFile"));
    std::printf("PNG: %lld bytes (libpng alone: %lld bytes)\n", pngsize, libpngsize);
    std::filesystem::remove_all(workdir, ec);
    return 0;
}
