// savepcx and loadpcx of a 2048 x 2048 sprite sheet against a memcpy of its
// pixels in the same run. Prints each case's time as a ratio to the memcpy.
// The save is the whole save: encoding, writing, fsync and rename.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "ratios.h"
#include "image/pcx.h"

namespace {

constexpr int kSide = 2048, kCellW = 64, kCellH = 96;
constexpr size_t kTotal = size_t(kSide) * kSide;

// Frames of a character laid out in cells: a transparent background around
// a figure of colour areas with a dark outline, lightly dithered (three
// pixels in ten, as drawn characters often are) or flat.
std::vector<uint8_t> makesheet(bool dithered) {
    std::vector<uint8_t> p(kTotal, 0);
    std::mt19937 rng(11);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            int f = (y / kCellH) * (kSide / kCellW) + x / kCellW;
            double dx = (x % kCellW - 32 - f % 5 + 2) / 26.0, dy = (y % kCellH - 50) / 44.0;
            double d = dx * dx + dy * dy;
            if (d > 1.0) continue;
            uint8_t c = uint8_t(16 + ((x / 7 + y / 9 + f) % 12) * 16);
            if (dithered && rng() % 10 < 3) c = uint8_t(c + 1 + rng() % 2);
            if (d > 0.9) c = 1;
            p[size_t(y) * kSide + x] = c;
        }
    return p;
}

const std::vector<uint8_t>& sheet(bool dithered = true) {
    static const std::vector<uint8_t> d = makesheet(true), f = makesheet(false);
    return dithered ? d : f;
}

const std::vector<uint8_t>& palette() {
    static const std::vector<uint8_t> pal = [] {
        std::vector<uint8_t> p(768);
        for (int i = 0; i < 768; ++i) p[i] = uint8_t((i * 7) % 64);
        return p;
    }();
    return pal;
}

std::string benchfile(const char* dir) {
    return std::string(dir) + "/bench_pcx_" + std::to_string(getpid()) + ".pcx";
}

void BM_memcpy(benchmark::State& st) {
    const auto& src = sheet();
    std::vector<uint8_t> dst(kTotal);
    for (auto _ : st) {
        std::memcpy(dst.data(), src.data(), kTotal);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

// The save as the editor makes it: encoded, written, synced and renamed.
void BM_savepcx(benchmark::State& st, const char* dir, bool dithered) {
    const auto& src = sheet(dithered);
    std::string fn = benchfile(dir);
    for (auto _ : st)
        if (savepcx(fn.c_str(), src.data(), kSide, kSide, palette().data()) != 0) st.SkipWithError("savepcx failed");
    FILE* f = std::fopen(fn.c_str(), "rb");
    if (f) {
        std::fseek(f, 0, SEEK_END);
        st.counters["file_MB"] = double(std::ftell(f)) / 1e6;
        std::fclose(f);
    }
    std::remove(fn.c_str());
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

void BM_loadpcx(benchmark::State& st, const char* dir, bool dithered) {
    const auto& src = sheet(dithered);
    std::string fn = benchfile(dir);
    if (savepcx(fn.c_str(), src.data(), kSide, kSide, palette().data()) != 0) {
        st.SkipWithError("savepcx failed");
        return;
    }
    std::vector<uint8_t> bm(kTotal), pal(768);
    for (auto _ : st) {
        if (loadpcx(fn.c_str(), bm.data(), kSide, kSide, pal.data()) != 0) st.SkipWithError("loadpcx failed");
        benchmark::ClobberMemory();
    }
    if (bm != src || pal != palette()) st.SkipWithError("loaded image differs");
    std::remove(fn.c_str());
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

BENCHMARK(BM_memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_savepcx, tmp, "/tmp", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_loadpcx, tmp, "/tmp", true)->Unit(benchmark::kMillisecond);
// In memory-backed storage the sync costs nothing: what is left is the
// encoding and the copying through the file.
BENCHMARK_CAPTURE(BM_savepcx, shm, "/dev/shm", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_loadpcx, shm, "/dev/shm", true)->Unit(benchmark::kMillisecond);
// The same sheet without dithering: fewer, longer runs.
BENCHMARK_CAPTURE(BM_savepcx, shm_flat, "/dev/shm", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_loadpcx, shm_flat, "/dev/shm", false)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    sheet(true);  // build the sheets before anything is timed
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    rep.print("BM_memcpy", "Ratio to memcpy of the 2048 x 2048 sheet (goal: each within 10x):");
    benchmark::Shutdown();
    return 0;
}
