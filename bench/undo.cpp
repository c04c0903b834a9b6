// Undo and redo through the history of UNDO = n on a 500 x 500 frame,
// against the single back-and-forth of Undo without the key (the undo
// frame and the current one exchanged), measured in the same run.
// Goal: an undo and a redo of a stroke together under 1 ms (the screen's
// redraw is the editor's, measured in bench_screen).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "ratios.h"
#include "chr/chr.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"

namespace {

constexpr int kSide = 500, kFrames = 4;

void character() {
    std::free(cdata);
    cwidth = cheight = kSide;
    cframes = kFrames;
    cfrmsize = kSide * kSide;
    cdata = static_cast<uint8_t*>(std::calloc(size_t(kFrames + 1) * size_t(cfrmsize) + 1, 1));
    for (int i = 0; i < kFrames * cfrmsize; i++) cdata[i] = uint8_t(i % 13);
    chrworkblock();
    edframe = 1;
    edundosnap();
    undodepth = 1000;
    histclear();
}

// A stroke three pixels wide from corner to corner, then across the frame:
// it touches every row, so every row keeps a span.
void stroke(uint8_t c = 200) {
    edundosnap();
    uint8_t* f = edcur();
    for (int i = 0; i < kSide; i++)
        for (int d = -1; d <= 1; d++) {
            int x = i + d;
            if (x >= 0 && x < kSide) f[i * kSide + x] = c;
        }
    for (int x = 0; x < kSide; x++) f[250 * kSide + x] = uint8_t(c + 1);
    histpixels();
}

// A fill of the whole frame: every pixel changes.
void wholeframe() {
    edundosnap();
    std::memset(edcur(), 77, size_t(cfrmsize));
    histpixels();
}

void BM_undoswap(benchmark::State& st) {
    character();
    stroke();
    for (auto _ : st) {
        edundoswap();
        edundoswap();
        benchmark::ClobberMemory();
    }
}

void BM_history(benchmark::State& st) {
    character();
    // Older changes on other frames, as a history holds them.
    for (int i = 0; i < 40; i++) {
        edframe = i % kFrames;
        stroke(uint8_t(100 + i));
    }
    edframe = 1;
    if (st.range(0) == 0) {
        stroke();
        st.SetLabel("stroke");
    } else {
        wholeframe();
        st.SetLabel("whole frame");
    }
    for (auto _ : st) {
        if (!histundo() || !histredo()) st.SkipWithError("nothing to take back");
        benchmark::ClobberMemory();
    }
    st.counters["history_MB"] = double(histbytes()) / 1e6;
}

// Recording a change: comparing the frame with the undo copy.
void BM_record(benchmark::State& st) {
    character();
    for (auto _ : st) {
        st.PauseTiming();
        histclear();
        edundosnap();
        uint8_t* f = edcur();
        for (int i = 0; i < kSide; i++) f[i * kSide + i] ^= 1;
        st.ResumeTiming();
        histpixels();
        benchmark::ClobberMemory();
    }
    st.SetLabel("stroke");
}

BENCHMARK(BM_undoswap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_history)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_record)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Ratios rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    rep.print("BM_undoswap",
              "Ratio to two exchanges of the single undo frame (goal: undo and redo of a stroke under 1 ms):");
    benchmark::Shutdown();
    std::free(cdata);
    cdata = nullptr;
    return 0;
}
