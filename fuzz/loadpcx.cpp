// loadpcx on arbitrary files, read into a small and a large bitmap that sit
// between guard bytes.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "image/pcx.h"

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
// bitmap or breaks what its result promises.
void readinto(const char* fn, int w, int h, bool withpal) {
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& fn = inputfile();
    std::FILE* f = std::fopen(fn.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    readinto(fn.c_str(), 8, 8, false);
    readinto(fn.c_str(), 67, 33, true);
    return 0;
}
