// Flood fill on 500 x 500 frames, against one plain pass that recolours every
// pixel of the frame, measured in the same run.
// The plain pass is b[i] = (b[i] == rc) ? fc : b[i] over the whole frame.
// Counters: nspx = ns per filled pixel; ratio = fill time / plain pass time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "editor/fill.h"

namespace {

constexpr int W = 500, H = 500;

std::vector<unsigned char> solid() { return std::vector<unsigned char>(std::size_t(W * H), 3); }

// One full row on top with one-pixel teeth hanging below it, one pixel apart.
std::vector<unsigned char> comb() {
    std::vector<unsigned char> b(std::size_t(W * H), 1);
    for (int x = 0; x < W; x++) b[std::size_t(x)] = 3;
    for (int y = 1; y < H; y++)
        for (int x = 0; x < W; x += 2) b[std::size_t(y * W + x)] = 3;
    return b;
}

// A one-pixel-wide corridor winding inwards, walls one pixel thick.
std::vector<unsigned char> spiral() {
    std::vector<unsigned char> b(std::size_t(W * H), 1);
    auto at = [&](int x, int y) -> unsigned char& { return b[std::size_t(y * W + x)]; };
    int x0 = 0, y0 = 0, x1 = W - 1, y1 = H - 1;
    while (x0 <= x1 && y0 <= y1) {
        for (int x = x0; x <= x1; x++) at(x, y0) = 3;
        for (int y = y0; y <= y1; y++) at(x1, y) = 3;
        if (y1 > y0)
            for (int x = x1; x >= x0; x--) at(x, y1) = 3;
        if (x1 > x0 + 2)
            for (int y = y1; y >= y0 + 2; y--) at(x0, y) = 3;
        if (x0 + 2 <= x1 && y0 + 2 <= y1) at(x0 + 1, y0 + 2) = 3;
        x0 += 2;
        y0 += 2;
        x1 -= 2;
        y1 -= 2;
    }
    return b;
}

// Pixels of colour 3 touch only at corners: one fill changes one pixel.
std::vector<unsigned char> checker() {
    std::vector<unsigned char> b(std::size_t(W * H), 1);
    for (int y = 0; y < H; y++)
        for (int x = (y & 1); x < W; x += 2) b[std::size_t(y * W + x)] = 3;
    return b;
}

void plainpass(unsigned char* b, int n, unsigned char fc, unsigned char rc) {
    for (int i = 0; i < n; i++) b[i] = (b[i] == rc) ? fc : b[i];
}

long countfilled(const std::vector<unsigned char>& b) {
    long n = 0;
    for (unsigned char c : b) n += (c == 9);
    return n;
}

double elapsed(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration times one fill and one plain pass, each on a fresh copy of
// the frame (the copies are not timed).
void runshape(benchmark::State& st, std::vector<unsigned char> (*make)()) {
    const std::vector<unsigned char> src = make();
    std::vector<unsigned char> b(src);
    fill(b.data(), 0, 0, W, H, 9, 3);
    const long filled = countfilled(b);
    double sumfill = 0, sumplain = 0;
    for (auto _ : st) {
        b = src;
        auto t0 = std::chrono::steady_clock::now();
        fill(b.data(), 0, 0, W, H, 9, 3);
        benchmark::ClobberMemory();
        double tf = elapsed(t0);
        b = src;
        t0 = std::chrono::steady_clock::now();
        plainpass(b.data(), W * H, 9, 3);
        benchmark::ClobberMemory();
        sumplain += elapsed(t0);
        sumfill += tf;
        st.SetIterationTime(tf);
    }
    st.counters["filled"] = double(filled);
    st.counters["nspx"] = sumfill * 1e9 / double(filled) / double(st.iterations());
    st.counters["ratio"] = sumfill / sumplain;
    st.counters["plain_us"] = sumplain * 1e6 / double(st.iterations());
}

}  // namespace

// Goals: solid ratio <= 8; comb and spiral nspx < 10.
BENCHMARK_CAPTURE(runshape, solid, solid)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runshape, comb, comb)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runshape, spiral, spiral)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runshape, checkerboard, checker)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
