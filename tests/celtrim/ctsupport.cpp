/*
 * Starts the celtrim binary with the limits a test asks for and builds the characters it is run
 * on. The builders stack: edgechr sets the header values and scripts, patternchr fills in pixels
 * on top of that, and noisychr overwrites those pixels.
 */
#include "ctsupport.h"

#include <cstdlib>

k2test::RunResult runceltrim(const std::string& dir, const std::vector<std::string>& args, const runopts& opts) {
    k2test::RunOptions o;
    o.cwd = dir;
    o.stdout_path = opts.stdoutpath;
    o.fsize_limit = opts.fsizelimit;
    o.uid = opts.uid;
    o.timeout_ms = 600000;
    if (opts.mayfailalloc) {
        // Appended to the inherited value, so that options set for the whole test run still reach
        // the child.
        for (const char* var : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
            const char* old = std::getenv(var);
            o.env.push_back(std::string(var) + "=" + (old ? old : "") + ":allocator_may_return_null=1");
        }
    }
    return k2test::run(opts.program.empty() ? CELTRIM_BIN : opts.program, args, o);
}

chrfile edgechr(int width, int height, int frames) {
    chrfile c;
    c.w = width;
    c.h = height;
    c.frames = frames;
    c.hx = 3;
    c.hy = -5;
    c.hw = 9999;
    c.hh = -999;
    const int idle[4] = {15, 10, 5, 0};
    const char* scripts[4] = {"F16W10F17W10", "", "F1W5", "F7"};
    for (int i = 0; i < 4; i++) {
        c.idle[i] = idle[i];
        c.scripts[i] = scripts[i];
    }
    return c;
}

chrfile patternchr(int width, int height, int frames) {
    chrfile c = edgechr(width, height, frames);
    c.px.resize(size_t(width) * height * frames);
    for (int f = 0; f < frames; f++)
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                // The left third of a row is one run of f + 1; right of it each step adds 7 modulo
                // 256, so neighbours differ.
                int v = x < width / 3 ? f + 1 : (x * 7 + y * 13 + f * 31) % 256;
                c.at(f, x, y) = uint8_t(v);
            }
    return c;
}

chrfile noisychr(int width, int height, int frames, unsigned seed) {
    chrfile c = patternchr(width, height, frames);
    for (auto& p : c.px) {
        // Unsigned arithmetic wraps, so a seed gives the same pixels on every run.
        seed = seed * 1103515245u + 12345u;
        p = uint8_t(seed >> 16);
    }
    return c;
}
