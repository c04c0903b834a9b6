// Full editor redraws and pointer moves in each video mode, against a
// plain fill of that mode's screen memory measured in the same run.
// Goals: every full redraw under 2 ms, a pointer move under 20 us.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ratios.h"
#include "chr/chr.h"
#include "display/font.h"
#include "display/video.h"
#include "display/vidmouse.h"
#include "editor/edview.h"
#include "pc/host.h"
#include "pc/pc.h"

namespace {

// Backs cdata, which character() points here again after each assign because a larger size can
// move the storage.
std::vector<uint8_t> pixels;

void startmode(int mode) {
    // A mode left on by the previous benchmark is ended before the reset and the new InitVideo.
    if (vmd) SDVideo();
    pc::reset();
    InitVideo(mode);
    fontfuncs();
    mseinit();
}

void character(int w, int h, int frames) {
    // Room for one frame more than cframes: 16 x 32 with 30 frames takes 31 * 512 = 15872 bytes.
    pixels.assign(size_t(frames + 1) * size_t(w) * size_t(h), 0);
    // Neighbouring pixels differ by 7, or by 8 where i / 13 steps up (i = 12 gives 84, i = 13
    // gives 92), so no run of equal colour forms.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / 13);
    cdata = pixels.data();
    cwidth = w;
    cheight = h;
    cframes = frames;
    cfrmsize = w * h;
    std::snprintf(cfname, sizeof cfname, "DEFAULT.CHR");
    cfront = cfname;
    zoomcfg = 0;
    viewreset();
    previewreset();
    anion = 1;
    anifrm = 1;
    gridon = 1;
}

// The memory the primitives of the mode address, filled once.
void BM_fill(benchmark::State& st) {
    const int mode = int(st.range(0));
    startmode(mode);
    uint8_t c = 0;
    for (auto _ : st) {
        ++c;
        if (mode == 3) {
            std::memset(vesabuff, c, 640 * 480);
        } else {
            // Opens all four VGA planes, so each byte written sets four pixels and 19200 bytes
            // cover 76800.
            if (mode == 2) pc::outpw(0x3C4, 0x0F02);
            pc::vfill(vid, c, mode == 1 ? 64000 : 19200);
        }
        // Makes the compiler treat the stores as seen, so it can't drop a fill that the next one
        // overwrites.
        benchmark::ClobberMemory();
    }
}

void BM_redraw(benchmark::State& st) {
    const int mode = int(st.range(0)), size = int(st.range(1));
    startmode(mode);
    // Size 0 stands for the small character; any other size is the side of a square one with two
    // frames.
    if (size == 0)
        character(16, 32, 30);
    else
        character(size, size, 2);
    for (auto _ : st) eddrwscr();
    st.counters["zoom"] = zoom;
}

void BM_pointermove(benchmark::State& st) {
    const int mode = int(st.range(0));
    startmode(mode);
    character(16, 32, 30);
    eddrwscr();
    int x = 100, y = 50;
    // The loop begins by taking the pointer off, so one has to be drawn before it starts.
    mseblit(x, y);
    for (auto _ : st) {
        // One move is a removal at the old place, then a draw at the new one; x swaps between 100
        // and 101, so both calls must see the x of their own step.
        msebolt(x, y);
        x = x == 100 ? 101 : 100;
        mseblit(x, y);
    }
    msebolt(x, y);
}

BENCHMARK(BM_fill)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
// The arguments become part of the case name, as in BM_redraw/1/500, and main looks the results up
// by those names.
BENCHMARK(BM_redraw)->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({1, 500})->Args({2, 500})->Args({3, 500})->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_pointermove)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::printf("\nper mode, as a ratio to a plain fill of the screen memory:\n");
    for (int mode = 1; mode <= 3; ++mode) {
        const std::string m = std::to_string(mode);
        const auto fill = rep.ns.find("BM_fill/" + m);
        // A --benchmark_filter can leave the fill out; without that divisor the whole mode is
        // skipped.
        if (fill == rep.ns.end()) continue;
        std::printf("mode %d: fill %.1f us\n", mode, fill->second / 1e3);
        for (const char* size : {"0", "500"}) {
            const auto r = rep.ns.find("BM_redraw/" + m + "/" + size);
            if (r != rep.ns.end())
                std::printf("  redraw %-14s %8.1f us  %6.2f x fill  (goal under 2000 us)\n",
                            size[0] == '0' ? "16x32x30" : "500x500", r->second / 1e3, r->second / fill->second);
        }
        const auto p = rep.ns.find("BM_pointermove/" + m);
        if (p != rep.ns.end())
            std::printf("  pointer move   %8.2f us  %6.4f x fill  (goal under 20 us)\n", p->second / 1e3,
                        p->second / fill->second);
    }
    SDVideo();
    benchmark::Shutdown();
    return 0;
}
