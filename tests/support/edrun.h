// Scripted runs of the real k2chr and the CHR files they read and write.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/k2file.h"
#include "support/png.h"
#include "support/run.h"

namespace edtest {

using k2test::blank;
using k2test::chrfile;
using k2test::k2v1;
using k2test::put16;
using k2test::put32;

// Reads the K2 version 2 file the editor writes. False when it is not one.
inline bool readk2(const std::string& path, chrfile& c) {
    k2test::k2parts k = k2test::readk2(k2test::read_bytes(path));
    if (!k.ok || !k.tailok) return false;
    c = k.chr;
    return true;
}

struct run {
    k2test::TempDir dir;
    k2test::RunResult res;
    long long fsize_limit = -1;  // the run's limit on the size of files written (-1: none)
    // Runs k2chr --headless on the script in the temporary directory.
    k2test::RunResult& go(const std::string& script, const std::vector<std::string>& args = {}) {
        k2test::write_file(dir / "script.txt", script);
        std::vector<std::string> a{"--headless", dir / "script.txt"};
        a.insert(a.end(), args.begin(), args.end());
        k2test::RunOptions o;
        o.cwd = dir.path();
        o.timeout_ms = 120000;
        o.fsize_limit = fsize_limit;
        res = k2test::run(K2CHR_BIN, a, o);
        return res;
    }
    // The run's k2chr.cfg.
    void config(const std::string& text) { ASSERT_TRUE(k2test::write_file(dir / "k2chr.cfg", text)); }
    void put(const std::string& name, const chrfile& c) { ASSERT_TRUE(k2test::write_file(dir / name, k2v1(c))); }
    chrfile saved(const std::string& name = "DEFAULT.CHR") {
        chrfile c;
        EXPECT_TRUE(readk2(dir / name, c)) << name << " is not a K2 file; stderr: " << res.err;
        return c;
    }
    k2test::IndexedPng shot(const std::string& name) {
        k2test::IndexedPng p;
        std::string err;
        EXPECT_TRUE(k2test::read_indexed_png(dir / name, p, &err)) << err << "; stderr: " << res.err;
        if (p.index.empty()) {
            p.width = 320;
            p.height = 200;
            p.index.assign(320 * 200, 0);
        }
        return p;
    }
};

// Screen points of the zoomed view of a 16 x 32 character on the 320 x 200
// screen at the automatic zoom 2: the view starts at column 106, cells of 4.
inline std::string cellpt(int px, int py) {
    return std::to_string(106 + 4 * px + 2) + " " + std::to_string(4 * py + 2);
}

// Palette square of colour c on the 320 x 200 screen.
inline std::string palpt(int c) {
    return std::to_string(4 * (c % 16) + 1) + " " + std::to_string(136 + 4 * (c / 16) + 1);
}

// Screen pixel inside the cell of frame pixel (px, py) as above.
inline uint8_t cellcol(const k2test::IndexedPng& p, int px, int py) { return p.at(106 + 4 * px + 2, 4 * py + 2); }

// The pixels of the rectangle (x1, y1)-(x2, y2) of a shot, row after row.
inline std::vector<uint8_t> region(const k2test::IndexedPng& p, int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> b;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) b.push_back(p.at(x, y));
    return b;
}

// The name box of the panel on the 320 x 200 screen.
inline std::vector<uint8_t> namebox(const k2test::IndexedPng& p) { return region(p, 1, 37, 82, 47); }

// A shot once the pointer is away from the view and the screen has settled.
inline std::string shotaway(const std::string& name, int wait = 5) {
    return "move 250 160\nwait " + std::to_string(wait) + "\nshot " + name + "\n";
}

// Ctrl+Z and Ctrl+Y, the undo history's keys.
inline const std::string kUndoKeys = "hold ctrl on\nkey z\nhold ctrl off\n";
inline const std::string kRedoKeys = "hold ctrl on\nkey y\nhold ctrl off\n";

// The end of every script that quits normally: away from the view, Esc, y.
constexpr const char* kQuit = "move 250 160\nkey esc\nkey y\n";
constexpr const char* kClosing = "K2 CHR graphic editor finished.\n";

// Expects the run to have quit normally, with the closing line.
inline void quitok(const run& r) {
    EXPECT_EQ(r.res.status, 0) << r.res.err;
    EXPECT_EQ(r.res.out, kClosing);
}

}  // namespace edtest
