// Presenting and scanning out the 640x480 picture, each against a plain
// memcpy of the same bytes measured in the same run. The "ratio" counter
// is the time of the operation over the time of its baseline.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include "display/video.h"
#include "pc/host.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds per call of f, the best of several timed batches.
template <class F>
double best_time(F&& f, int batch) {
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) f();
        double s = std::chrono::duration<double>(Clock::now() - t0).count() / batch;
        if (s < best) best = s;
    }
    return best;
}

// Source and destination of a baseline copy in one block, the destination
// half a page off the source, so the baseline is never slowed by the two
// streams aliasing in the cache (back-to-back heap blocks of this size can).
struct CopyPair {
    std::vector<uint8_t> block;
    uint8_t *src, *dst;
    explicit CopyPair(std::size_t n) : block(2 * n + 8192, 1) {
        src = block.data();
        dst = block.data() + ((n + 4095) / 4096) * 4096 + 2048;
    }
};

void fill_picture() {
    for (uint32_t i = 0; i < 640 * 480; ++i) vesabuff[i] = uint8_t(i * 37 >> 3);
    for (int c = 0; c < 256; ++c) setcol(c, c & 63, (c >> 2) & 63, (255 - c) & 63);
}

void BM_Vesabuffer(benchmark::State& state) {
    pc::reset();
    InitVideo(3);
    fill_picture();
    CopyPair pair(307200);
    std::memcpy(pair.src, vesabuff, 307200);
    auto baseline = [&] {
        std::memcpy(pair.dst, pair.src, 307200);
        benchmark::DoNotOptimize(pair.dst);
        benchmark::ClobberMemory();
    };
    auto present = [&] {
        vesabuffer();
        benchmark::ClobberMemory();
    };
    for (auto _ : state) present();
    double t = best_time(present, 200), base = best_time(baseline, 200);
    state.counters["ratio"] = t / base;
    state.counters["us"] = t * 1e6;
    state.counters["memcpy_us"] = base * 1e6;
    state.counters["goal"] = 2.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * 307200);
    SDVideo();
}
BENCHMARK(BM_Vesabuffer)->Unit(benchmark::kMicrosecond);

void BM_ScanoutRgb640x480(benchmark::State& state) {
    pc::reset();
    InitVideo(3);
    fill_picture();
    vesabuffer();
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    pc::scanout_rgb(rgb, w, h);
    const std::size_t bytes = rgb.size() * sizeof(uint32_t);
    CopyPair pair(bytes);
    auto baseline = [&] {
        std::memcpy(pair.dst, pair.src, bytes);
        benchmark::DoNotOptimize(pair.dst);
        benchmark::ClobberMemory();
    };
    auto scan = [&] {
        pc::scanout_rgb(rgb, w, h);
        benchmark::DoNotOptimize(rgb.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state) scan();
    double t = best_time(scan, 100), base = best_time(baseline, 100);
    state.counters["ratio"] = t / base;
    state.counters["us"] = t * 1e6;
    state.counters["memcpy_us"] = base * 1e6;
    state.counters["goal"] = 4.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rgb.size() * sizeof(uint32_t)));
    SDVideo();
}
BENCHMARK(BM_ScanoutRgb640x480)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
