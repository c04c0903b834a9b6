// Whole-process time of `celtrim in.chr out.chr +l2 -t3` on a character of
// 82 frames of 500 x 500 (about 20 MB of pixels, drawn like a sprite),
// against copying the same file with cp in the same run. Goal: at most 6x.
// celtrim puts its file on disk before it renames it (fsync); cp leaves
// the writing to the kernel. A copy that is put on disk too (dd with
// conv=fsync) is timed as well, to show how much of the time is the disk.
#include "celtrim.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include "runprocess.h"
#include "sprites.h"

namespace {

std::string workdir;

void writesource(const std::string& path) {
    std::vector<uint8_t> px = spritepixels();
    size_t total = px.size() - 1;
    std::vector<uint8_t> stream(ctencodebound(total));
    stream.resize(ctencode(px.data(), total, stream.data()));
    std::vector<uint8_t> file(CT_HEADERLEN + 4);
    file[0] = 2;
    const uint16_t fields[7] = {500, 500, 100, 200, 300, 300, 82};
    for (int i = 0; i < 7; i++) ctput16(&file[1 + 2 * i], fields[i]);
    ctput32(&file[CT_HEADERLEN], uint32_t(stream.size()));
    file.insert(file.end(), stream.begin(), stream.end());
    file.resize(file.size() + CT_IDLELEN, 0);
    for (const char* s : {"F1W10F2W10", "F3W10", "", "F4"}) {
        size_t n = std::strlen(s) + 1, at = file.size();
        file.resize(at + 4);
        ctput32(&file[at], uint32_t(n));
        file.insert(file.end(), s, s + n);
    }
    FILE* out = fopen(path.c_str(), "wb");
    if (!out || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
        fprintf(stderr, "bench_celtrim: cannot write %s\n", path.c_str());
        exit(1);
    }
    printf("source: %zu pixels, file of %zu bytes\n", total, file.size());
}

void BM_CopyFile(benchmark::State& state) {
    for (auto _ : state)
        if (runprocess({"/bin/cp", workdir + "/in.chr", workdir + "/copy.chr"}) != 0) state.SkipWithError("cp failed");
}
BENCHMARK(BM_CopyFile)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CopyFileToDisk(benchmark::State& state) {
    for (auto _ : state)
        if (runprocess({"/bin/dd", "if=" + workdir + "/in.chr", "of=" + workdir + "/copy.chr", "bs=1M", "conv=fsync",
                        "status=none"}) != 0)
            state.SkipWithError("dd failed");
}
BENCHMARK(BM_CopyFileToDisk)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CeltrimResize(benchmark::State& state) {
    for (auto _ : state)
        if (runprocess({CELTRIM_BIN, workdir + "/in.chr", workdir + "/out.chr", "+l2", "-t3"}) != 0)
            state.SkipWithError("celtrim failed");
}
BENCHMARK(BM_CeltrimResize)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the median time of each case to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/bench-celtrim-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    workdir = tmpl;
    writesource(workdir + "/in.chr");

    benchmark::Initialize(&argc, argv);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    std::error_code ec;
    std::filesystem::remove_all(workdir, ec);

    double copy = rep.times["BM_CopyFile"], todisk = rep.times["BM_CopyFileToDisk"];
    double trim = rep.times["BM_CeltrimResize"];
    if (copy <= 0 || todisk <= 0 || trim <= 0) return 1;
    printf("celtrim +l2 -t3 / cp: %.2fx (goal: at most 6x)\n", trim / copy);
    printf("celtrim +l2 -t3 / copy put on disk: %.2fx\n", trim / todisk);
    return 0;
}
