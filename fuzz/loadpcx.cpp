// loadpcx on arbitrary files, read into a small and a large bitmap that sit
// between guard bytes, with each codec this machine can run: every codec
// gives the same result and the same pixels as the plain one.
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "image/pcx.h"
#include "image/pcxcodec.h"

namespace {

const std::string& inputfile() {
    static const std::string fn = [] {
        char dir[] = "/tmp/k2fuzzpcx.XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        static std::string d = dir;
        std::atexit([] {
            std::remove((d + "/in.pcx").c_str());
            rmdir(d.c_str());
        });
        return d + "/in.pcx";
    }();
    return fn;
}

constexpr size_t guard = 64;

// Reads the file into a w x h bitmap; traps when it writes outside the
// bitmap or breaks what its result promises. Returns the result and the
// bitmap and palette with their guards.
struct readout {
    int r;
    std::vector<uint8_t> mem, pal;
    bool operator==(const readout&) const = default;
};

readout readinto(const char* fn, int w, int h, bool withpal) {
    const size_t n = size_t(w) * h;
    std::vector<uint8_t> mem(guard + n + guard, 0xA5), pal(768 + 2 * guard, 0x5A);
    uint8_t* bm = mem.data() + guard;
    int r = loadpcx(fn, bm, w, h, withpal ? pal.data() + guard : nullptr);
    if (r < 0 || r > 5 || (!withpal && r == 5) || r == 1) __builtin_trap();
    for (size_t i = 0; i < guard; ++i)
        if (mem[i] != 0xA5 || mem[guard + n + i] != 0xA5) __builtin_trap();
    if (r >= 2 && r <= 4)
        for (size_t i = 0; i < n; ++i)
            if (bm[i] != 0xA5) __builtin_trap();
    for (size_t i = 0; i < pal.size(); ++i) {
        bool inside = i >= guard && i < guard + 768;
        if (inside && r == 0 && withpal) {
            if (pal[i] > 63) __builtin_trap();
        } else if (pal[i] != 0x5A) {
            __builtin_trap();
        }
    }
    return {r, mem, pal};
}

void readeach(const char* fn, int w, int h, bool withpal) {
    pcxusecodec(pcxplaincodec);
    const readout plain = readinto(fn, w, h, withpal);
    for (const pcxcodec* const* c = pcxcodecs; *c; ++c) {
        if (*c == &pcxplaincodec || !(*c)->usable()) continue;
        pcxusecodec(**c);
        if (!(readinto(fn, w, h, withpal) == plain)) __builtin_trap();
    }
}

// The input's bytes as a row of pixels, encoded by each codec: the same
// bytes as the plain one's.
void encodeeach(const uint8_t* data, size_t size) {
    const int w = int(std::min<size_t>(size, 65534));
    std::vector<uint8_t> row(data, data + w);
    std::vector<uint8_t> want(2 * size_t(w) + 1 + pcxwriteslack), got(want.size());
    want.resize(pcxplaincodec.encoderow(row.data(), w, want.data()));
    for (const pcxcodec* const* c = pcxcodecs; *c; ++c) {
        if (*c == &pcxplaincodec || !(*c)->usable()) continue;
        got.assign(2 * size_t(w) + 1 + pcxwriteslack, 0);
        got.resize((*c)->encoderow(row.data(), w, got.data()));
        if (got != want) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& fn = inputfile();
    std::FILE* f = std::fopen(fn.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    readeach(fn.c_str(), 8, 8, false);
    readeach(fn.c_str(), 67, 33, true);
    encodeeach(data, size);
    return 0;
}
