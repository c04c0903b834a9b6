// chrconv png and chrconv chr of a character of 82 frames of 500 x 500
// (about 20 MB of pixels, drawn like a sprite), each against libpng alone
// writing (at zlib level 6, rows not filtered, as libpng does for indexed
// images) or reading the same sheet, in the same run. Goals: png at most
// 0.5x with a file at most 1.02x libpng's, on every core and on one; chr
// at most 0.5x of libpng reading the same file, for chrconv's own sheet
// and for libpng's (rows not filtered, filtered by libpng's choice, all
// Paeth), on each read path (CHRCONV_INFLATE: in parts where chrconv
// wrote the sheet, else streamed through ISA-L; libdeflate whole; libpng).
// chr's figure includes writing the CHR file through the safe save (its
// sync); the floor of that write alone, a file of the same size, is shown
// beside it. Also the
// peak memory of the chr process (goal: the character's pixels, the PNG
// file and 32 MB), and png --out-dir of 32 characters on every core
// against one.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/stat.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <string>
#include <thread>
#include <vector>
#include "ccjson.h"
#include "ccpal.h"
#include "ccpng.h"
#include "chr/chrcodec.h"
#include "chr/chrfile.h"
#include "chrconv.h"
#include "ratios.h"
#include "runprocess.h"
#include "save/safesave.h"
#include "sprites.h"

namespace {

std::string workdir;
std::vector<uint8_t> sheet;  // the sheet's pixels, as chrconv png lays them out
int sheetw = 0, sheeth = 0;
size_t charpixels = 0;
uint8_t rgb[768];
constexpr int kBatch = 32, kBatchFrames = 16;

// The sheets chr reads: chrconv's own, and libpng's of the same pixels.
struct sheetfile {
    const char* name;
    int filters;  // libpng's filters; -1 for chrconv's own
    const char* what;
};
const sheetfile sheets[] = {
    {"sheet", -1, "own sheet"},
    {"libpng", PNG_FILTER_NONE, "libpng's sheet"},
    {"libpngall", PNG_ALL_FILTERS, "libpng's sheet, its filters"},
    {"libpngpaeth", PNG_FILTER_PAETH, "libpng's sheet, Paeth"},
};

// The sprite-like character with a hotspot and scripts (its first frames
// only, when frames is given).
chrchar spritechar(int frames = kSpriteFrames) {
    chrchar c;
    c.frames = frames;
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

// libpng alone: the sheet's rows to a file, filtered as filters says.
bool libpngwrite(const std::string& path, int filters = PNG_FILTER_NONE) {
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
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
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
    // Declared before setjmp, so that an error jump does not leave its scope without destroying
    // it.
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // One byte a pixel, which fits the 8-bit palette sheet; no conversion is asked of libpng.
    px.resize(w * h);
    rows.resize(h);
    for (size_t y = 0; y < h; ++y) rows[y] = px.data() + y * w;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

void setup() {
    chrchar c = spritechar();
    charpixels = c.total();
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
    // The sheets read: chrconv's own, and the same pixels as libpng writes them.
    try {
        cmdpng(workdir + "/in.chr", workdir + "/sheet.png", pngopts{});
    } catch (const ccfail& f) {
        std::fprintf(stderr, "%s\n", f.msg.c_str());
        std::exit(1);
    }
    for (const sheetfile& f : sheets) {
        if (f.filters >= 0 && !libpngwrite(workdir + "/" + f.name + ".png", f.filters)) std::exit(1);
        if (f.filters >= 0) std::filesystem::copy_file(workdir + "/sheet.json", workdir + "/" + f.name + ".json");
    }
    chrchar small = spritechar(kBatchFrames);
    for (int i = 0; i < kBatch; ++i)
        if (chrwritefile((workdir + "/b" + std::to_string(i) + ".chr").c_str(), chrviewof(small)) != 0) std::exit(1);
    std::printf("source: %d frames of %d x %d, CHR file of %lld bytes; sheet %d x %d; %u cores\n", c.frames, c.width,
                c.height, (long long)std::filesystem::file_size(workdir + "/in.chr"), sheetw, sheeth,
                std::thread::hardware_concurrency());
}

// The outputs are new files: a rename over an old one would also time
// the file system freeing the old file's blocks.
void removeoutputs(benchmark::State& state, std::initializer_list<std::string> names) {
    // Deleting is kept out of the timing. The result of remove is ignored because the files do not
    // exist yet on the first iteration.
    state.PauseTiming();
    for (const std::string& n : names) std::remove((workdir + "/" + n).c_str());
    state.ResumeTiming();
}

// This thread (and the threads it starts) on the first core only, or on
// every core again.
void onecore(bool one) {
    static cpu_set_t all;
    static bool saved = false;
    if (!saved) saved = sched_getaffinity(0, sizeof all, &all) == 0;
    cpu_set_t first;
    CPU_ZERO(&first);
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &all)) {
            CPU_SET(i, &first);
            break;
        }
    sched_setaffinity(0, sizeof(cpu_set_t), one ? &first : &all);
}

void BM_LibpngWrite(benchmark::State& state) {
    for (auto _ : state) {
        removeoutputs(state, {"libpngw.png"});
        if (!libpngwrite(workdir + "/libpngw.png")) state.SkipWithError("libpng write failed");
    }
}
void BM_ChrconvPng(benchmark::State& state) {
    onecore(state.range(0) == 1);
    for (auto _ : state) {
        removeoutputs(state, {"out.png", "out.json"});
        try {
            cmdpng(workdir + "/in.chr", workdir + "/out.png", pngopts{});
        } catch (const ccfail& f) {
            state.SkipWithError(f.msg.c_str());
        }
    }
    onecore(false);
    state.SetLabel(state.range(0) == 1 ? "one core" : "every core");
}
// libpng reading sheet arg.
void BM_LibpngRead(benchmark::State& state) {
    std::vector<uint8_t> px;
    const std::string in = workdir + "/" + sheets[state.range(0)].name + ".png";
    for (auto _ : state)
        if (!libpngread(in, px)) state.SkipWithError("libpng read failed");
    state.SetLabel(sheets[state.range(0)].what);
}
// The floor of chr's output: a file of the CHR file's size written
// through the safe save (synced, renamed), as chr writes it.
void BM_WriteFloor(benchmark::State& state) {
    std::error_code ec;
    const std::vector<uint8_t> data(size_t(std::filesystem::file_size(workdir + "/in.chr", ec)), 7);
    for (auto _ : state) {
        removeoutputs(state, {"floor.chr"});
        safefile s;
        if (!safeopen(s, (workdir + "/floor.chr").c_str())) state.SkipWithError("cannot create");
        safewrite(s, data.data(), data.size());
        if (safeclose(s) != 0) state.SkipWithError("cannot write");
    }
}
// chr of sheet arg by the path named.
void BM_ChrconvChr(benchmark::State& state, const char* path) {
    const std::string in = workdir + "/" + sheets[state.range(0)].name + ".png";
    if (*path)
        setenv("CHRCONV_INFLATE", path, 1);
    else
        unsetenv("CHRCONV_INFLATE");
    for (auto _ : state) {
        removeoutputs(state, {"back.chr"});
        try {
            cmdchr(in, workdir + "/back.chr", chropts{});
        } catch (const ccfail& f) {
            state.SkipWithError(f.msg.c_str());
        }
    }
    unsetenv("CHRCONV_INFLATE");
    state.SetLabel(std::string(sheets[state.range(0)].what) + ", " + ccpngpath);
}
void BM_ProcessChr(benchmark::State& state) {
    for (auto _ : state) {
        removeoutputs(state, {"proc.chr"});
        if (runprocess({CHRCONV_BIN, "chr", workdir + "/sheet.png", workdir + "/proc.chr"}) != 0)
            state.SkipWithError("chrconv chr failed");
    }
}
// png --out-dir of 32 characters of 16 frames, on every core or on one.
void BM_BatchPng(benchmark::State& state) {
    std::vector<std::string> args{CHRCONV_BIN, "png", "--out-dir", workdir + "/batch"};
    for (int i = 0; i < kBatch; ++i) args.push_back(workdir + "/b" + std::to_string(i) + ".chr");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(workdir + "/batch");
        onecore(state.range(0) == 1);
        state.ResumeTiming();
        int st = runprocess(args);
        state.PauseTiming();
        onecore(false);
        state.ResumeTiming();
        if (st != 0) state.SkipWithError("chrconv png --out-dir failed");
    }
    state.SetLabel(state.range(0) == 1 ? "one core" : "every core");
}

#define CASE(fn) BENCHMARK(fn)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
CASE(BM_LibpngWrite);
CASE(BM_ChrconvPng)->Arg(0)->Arg(1);
CASE(BM_LibpngRead)->DenseRange(0, 3);
CASE(BM_WriteFloor);
BENCHMARK_CAPTURE(BM_ChrconvChr, best, "")
    ->DenseRange(0, 3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ChrconvChr, libdeflate, "libdeflate")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ChrconvChr, streamed, "streamed")
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ChrconvChr, libpng, "libpng")->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
CASE(BM_ProcessChr);
BENCHMARK(BM_BatchPng)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The peak resident size of chrconv chr of the sheet, in kB, measured by
// /usr/bin/time from a small process of its own; -1 when it cannot be.
long peakkb() {
    const std::string out = workdir + "/peak.txt";
    if (runprocess({"/usr/bin/time", "-f", "%M", "-o", out, CHRCONV_BIN, "chr", workdir + "/sheet.png",
                    workdir + "/peak.chr"}) != 0)
        return -1;
    std::ifstream f(out);
    long kb = -1;
    f >> kb;
    return kb;
}

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/bench-chrconv-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    workdir = tmpl;
    setup();
    benchmark::Initialize(&argc, argv);
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // Each case by the start of its name (and its label).
    auto ns = [&](const std::string& name) { return rep.of(name); };
    auto ratio = [&](const std::string& a, const std::string& b) { return rep.ratio(a, b); };
    auto label = [&](const std::string& name) {
        for (const auto& [n, t] : rep.ns)
            if (n.compare(0, name.size(), name) == 0) {
                size_t p = n.find(" (");
                return p == std::string::npos ? std::string() : n.substr(p + 2, n.size() - p - 3);
            }
        return std::string();
    };
    std::error_code ec;
    const double size = double(std::filesystem::file_size(workdir + "/sheet.png", ec));
    const double libpngsize = double(std::filesystem::file_size(workdir + "/libpng.png", ec));
    std::printf("\nbaselines: libpng writing the sheet (level 6, rows not filtered) %.1f ms; reading it %.1f ms\n",
                ns("BM_LibpngWrite/") / 1e6, ns("BM_LibpngRead/1/") / 1e6);
    std::printf("png, libdeflate level %d in bands, rows by sub or none, every core: %5.2fx (goal: at most 0.5x)\n",
                kPngLevel, ratio("BM_ChrconvPng/0/", "BM_LibpngWrite/"));
    std::printf("png, libdeflate level %d in bands, rows by sub or none, one core:   %5.2fx (goal: at most 0.5x)\n",
                kPngLevel, ratio("BM_ChrconvPng/1/", "BM_LibpngWrite/"));
    std::printf("png file: %.0f bytes, %.3fx libpng's %.0f (goal: at most 1.02x)\n", size,
                libpngsize > 0 ? size / libpngsize : 0.0, libpngsize);
    const double floor = ns("BM_WriteFloor/");
    std::printf(
        "chr, each against libpng reading the same file (its ms); goal: at most 0.5x. The floor of writing\n"
        "the CHR file (%.1f ms: written, synced, renamed) is in each figure; the last column is without it:\n",
        floor / 1e6);
    const std::pair<std::string, int> chrs[] = {
        {"BM_ChrconvChr/best/0/", 0},       {"BM_ChrconvChr/best/1/", 1},       {"BM_ChrconvChr/best/2/", 2},
        {"BM_ChrconvChr/best/3/", 3},       {"BM_ChrconvChr/libdeflate/0/", 0}, {"BM_ChrconvChr/libdeflate/1/", 1},
        {"BM_ChrconvChr/libdeflate/3/", 3}, {"BM_ChrconvChr/streamed/0/", 0},   {"BM_ChrconvChr/libpng/0/", 0}};
    for (const auto& [name, k] : chrs) {
        const std::string base = "BM_LibpngRead/" + std::to_string(k) + "/";
        std::printf("  %-52s %5.2fx of %5.1f ms, %5.2fx without the floor\n", (label(name) + ":").c_str(),
                    ratio(name, base), ns(base) / 1e6, ns(base) > 0 ? (ns(name) - floor) / ns(base) : 0.0);
    }
    std::printf("  own sheet against libpng reading libpng's (rows not filtered): %5.2fx\n",
                ratio("BM_ChrconvChr/best/0/", "BM_LibpngRead/1/"));
    if (ns("BM_BatchPng/1/") > 0)
        std::printf("png --out-dir of %d files: %.0f ms on every core, %.0f ms on one: %.1fx faster (%u cores)\n",
                    kBatch, ns("BM_BatchPng/0/") / 1e6, ns("BM_BatchPng/1/") / 1e6,
                    ratio("BM_BatchPng/1/", "BM_BatchPng/0/"), std::thread::hardware_concurrency());
    const long kb = peakkb();
    const double budget = double(charpixels) / 1024 + size / 1024 + 32 * 1024;
    std::printf("peak memory of chr: %ld kB (goal: at most %.0f kB, the character's pixels, the PNG file and 32 MB)\n",
                kb, budget);
    std::filesystem::remove_all(workdir, ec);
    return 0;
}
