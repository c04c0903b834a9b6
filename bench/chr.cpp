// The pixel stream of a 20 MB character (82 frames of 500 x 500) against a
// memcpy of the same size, and a save and load through the filesystem.
// Prints each case's time as a ratio to the memcpy of the same run.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include "ratios.h"
#include "chr/chr.h"
#include "chr/chrcodec.h"

namespace {

// One frame is 500 * 500 = 250,000 bytes, so kTotal is 20,500,000. The first factor is cast so
// that the whole product is computed as size_t.
constexpr int kFrames = 82, kSide = 500;
constexpr size_t kTotal = size_t(kFrames) * kSide * kSide;

// Transparent background around a figure of flat, lightly dithered colour
// areas with a dark outline, as drawn characters look.
std::vector<uint8_t> sprite() {
    std::vector<uint8_t> px(kTotal, 0);
    // The fixed seed gives the same pixels in every run, so stream sizes and times can be compared
    // between runs.
    std::mt19937 rng(7);
    for (int f = 0; f < kFrames; f++) {
        uint8_t* fr = px.data() + size_t(f) * kSide * kSide;
        // The figure sways with the frame number: f % 7 - 3 runs from -3 to 3, so cx stays within
        // 247 to 253 and the ellipse never reaches the frame's edge.
        int cx = 250 + f % 7 - 3, cy = 260;
        for (int y = 0; y < kSide; y++) {
            for (int x = 0; x < kSide; x++) {
                double dx = (x - cx) / 170.0, dy = (y - cy) / 225.0;
                // Squared distance scaled by the ellipse's half axes: 0 at the centre, 1 on the
                // rim. Pixels beyond it keep the background 0.
                double d = dx * dx + dy * dy;
                if (d > 1.0) continue;
                // Twelve base colours from 16 to 104 in steps of 8. Dithering adds 1 or 2 to about
                // three pixels in ten, so the highest value is 106 and the sprite never holds the
                // marker 255.
                uint8_t c = uint8_t(16 + ((x / 23 + y / 19 + f) % 12) * 8);
                if (rng() % 10 < 3) c = uint8_t(c + 1 + rng() % 2);
                if (d > 0.97) c = 1;
                fr[y * kSide + x] = c;
            }
        }
    }
    return px;
}

// No two neighbours are equal, so every run has length 1 and byteloop_encode writes each pixel as
// a literal.
std::vector<uint8_t> alternating() {
    std::vector<uint8_t> px(kTotal);
    for (size_t i = 0; i < kTotal; i++) px[i] = i % 2 ? 1 : 2;
    return px;
}

// Every second pixel is 255, which takes three bytes even alone. Each pair 7, 255 becomes 7, 255,
// 1, 255, so byteloop_encode doubles the size to 41,000,000 bytes.
std::vector<uint8_t> lone255() {
    std::vector<uint8_t> px(kTotal);
    for (size_t i = 0; i < kTotal; i++) px[i] = i % 2 ? 255 : 7;
    return px;
}

const std::vector<uint8_t>& data(int which) {
    // The first call builds all three sets, whichever index it asks for. Their order must match
    // kNames, and which must be 0 to 2, as it is not checked.
    static const std::vector<uint8_t> d[3] = {sprite(), alternating(), lone255()};
    return d[which];
}
const char* const kNames[3] = {"sprite", "alternating", "lone255"};

// The rules one byte at a time, for comparison.
size_t byteloop_encode(const uint8_t* px, size_t n, uint8_t* o0) {
    uint8_t* o = o0;
    size_t i = 0;
    // The first pixel is read before n is tested, so n must be at least 1.
    do {
        uint8_t v = px[i++];
        // A run is cut at 254 pixels. 300 pixels of colour 5 become 255, 254, 5 and then 255, 46,
        // 5.
        size_t k = 1;
        while (k <= 253 && i < n && px[i] == v) k++, i++;
        // Up to three equal pixels take no more room as literals than as a triple. The value 255
        // is always written as a triple, because a bare 255 would be read as a marker.
        if (v != 255 && k <= 3) {
            for (size_t j = 0; j < k; j++) *o++ = v;
        } else {
            *o++ = 255;
            *o++ = uint8_t(k);
            *o++ = v;
        }
    } while (i < n);
    return size_t(o - o0);
}

size_t byteloop_decode(const uint8_t* s, size_t c, uint8_t* d, size_t total) {
    size_t sp = 0, dp = 0;
    while (sp < c && dp < total) {
        uint8_t b = s[sp++];
        if (b != 255) {
            d[dp++] = b;
        } else if (sp + 2 <= c) {
            // The run is clipped at total, so a count that is too large cannot write past d. A
            // count of 0 writes nothing, but its two bytes are still skipped.
            for (unsigned k = s[sp]; k && dp < total; k--) d[dp++] = s[sp + 1];
            sp += 2;
        } else {
            // A marker without both its count and value ends the decoding; the return value tells
            // how many pixels were written.
            break;
        }
    }
    return dp;
}

void BM_memcpy(benchmark::State& st) {
    const auto& src = data(0);
    std::vector<uint8_t> dst(kTotal);
    for (auto _ : st) {
        std::memcpy(dst.data(), src.data(), kTotal);
        // Nothing reads dst, so without these two calls the compiler could drop the copy.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

void BM_encode(benchmark::State& st) {
    const auto& src = data(int(st.range(0)));
    std::vector<uint8_t> out(chrstreammax(kTotal));
    size_t n = 0;
    for (auto _ : st) {
        n = chrencode(src.data(), kTotal, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetLabel(kNames[st.range(0)]);
    st.counters["stream_MB"] = double(n) / 1e6;
    // Throughput counts pixels, not stream bytes, so the figures of all cases compare directly.
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

void BM_decode(benchmark::State& st) {
    const auto& src = data(int(st.range(0)));
    std::vector<uint8_t> s(chrstreammax(kTotal));
    // Cut to the length written, since s.size() is passed to the decoder as the stream's length.
    s.resize(chrencode(src.data(), kTotal, s.data()));
    std::vector<uint8_t> out(kTotal);
    for (auto _ : st) {
        chrdecode(s.data(), s.size(), out.data(), kTotal);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Compared after the loop, outside the timing; this checks the output of the last pass.
    if (out != src) st.SkipWithError("decoded pixels differ");
    st.SetLabel(kNames[st.range(0)]);
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

void BM_byteloop_encode(benchmark::State& st) {
    const auto& src = data(0);
    std::vector<uint8_t> out(chrstreammax(kTotal));
    for (auto _ : st) {
        benchmark::DoNotOptimize(byteloop_encode(src.data(), kTotal, out.data()));
        benchmark::ClobberMemory();
    }
    st.SetLabel("sprite");
}

void BM_byteloop_decode(benchmark::State& st) {
    const auto& src = data(0);
    std::vector<uint8_t> s(chrstreammax(kTotal));
    // The stream comes from chrencode, so the check below also tests that the byte loop reads that
    // encoder's format.
    s.resize(chrencode(src.data(), kTotal, s.data()));
    std::vector<uint8_t> out(kTotal);
    for (auto _ : st) {
        benchmark::DoNotOptimize(byteloop_decode(s.data(), s.size(), out.data(), kTotal));
        benchmark::ClobberMemory();
    }
    if (out != src) st.SkipWithError("decoded pixels differ");
    st.SetLabel("sprite");
}

// savechr then loadchr of the sprite character, through a file in /tmp.
void BM_saveload(benchmark::State& st) {
    const auto& src = data(0);
    std::string path = "/tmp/bench_chr_" + std::to_string(getpid()) + ".chr";
    for (auto _ : st) {
        // The globals are set up again before each round, untimed, so every save starts from the
        // sprite and not from what the last load left.
        st.PauseTiming();
        std::free(cdata);
        cdata = static_cast<uint8_t*>(std::malloc(kTotal + kSide * kSide + 1));
        std::memcpy(cdata, src.data(), kTotal);
        cframes = kFrames;
        cwidth = cheight = kSide;
        cfrmsize = kSide * kSide;
        chrtype = 0;
        st.ResumeTiming();
        // A failed save skips the load.
        if (savechr(path.c_str(), 0) != 0 || loadchr(path.c_str()) != 0) st.SkipWithError("save or load failed");
    }
    if (std::memcmp(cdata, src.data(), kTotal) != 0) st.SkipWithError("loaded pixels differ");
    std::remove(path.c_str());
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

BENCHMARK(BM_memcpy)->Unit(benchmark::kMillisecond);
// The argument 0 to 2 picks the data set and its label.
BENCHMARK(BM_encode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_decode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_byteloop_encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_byteloop_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_saveload)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    data(0);  // build the data before anything is timed
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    // Printed after the run, when the memcpy time that all ratios divide by is known.
    rep.print("BM_memcpy", "Ratio to memcpy of 20 MB (goal on sprite data: decode <= 5x, encode <= 8x):");
    benchmark::Shutdown();
    return 0;
}
