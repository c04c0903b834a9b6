// Scripted runs of the real k2chr and the CHR files they read and write.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/png.h"
#include "support/run.h"

namespace edtest {

struct chrfile {
    int w = 16, h = 32, frames = 30;
    int hx = 0, hy = 16, hw = 16, hh = 16;
    std::vector<uint8_t> px;        // frames * w * h
    int idle[4] = {0, 0, 0, 0};     // left, right, up, down
    std::string scripts[4];         // text form, e.g. F0W10F1W10
    uint8_t& at(int f, int x, int y) { return px[size_t(f * w * h + y * w + x)]; }
};

inline void put16(std::string& s, int v) { s += char(v & 255); s += char((v >> 8) & 255); }
inline void put32(std::string& s, int v) { put16(s, v & 0xFFFF); put16(s, (v >> 16) & 0xFFFF); }

// A K2 version 1 file (raw pixels).
inline std::string k2v1(const chrfile& c)
{
    std::string s(1, char(1));
    for (int v : {c.w, c.h, c.hx, c.hy, c.hw, c.hh, c.frames}) put16(s, v);
    s.append(reinterpret_cast<const char*>(c.px.data()), c.px.size());
    for (const std::string& t : c.scripts) {
        put32(s, int(t.size()) + 1);
        s += t;
        s += char(0);
    }
    for (int f : c.idle) {
        std::string t = "F" + std::to_string(f) + "W10";
        put32(s, int(t.size()) + 1);
        s += t;
        s += char(0);
    }
    return s;
}

// A blank character of the built-in template: 30 frames of 16 x 32.
inline chrfile blank(int w = 16, int h = 32, int frames = 30)
{
    chrfile c;
    c.w = w;
    c.h = h;
    c.frames = frames;
    c.px.assign(size_t(w * h * frames), 0);
    return c;
}

struct reader {
    const std::string& s;
    size_t p = 0;
    bool ok = true;
    int get(int n)
    {
        if (p + size_t(n) > s.size()) { ok = false; return 0; }
        uint32_t v = 0;
        for (int i = 0; i < n; i++) v |= uint32_t(uint8_t(s[p + size_t(i)])) << (8 * i);
        p += size_t(n);
        return n == 2 ? int(int16_t(v)) : int(int32_t(v));
    }
    std::string text()
    {
        int l = get(4);
        if (l < 0 || p + size_t(l) > s.size()) { ok = false; return ""; }
        std::string t = s.substr(p, l > 0 ? size_t(l - 1) : 0);
        p += size_t(l);
        return t;
    }
};

// Reads the K2 version 2 file the editor writes. False when it is not one.
inline bool readk2(const std::string& path, chrfile& c)
{
    const std::string s = k2test::read_file(path);
    if (s.empty() || s[0] != 2) return false;
    reader r{s, 1};
    c.w = r.get(2); c.h = r.get(2);
    c.hx = r.get(2); c.hy = r.get(2); c.hw = r.get(2); c.hh = r.get(2);
    c.frames = r.get(2);
    int len = r.get(4);
    if (!r.ok || len < 0 || r.p + size_t(len) > s.size()) return false;
    c.px.clear();
    for (size_t i = r.p; i < r.p + size_t(len); i++) {
        uint8_t b = uint8_t(s[i]);
        if (b != 255) { c.px.push_back(b); continue; }
        if (i + 2 >= r.p + size_t(len)) return false;
        c.px.insert(c.px.end(), uint8_t(s[i + 1]), uint8_t(s[i + 2]));
        i += 2;
    }
    r.p += size_t(len);
    for (int& f : c.idle) f = r.get(4);
    for (std::string& t : c.scripts) t = r.text();
    return r.ok && c.px.size() == size_t(c.w * c.h * c.frames);
}

struct run {
    k2test::TempDir dir;
    k2test::RunResult res;
    // Runs k2chr --headless on the script in the temporary directory.
    k2test::RunResult& go(const std::string& script, const std::vector<std::string>& args = {})
    {
        k2test::write_file(dir / "script.txt", script);
        std::vector<std::string> a{"--headless", dir / "script.txt"};
        a.insert(a.end(), args.begin(), args.end());
        k2test::RunOptions o;
        o.cwd = dir.path();
        o.timeout_ms = 120000;
        res = k2test::run(K2CHR_BIN, a, o);
        return res;
    }
    void put(const std::string& name, const chrfile& c) { ASSERT_TRUE(k2test::write_file(dir / name, k2v1(c))); }
    chrfile saved(const std::string& name = "DEFAULT.CHR")
    {
        chrfile c;
        EXPECT_TRUE(readk2(dir / name, c)) << name << " is not a K2 file; stderr: " << res.err;
        return c;
    }
    k2test::IndexedPng shot(const std::string& name)
    {
        k2test::IndexedPng p;
        std::string err;
        EXPECT_TRUE(k2test::read_indexed_png(dir / name, p, &err)) << err << "; stderr: " << res.err;
        if (p.index.empty()) { p.width = 320; p.height = 200; p.index.assign(320 * 200, 0); }
        return p;
    }
};

// Screen points of the zoomed view of a 16 x 32 character on the 320 x 200
// screen at the automatic zoom 2: the view starts at column 106, cells of 4.
inline std::string cellpt(int px, int py) { return std::to_string(106 + 4 * px + 2) + " " + std::to_string(4 * py + 2); }

// Palette square of colour c on the 320 x 200 screen.
inline std::string palpt(int c) { return std::to_string(4 * (c % 16) + 1) + " " + std::to_string(136 + 4 * (c / 16) + 1); }

// Screen pixel inside the cell of frame pixel (px, py) as above.
inline uint8_t cellcol(const k2test::IndexedPng& p, int px, int py) { return p.at(106 + 4 * px + 2, 4 * py + 2); }

// The end of every script that quits normally: away from the view, Esc, y.
constexpr const char* kQuit = "move 250 160\nkey esc\nkey y\n";
constexpr const char* kClosing = "K2 CHR graphic editor finished.\n";

}  // namespace edtest
