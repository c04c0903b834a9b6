// Runs a dialog in-process on a fresh machine, fed by a headless script,
// and reads back the globals and the picture.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "chr/chr.h"
#include "support/screenfix.h"
#include "editor/edview.h"
#include "host/headless/script.h"
#include "host/headless/scripthost.h"
#include "support/files.h"
#include "support/png.h"

namespace dlgfix {

// The script ran out while the dialog still waited (or a shot failed).
struct Stopped : std::runtime_error {
    int status;
    Stopped(int s, const std::string& m) : std::runtime_error(m), status(s) {}
};

const uint8_t kCols[9] = {201, 202, 203, 204, 205, 206, 207, 208, 209};
enum { TEXT = 201, DTEX, HIGH, FACE, DISB, SHAD, LIGH, FEAL, FEAS };

// Pixel (x, y) of frame f of the test characters: never 0, differs
// between frames.
inline uint8_t framepix(int f, int x, int y) { return uint8_t(1 + (f * 29 + x * 3 + y * 7) % 190); }

class DlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(savedcols, gcols, 9);
        std::memcpy(gcols, kCols, 9);
    }

    void TearDown() override {
        pc::set_host(nullptr);
        host.reset();
        screenfix::stopmode();
        std::memcpy(gcols, savedcols, 9);
        std::free(cdata);
        std::free(clipboard);
        cdata = clipboard = tempchr = undo = nullptr;
        cframes = cwidth = cheight = cfrmsize = cdtused = 0;
        clipstats = 0;
        edframe = 0;
        anion = anistr = aniprt = anifrm = anitime = 0;
        cfront = nullptr;
    }

    // Video mode, mouse and a character of frames w x h with empty scripts.
    void start(int mode, int w, int h, int frames) {
        screenfix::startmode(mode);
        makechr(w, h, frames);
        std::snprintf(cfname, sizeof cfname, "TEST.CHR");
        cfront = cfname;
        viewreset();
        previewreset();
    }

    static void makechr(int w, int h, int frames) {
        std::free(cdata);
        std::free(clipboard);
        size_t fs = size_t(w) * size_t(h);
        cdata = static_cast<uint8_t*>(std::calloc(size_t(frames + 1) * fs + 1, 1));
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) cdata[size_t(f) * fs + size_t(y * w + x)] = framepix(f, x, y);
        clipboard = static_cast<uint8_t*>(std::calloc(3 * fs + 1, 1));
        tempchr = clipboard + fs;
        undo = tempchr + fs;
        cwidth = w;
        cheight = h;
        cframes = frames;
        cfrmsize = int(fs);
        cdtused = int(size_t(frames) * fs);
        for (int s = 0; s < 8; ++s) {
            scrops[s].list[0] = 255;
            squant[s].quan[0] = 0;
        }
    }

    // Installs the input: lines of the headless script.
    void feed(const std::string& text) {
        pc::set_host(nullptr);
        mseinit();  // before the host, which would feed it the first event
        headless::Script sc;
        std::string err;
        ASSERT_TRUE(headless::parse_script(text, "test", sc, err)) << err;
        host = std::make_unique<headless::ScriptHost>(std::move(sc), host::pc_machine(),
                                                      [](int st, const std::string& m) { throw Stopped(st, m); });
        pc::set_host(host.get());
    }

    // Runs a dialog; fails the test when it was still waiting at the end.
    template <class F>
    void run(F dialog) {
        try {
            dialog();
        } catch (const Stopped& s) {
            FAIL() << "dialog still running when the input ended: " << s.what();
        }
    }

    // Whether every line of the script was taken by the program.
    bool allread() const { return host->used_up(); }

    screenfix::Shot shot() const { return screenfix::visible(); }

    std::string path(const std::string& name) const { return dir / name; }

    static k2test::IndexedPng png(const std::string& file) {
        k2test::IndexedPng img;
        std::string err;
        EXPECT_TRUE(k2test::read_indexed_png(file, img, &err)) << err;
        return img;
    }

    // A shot the script wrote, as a picture to compare with the screen's.
    screenfix::Shot fromfile(const std::string& name) const {
        k2test::IndexedPng img = png(path(name));
        screenfix::Shot s;
        s.p.width = img.width;
        s.p.height = img.height;
        s.p.index = img.index;
        return s;
    }

    std::unique_ptr<headless::ScriptHost> host;
    k2test::TempDir dir;
    uint8_t savedcols[9];
};

// Script text for typing into a number field: click, digits, Enter.
inline std::string field(int x, int y, const std::string& text) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\ntype " + text + "\nkey enter\n";
}

// Whether text s at (x, y) is in img in colour col: inside the text's cells
// exactly the pixels the font sets have that colour (or colour over, drawn
// on top of them, as text over its shadow). Draws on the screen (the font
// is the reference), so call it once the dialog is over.
template <class Img>
bool textshown(const Img& img, int x, int y, const std::string& s, int col, int over = -1) {
    cls();
    blitfont(x, y, s.c_str(), 255);
    screenfix::Shot ref = screenfix::drawn();
    for (int py = y; py < y + 6; ++py)
        for (int px = x; px < x + int(s.size()) * 6 && px < ref.p.width; ++px)
            if (ref.at(px, py) == 255 ? img.at(px, py) != col && img.at(px, py) != over : img.at(px, py) == col) {
                ADD_FAILURE() << "\"" << s << "\" at (" << x << ", " << y << "): pixel (" << px << ", " << py << ") is "
                              << int(img.at(px, py));
                return false;
            }
    return true;
}

}  // namespace dlgfix
