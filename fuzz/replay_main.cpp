// Feeds files to a fuzz target without libFuzzer: every argument is a file
// or a directory of files (a missing directory has nothing to replay).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Resolved at link time, so this main can serve whichever target it is linked with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

// The result only says whether the file could be opened. A target reports a broken check by
// trapping or aborting, which ends the whole run.
static bool replay(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", p.c_str());
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

int main(int argc, char** argv) {
    int count = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        fs::path arg(argv[i]);
        std::error_code ec;
        // With an error code, a missing path yields false instead of throwing, so it falls through
        // both branches.
        if (fs::is_directory(arg, ec)) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(arg))
                if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
            // Directory order is unspecified; sorting makes runs repeatable.
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                // replay comes before ok, so one unreadable file does not short-circuit the rest.
                // It is still counted.
                ok = replay(f) && ok;
                ++count;
            }
        } else if (fs::exists(arg, ec)) {
            ok = replay(arg) && ok;
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return ok ? 0 : 1;
}
