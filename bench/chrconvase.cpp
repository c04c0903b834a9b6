// chrconv ase and chrconv chr of its .aseprite file against chrconv png
// and chrconv chr of the PNG sheet, for the benchmarks' sprite-like
// character (82 frames of 500 x 500), in-process, in the same run; and the
// sizes of the files.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include "chr/chrcodec.h"
#include "chr/chrfile.h"
#include "chrconv.h"
#include "ratios.h"
#include "sprites.h"

namespace {

// Set by main before setup runs; every input and output path of the cases is built from it.
std::string workdir;

void setup() {
    chrchar c;
    c.frames = kSpriteFrames;
    c.width = kSpriteW;
    c.height = kSpriteH;
    c.hotx = 100;
    c.hoty = 200;
    c.hotw = c.hoth = 300;
    std::vector<uint8_t> px = spritepixels();
    // The frame count and size are set first because the buffer's size depends on them. calloc
    // leaves the extra frame and byte after the pixels zero.
    c.pix.reset(static_cast<uint8_t*>(std::calloc(c.total() + c.frmsize() + 1, 1)));
    std::memcpy(c.pix.get(), px.data(), c.total());
    const char* scripts[4] = {"F1W10F2W10F3W10F4W10", "F10W5F11W5", "", "F40W100"};
    for (int s = 0; s < 4; ++s) parsescript(scripts[s], std::strlen(scripts[s]), c.ops[s].list, c.qn[s].quan);
    if (chrwritefile((workdir + "/in.chr").c_str(), chrviewof(c)) != 0) std::exit(1);
    // Both converted inputs are made here, untimed: BM_ChrOfPng reads the sheet and BM_ChrOfAse
    // the .aseprite file. A failure ends the program before any case runs.
    try {
        cmdpng(workdir + "/in.chr", workdir + "/sheet.png", pngopts{});
        cmdase(workdir + "/in.chr", workdir + "/in.aseprite", aseopts{});
    } catch (const ccfail& f) {
        std::fprintf(stderr, "%s\n", f.msg.c_str());
        std::exit(1);
    }
}

// The caller must pass as out the same name that job writes. The old output is removed while the
// clock is stopped, so each pass creates a new file and is not charged for replacing one.
template <class F>
void timed(benchmark::State& state, const char* out, F job) {
    for (auto _ : state) {
        state.PauseTiming();
        std::remove((workdir + "/" + out).c_str());
        state.ResumeTiming();
        try {
            job();
        } catch (const ccfail& f) {
            // Caught here, a failed conversion marks this case as an error; uncaught, it would end
            // the whole program.
            state.SkipWithError(f.msg.c_str());
        }
    }
}

void BM_Png(benchmark::State& s) {
    timed(s, "o.png", [] { cmdpng(workdir + "/in.chr", workdir + "/o.png", pngopts{}); });
}
// Outputs have other names than the inputs from setup, so removing them never deletes a file that
// a case reads.
void BM_ChrOfPng(benchmark::State& s) {
    timed(s, "p.chr", [] { cmdchr(workdir + "/sheet.png", workdir + "/p.chr", chropts{}); });
}
void BM_Ase(benchmark::State& s) {
    timed(s, "o.aseprite", [] { cmdase(workdir + "/in.chr", workdir + "/o.aseprite", aseopts{}); });
}
void BM_ChrOfAse(benchmark::State& s) {
    timed(s, "a.chr", [] { cmdchr(workdir + "/in.aseprite", workdir + "/a.chr", chropts{}); });
}

// Real time is used because CPU time would leave out waiting for the disk and work done on other
// threads.
#define CASE(fn) BENCHMARK(fn)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
CASE(BM_Png);
CASE(BM_ChrOfPng);
CASE(BM_Ase);
CASE(BM_ChrOfAse);

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp writes the final name into this array, so it must be writable and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/bench-chrconvase-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    workdir = tmpl;
    setup();
    benchmark::Initialize(&argc, argv);
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // The library appends its settings to a case's name after a slash, so the slash here ends the
    // name proper.
    auto ratio = [&](const char* a, const char* b) { return rep.ratio(std::string(a) + "/", std::string(b) + "/"); };
    // With ec, file_size does not throw; for a file it cannot read it returns the largest value,
    // which the cast prints as -1.
    std::error_code ec;
    std::printf("\nchrconv ase / chrconv png:               %6.2fx\n", ratio("BM_Ase", "BM_Png"));
    std::printf("chrconv chr of it / chr of the sheet:    %6.2fx\n", ratio("BM_ChrOfAse", "BM_ChrOfPng"));
    std::printf(".aseprite: %lld bytes; PNG sheet: %lld bytes; CHR: %lld bytes\n",
                (long long)std::filesystem::file_size(workdir + "/in.aseprite", ec),
                (long long)std::filesystem::file_size(workdir + "/sheet.png", ec),
                (long long)std::filesystem::file_size(workdir + "/in.chr", ec));
    std::filesystem::remove_all(workdir, ec);
    return 0;
}
