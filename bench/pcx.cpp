// savepcx and loadpcx of 2048 x 2048 sheets against a memcpy of their
// pixels in the same run, for every codec this machine can run (or only
// the one K2_PCX_CODEC names). The save is the whole save: encoding,
// writing, fsync and rename. Beside each kind of sheet, the same file's
// bytes only written (through the same safe save) and only read show what
// the file system costs alone: the floor under each save and load. The
// codec's share (the save or load less its floor) is printed as a ratio
// to the memcpy, with its goal.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "image/pcx.h"
#include "image/pcxcodec.h"
#include "save/safesave.h"
#include "sprites.h"

namespace {

constexpr int kSide = 2048, kCellW = 64, kCellH = 96;
constexpr size_t kTotal = size_t(kSide) * kSide;

enum kind { sprite, dithered, flat, worst };
const char* const kKinds[] = {"sprite", "dithered", "flat", "worst"};

// Frames of a character laid out in cells: a transparent background around
// a figure of colour areas with a dark outline, lightly dithered (three
// pixels in ten, as drawn characters often are) or flat.
std::vector<uint8_t> makesheet(bool dither) {
    std::vector<uint8_t> p(kTotal, 0);
    std::mt19937 rng(11);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            int f = (y / kCellH) * (kSide / kCellW) + x / kCellW;
            double dx = (x % kCellW - 32 - f % 5 + 2) / 26.0, dy = (y % kCellH - 50) / 44.0;
            double d = dx * dx + dy * dy;
            if (d > 1.0) continue;
            uint8_t c = uint8_t(16 + ((x / 7 + y / 9 + f) % 12) * 16);
            if (dither && rng() % 10 < 3) c = uint8_t(c + 1 + rng() % 2);
            if (d > 0.9) c = 1;
            p[size_t(y) * kSide + x] = c;
        }
    return p;
}

// The format's worst case: no two neighbours alike and every value 192 or
// above, so every pixel is a run of one, two bytes in the file.
std::vector<uint8_t> makeworst() {
    std::vector<uint8_t> p(kTotal);
    std::mt19937 rng(13);
    for (size_t i = 0; i < kTotal; ++i) {
        uint8_t v;
        do v = uint8_t(192 + rng() % 64);
        while (i % kSide && v == p[i - 1]);
        p[i] = v;
    }
    return p;
}

// The benchmarks' sprite character: its first 16 frames, four by four.
std::vector<uint8_t> makesprites() {
    std::vector<uint8_t> p(kTotal, 0);
    const std::vector<uint8_t> px = spritepixels();
    for (int f = 0; f < 16; ++f)
        for (int y = 0; y < kSpriteH; ++y)
            std::memcpy(&p[size_t(f / 4 * kSpriteH + y) * kSide + size_t(f % 4 * kSpriteW)],
                        &px[(size_t(f) * kSpriteH + y) * kSpriteW], kSpriteW);
    return p;
}

const std::vector<uint8_t>& sheet(kind k = dithered) {
    static const std::vector<uint8_t> s = makesprites(), d = makesheet(true), f = makesheet(false), w = makeworst();
    return k == sprite ? s : k == dithered ? d : k == flat ? f : w;
}

const std::vector<uint8_t>& palette() {
    static const std::vector<uint8_t> pal = [] {
        std::vector<uint8_t> p(768);
        for (int i = 0; i < 768; ++i) p[i] = uint8_t((i * 7) % 64);
        return p;
    }();
    return pal;
}

std::string benchfile(const char* dir) { return std::string(dir) + "/bench_pcx_" + std::to_string(getpid()) + ".pcx"; }

// The file savepcx writes for a sheet, as bytes.
std::vector<uint8_t> encoded(kind k, const std::string& fn) {
    std::vector<uint8_t> b;
    if (savepcx(fn.c_str(), sheet(k).data(), kSide, kSide, palette().data()) != 0) return b;
    FILE* f = std::fopen(fn.c_str(), "rb");
    if (!f) return b;
    std::fseek(f, 0, SEEK_END);
    b.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(b.data(), 1, b.size(), f) != b.size()) b.clear();
    std::fclose(f);
    return b;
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
void BM_savepcx(benchmark::State& st, const char* dir, kind k, const pcxcodec* c) {
    pcxusecodec(*c);
    const auto& src = sheet(k);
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

void BM_loadpcx(benchmark::State& st, const char* dir, kind k, const pcxcodec* c) {
    pcxusecodec(*c);
    const auto& src = sheet(k);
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

// The floor under a save: the same file's bytes through the safe save, in
// blocks of the size savepcx writes, with no buffer between.
void BM_writeonly(benchmark::State& st, const char* dir, kind k) {
    std::string fn = benchfile(dir);
    const std::vector<uint8_t> file = encoded(k, fn);
    if (file.empty()) {
        st.SkipWithError("savepcx failed");
        return;
    }
    const size_t block = size_t(1) << 18;
    for (auto _ : st) {
        safefile s;
        if (!safeopen(s, fn.c_str())) st.SkipWithError("cannot create");
        std::setvbuf(s.f, nullptr, _IONBF, 0);
        for (size_t at = 0; at < file.size(); at += block)
            safewrite(s, file.data() + at, std::min(block, file.size() - at));
        if (safeclose(s) != 0) st.SkipWithError("write failed");
    }
    std::remove(fn.c_str());
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

// The floor under a load: the file read in the blocks loadpcx reads, with
// no buffer between, the palette sought and read at the end.
void BM_readonly(benchmark::State& st, const char* dir, kind k) {
    std::string fn = benchfile(dir);
    if (encoded(k, fn).empty()) {
        st.SkipWithError("savepcx failed");
        return;
    }
    std::vector<uint8_t> buf(65536);
    for (auto _ : st) {
        FILE* f = std::fopen(fn.c_str(), "rb");
        if (!f) {
            st.SkipWithError("cannot open");
            break;
        }
        std::setvbuf(f, nullptr, _IONBF, 0);
        while (std::fread(buf.data(), 1, buf.size(), f) == buf.size()) {
        }
        std::fseek(f, -769, SEEK_END);
        if (std::fread(buf.data(), 1, 769, f) != 769) st.SkipWithError("short file");
        std::fclose(f);
        benchmark::ClobberMemory();
    }
    std::remove(fn.c_str());
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

// The codec alone, in memory: every row encoded into one buffer, and the
// file's image data decoded straight into the bitmap, a line at a time.
void BM_encode(benchmark::State& st, kind k, const pcxcodec* c) {
    const auto& src = sheet(k);
    std::vector<uint8_t> out(size_t(kSide) * (2 * kSide + 1) + pcxwriteslack);
    size_t n = 0;
    for (auto _ : st) {
        n = 0;
        for (int y = 0; y < kSide; ++y) n += c->encoderow(src.data() + size_t(y) * kSide, kSide, out.data() + n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.counters["file_MB"] = double(n) / 1e6;
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

void BM_decode(benchmark::State& st, kind k, const pcxcodec* c) {
    const std::string fn = benchfile("/dev/shm");
    std::vector<uint8_t> file = encoded(k, fn);
    std::remove(fn.c_str());
    if (file.size() < size_t(pcxheadersize + 769)) {
        st.SkipWithError("savepcx failed");
        return;
    }
    std::vector<uint8_t> data(file.begin() + pcxheadersize, file.end() - 769);
    const size_t len = data.size();
    data.resize(len + pcxreadahead + 1);
    std::vector<uint8_t> bm(kTotal + pcxwriteslack);
    for (auto _ : st) {
        const uint8_t* p = data.data();
        for (size_t y = 0; y < size_t(kSide); ++y) {
            size_t n = 0;
            while (n < size_t(kSide) && p < data.data() + len)
                n = c->decode(&p, data.data() + len - 1, bm.data() + y * kSide, n, kSide);
        }
        benchmark::ClobberMemory();
    }
    if (!std::equal(sheet(k).begin(), sheet(k).end(), bm.begin())) st.SkipWithError("decoded image differs");
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kTotal));
}

// The codecs to measure: the one K2_PCX_CODEC names, or every one this
// machine can run.
std::vector<const pcxcodec*> codecs() {
    std::vector<const pcxcodec*> v;
    const char* want = std::getenv("K2_PCX_CODEC");
    for (const pcxcodec* const* c = pcxcodecs; *c; ++c)
        if ((*c)->usable() && (!want || std::strcmp(want, (*c)->name) == 0)) v.push_back(*c);
    if (v.empty()) v.push_back(&pcxcurrentcodec());
    return v;
}

// Goals for the codec's share, as a ratio to the memcpy.
double goal(const pcxcodec* c, kind k) {
    if (c == &pcxplaincodec) return k == worst ? 25 : 12;
    return 5;
}

void registerall() {
    auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    ms(benchmark::RegisterBenchmark("BM_memcpy", BM_memcpy));
    // On disk the sync is real: no goal there.
    const pcxcodec* first = codecs().front();
    ms(benchmark::RegisterBenchmark("BM_savepcx/tmp", BM_savepcx, "/tmp", dithered, first));
    ms(benchmark::RegisterBenchmark("BM_loadpcx/tmp", BM_loadpcx, "/tmp", dithered, first));
    // In memory-backed storage the sync costs nothing: what is left is the
    // encoding and the copying through the file.
    for (kind k : {sprite, dithered, flat, worst}) {
        const std::string kn = kKinds[k];
        ms(benchmark::RegisterBenchmark(("BM_writeonly/" + kn).c_str(), BM_writeonly, "/dev/shm", k));
        ms(benchmark::RegisterBenchmark(("BM_readonly/" + kn).c_str(), BM_readonly, "/dev/shm", k));
        for (const pcxcodec* c : codecs()) {
            std::string save = "BM_savepcx/", load = "BM_loadpcx/";
            for (std::string* n : {&save, &load}) n->append(kn).append("/").append(c->name);
            ms(benchmark::RegisterBenchmark(save.c_str(), BM_savepcx, "/dev/shm", k, c));
            ms(benchmark::RegisterBenchmark(load.c_str(), BM_loadpcx, "/dev/shm", k, c));
            ms(benchmark::RegisterBenchmark(("BM_encode/" + kn + "/" + c->name).c_str(), BM_encode, k, c));
            ms(benchmark::RegisterBenchmark(("BM_decode/" + kn + "/" + c->name).c_str(), BM_decode, k, c));
        }
    }
}

// Keeps each case's median over its repetitions (the cases run in turns,
// in a random order, so that the baseline and the cases see the same
// load on a shared machine), or its one time when there are none.
class Medians : public benchmark::ConsoleReporter {
public:
    static double tons(benchmark::TimeUnit u) {
        return u == benchmark::kSecond        ? 1e9
               : u == benchmark::kMillisecond ? 1e6
               : u == benchmark::kMicrosecond ? 1e3
                                              : 1;
    }

    std::map<std::string, double> ns;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && r.run_type != Run::RT_Iteration) continue;
            std::string n = r.run_name.str();
            if (median || r.repetitions <= 1) ns[n] = r.GetAdjustedRealTime() * tons(r.time_unit);
        }
    }
};

void printgoals(const Medians& rep) {
    auto base = rep.ns.find("BM_memcpy");
    if (base == rep.ns.end() || base->second <= 0) return;
    const double mc = base->second;
    auto ms = [&](const std::string& n) { return rep.ns.count(n) ? rep.ns.at(n) / 1e6 : -1.0; };
    std::printf("\nBaseline: memcpy of the 2048 x 2048 pixels, %.3f ms; medians when repeated.\n", mc / 1e6);
    std::printf("Default codec (K2_PCX_CODEC or the quickest): %s\n", pcxpickcodec(std::getenv("K2_PCX_CODEC")).name);
    if (ms("BM_savepcx/tmp") >= 0)
        std::printf("On disk (%s, dithered): save %.3f ms, load %.3f ms (no goal)\n", codecs().front()->name,
                    ms("BM_savepcx/tmp"), ms("BM_loadpcx/tmp"));
    std::printf("Codec's share: the save less the write-only floor, the load less the read-only floor.\n");
    std::printf("The loop alone: the codec over the same pixels in memory, no file.\n");
    std::printf("  %-7s %-9s %-5s %9s %9s %9s %9s %6s %9s\n", "codec", "kind", "", "ms", "floor ms", "share ms",
                "x memcpy", "goal", "loop x");
    for (const pcxcodec* c : codecs())
        for (kind k : {sprite, dithered, flat, worst})
            for (int load = 0; load < 2; ++load) {
                const std::string kn = kKinds[k];
                const double t = ms((load ? "BM_loadpcx/" : "BM_savepcx/") + kn + "/" + c->name);
                const double f = ms((load ? "BM_readonly/" : "BM_writeonly/") + kn);
                if (t < 0 || f < 0) continue;
                const double share = t - f, ratio = share * 1e6 / mc, g = goal(c, k);
                const double loop = ms((load ? "BM_decode/" : "BM_encode/") + kn + "/" + c->name);
                std::printf("  %-7s %-9s %-5s %9.3f %9.3f %9.3f %8.2fx %5.0fx %8.2fx  %s\n", c->name, kn.c_str(),
                            load ? "load" : "save", t, f, share, ratio, g, loop * 1e6 / mc,
                            ratio <= g ? "met" : "MISSED");
            }
}

}  // namespace

int main(int argc, char** argv) {
    // Unless told otherwise: five turns of every case, in a random order,
    // the medians reported.
    std::vector<char*> args(argv, argv + argc);
    bool reps = false;
    for (int i = 1; i < argc; ++i) reps = reps || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char r[] = "--benchmark_repetitions=5", mix[] = "--benchmark_enable_random_interleaving=true",
                only[] = "--benchmark_report_aggregates_only=true";
    if (!reps) args.insert(args.end(), {r, mix, only});
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    registerall();
    sheet();  // build the sheets before anything is timed
    Medians rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    printgoals(rep);
    benchmark::Shutdown();
    return 0;
}
