/*
 * Reads palettes in several formats into a ccpalette and writes them back out. ccreadpalette loads
 * the whole file and tries the readers in a fixed order, from formats with a clear signature to
 * those known only by size or extension; a reader that returns false passes the bytes on, while
 * one that recognises its format throws on bad content. ccwritepalette chooses by extension alone,
 * builds the bytes in memory (a PNG is produced row by row) and publishes them through ccoutputs.
 */
#include "ccpalfile.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>
#include "ccout.h"
#include "ccpal.h"
#include "ccpng.h"
#include "cfg/palette.h"
#include "chrconv.h"

namespace {

std::string extof(const std::string& path) {
    // A dot at the start of the name does not count, so a file called ".hex" has no extension,
    // while "a.GPL" gives ".gpl".
    const std::string b = ccbasename(path);
    const size_t dot = b.find_last_of('.');
    std::string e = dot == std::string::npos || dot == 0 ? "" : b.substr(dot);
    for (char& c : e) c = char(std::tolower(uint8_t(c)));
    return e;
}

std::vector<uint8_t> readall(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) ccthrow(ccinput, file, "cannot be opened: " + ccerrno(errno));
    struct stat st;
    // A directory can be opened for reading on some systems, so the type is checked on the open
    // file.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        ccthrow(ccinput, file, "cannot be opened: not a plain file");
    }
    std::vector<uint8_t> b;
    uint8_t buf[65536];
    size_t k;
    while ((k = std::fread(buf, 1, sizeof buf, f)) > 0 && b.size() < (size_t(1) << 30)) b.insert(b.end(), buf, buf + k);
    // Asked before fclose, after which the stream may no longer be used.
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) ccthrow(ccinput, file, "cannot be read");
    return b;
}

[[noreturn]] void toomany(const std::string& file, const std::string& what) {
    ccthrow(cccontent, file, "more than 256 colours (" + what + ")");
}

// Adds the colour 0xRRGGBB.
void add(ccpalette& p, uint32_t rgb, const std::string& file) {
    // This check also keeps the write below inside the 768 bytes of p.rgb.
    if (p.n == 256) toomany(file, "a palette holds at most 256");
    uint8_t* e = p.rgb + 3 * size_t(p.n++);
    e[0] = uint8_t(rgb >> 16);
    e[1] = uint8_t(rgb >> 8);
    e[2] = uint8_t(rgb);
}
uint32_t rgbof(const uint8_t* c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }

// An RGB PNG: a swatch (16 x 16 cells of one colour each) by its cells,
// else its colours in order of first appearance, row by row.
// An RGB PNG's pixels, read whole.
struct rgbimage {
    int width = 0, height = 0;
    std::vector<uint8_t> px;  // RGBA
    // Borrowed and without a default; readpng sets it before the reader runs.
    ccpalette* indexed;       // where an indexed PNG's palette goes
};

// Alpha plays no part: cells are compared, and colours taken, by the first three bytes of each
// pixel.
void pngcolours(const rgbimage& img, ccpalette& p, const std::string& file) {
    const uint8_t* px = img.px.data();
    auto at = [&](int x, int y) { return px + (size_t(y) * size_t(img.width) + size_t(x)) * 4; };
    if (img.width % 16 == 0 && img.height % 16 == 0 && img.width == img.height) {
        const int s = img.width / 16;
        bool cells = true;
        // Each pixel is compared with the top left one of its cell: with s = 16, x = 37 is held
        // against x = 32. A 16 x 16 image passes in any case, as each cell is one pixel.
        for (int y = 0; y < img.height && cells; ++y)
            for (int x = 0; x < img.width && cells; ++x)
                cells = std::memcmp(at(x, y), at(x / s * s, y / s * s), 3) == 0;
        if (cells) {
            // Repeated colours are kept here, so that cell i stays index i: 17 is the second cell
            // of the second row. The result has 256 entries even if many are equal.
            for (int i = 0; i < 256; ++i) {
                const uint8_t* c = at(i % 16 * s, i / 16 * s);
                add(p, rgbof(c), file);
            }
            return;
        }
    }
    // The map only tells whether a colour was met before; the order of the palette comes from the
    // calls to add.
    std::map<uint32_t, bool> seen;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* c = at(x, y);
            const uint32_t v = rgbof(c);
            if (seen.emplace(v, true).second) {
                if (p.n == 256) toomany(file, "the image has more than 256 colours");
                add(p, rgbof(c), file);
            }
        }
}

// False means only that the signature is absent and another reader may try. Once it matches, a
// damaged image throws instead of being taken for some other format.
bool readpng(const std::vector<uint8_t>& b, ccpalette& p, const std::string& file) {
    static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (b.size() < 8 || std::memcmp(b.data(), sig, 8) != 0) return false;
    rgbimage img;
    img.indexed = &p;
    // The three callbacks take the header, a request for a row buffer (declined with null) and
    // each finished RGBA row. They capture nothing and reach img through ctx.
    ccpngrows w{[](void* ctx, const ccpnginfo& info, int* want) {
                    auto* m = static_cast<rgbimage*>(ctx);
                    // The file's own palette is wanted in its own order, including entries no
                    // pixel uses, so the pixels are not needed. Copying 3 of every 4 bytes drops
                    // the alpha.
                    if (info.indexed) {  // its palette, and no rows
                        m->indexed->n = info.pal.count;
                        for (int i = 0; i < info.pal.count; ++i)
                            std::memcpy(m->indexed->rgb + 3 * size_t(i), info.pal.rgba + 4 * size_t(i), 3);
                        *want = 0;
                        return false;
                    }
                    m->width = info.width;
                    m->height = info.height;
                    m->px.resize(size_t(info.width) * size_t(info.height) * 4);
                    *want = info.height;
                    return true;
                },
                [](void*, size_t, size_t) -> uint8_t* { return nullptr; },
                [](void* ctx, int y, const uint8_t* px) {
                    auto* m = static_cast<rgbimage*>(ctx);
                    const size_t row = size_t(m->width) * 4;
                    std::memcpy(m->px.data() + size_t(y) * row, px, row);
                    return true;
                },
                &img};
    std::string why;
    const int st = ccreadpng(nullptr, b.data(), b.size(), size_t(1) << 26, w, why);
    if (st > 0) ccthrow(st, file, why);
    if (st == 0) pngcolours(img, p, file);  // else stopped at an indexed PNG's header
    return true;
}

bool readpcx(const std::string& file, const std::vector<uint8_t>& b, ccpalette& p) {
    // The least size is the 128-byte header plus the trailer: a marker byte and 768 bytes of
    // colours.
    if (b.size() < 128 + 769 || b[0] != 10 || b[3] != 8) return false;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    uint8_t pal6[768];
    // pcxpalette works on a stream, so the file is opened a second time. p is filled only after it
    // succeeds, which leaves p empty for the next reader otherwise.
    const bool ok = f && pcxpalette(f, pal6) == 0;
    if (f) std::fclose(f);
    if (!ok) return false;
    ccpal8(pal6, p.rgb);
    p.n = 256;
    return true;
}

// Needs at least 768 bytes; the caller has checked the size.
void readact(const std::vector<uint8_t>& b, ccpalette& p) {
    std::memcpy(p.rgb, b.data(), 768);
    p.n = 256;
    if (b.size() == 772) {
        // The count is stored high byte first: 0 and 16 mean 16 colours, 1 and 0 mean 256. A count
        // of 0 or above 256 is ignored and all 256 entries stand.
        const int n = b[768] << 8 | b[769];
        if (n > 0 && n <= 256) p.n = n;
        std::memset(p.rgb + 3 * size_t(p.n), 0, 768 - 3 * size_t(p.n));
    }
}

// Carriage returns are dropped wherever they occur, so both line endings work. A last line without
// a newline is kept, and a final newline adds no empty line.
std::vector<std::string> linesof(const std::vector<uint8_t>& b) {
    std::vector<std::string> l;
    std::string cur;
    for (uint8_t c : b) {
        if (c == '\n') {
            l.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += char(c);
        }
    }
    if (!cur.empty()) l.push_back(cur);
    return l;
}

void readgpl(const std::vector<uint8_t>& b, ccpalette& p, const std::string& file) {
    const std::vector<std::string> lines = linesof(b);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& s = lines[i];
        size_t k = s.find_first_not_of(" \t");
        if (k == std::string::npos || s[k] == '#' || s.compare(0, 5, "Name:") == 0 || s.compare(0, 8, "Columns:") == 0)
            continue;
        int r = -1, g = -1, bl = -1, used = 0;
        // %n records where the third number ended, and a blank or the end of the line must follow:
        // "12 34 56 Red" is accepted, "12 34 56x" is not.
        if (std::sscanf(s.c_str(), " %d %d %d%n", &r, &g, &bl, &used) != 3 || r < 0 || r > 255 || g < 0 || g > 255 ||
            bl < 0 || bl > 255 || (used < int(s.size()) && s[size_t(used)] != ' ' && s[size_t(used)] != '\t'))
            ccthrow(ccinput, file,
                    ccfmt("not a GIMP palette: line %zu is not red, green and blue from 0 to 255", i + 1));
        add(p, uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(bl), file);
    }
}

// .hex: RRGGBB a line (a # before it allowed); false when a line is not.
bool readhex(const std::vector<uint8_t>& b, ccpalette& p, const std::string& file, bool named) {
    // Colours gather in q, so a file that fails halfway leaves p as it was.
    ccpalette q;
    size_t line = 0;
    for (std::string s : linesof(b)) {
        ++line;
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
        if (s.empty()) continue;
        if (s[0] == '#') s.erase(0, 1);
        unsigned v = 0;
        bool ok = s.size() == 6;
        for (char c : s) ok = ok && std::isxdigit(uint8_t(c));
        if (!ok) {
            // With the .hex extension the bad line is named; otherwise this was only a guess, and
            // the caller gives its general refusal.
            if (named) ccthrow(ccinput, file, ccfmt("not a .hex palette: line %zu is not RRGGBB", line));
            return false;
        }
        v = unsigned(std::stoul(s, nullptr, 16));
        add(q, v, file);
    }
    if (q.n == 0) return false;
    p = q;
    return true;
}

}  // namespace

ccpalette ccreadpalette(const std::string& file) {
    const std::vector<uint8_t> b = readall(file);
    const std::string ext = extof(file);
    ccpalette p;
    // Content goes before the extension: a PNG is read as one whatever its name.
    if (readpng(b, p, file) || readpcx(file, b, p)) return p;
    // 768 bytes could also be a raw 6-bit palette, so there the extension decides. A size of 772
    // is taken as .act under any name.
    if ((ext == ".act" && b.size() == 768) || b.size() == 772) {
        readact(b, p);
        return p;
    }
    static const char gimp[] = "GIMP Palette";
    if (b.size() >= sizeof gimp - 1 && std::memcmp(b.data(), gimp, sizeof gimp - 1) == 0) {
        readgpl(b, p, file);
        return p;
    }
    // A .hex text can happen to be 768 bytes long, for example 96 lines of six digits with
    // two-byte line ends, so that extension goes on to readhex.
    if (ext != ".hex" && b.size() == 768) {
        for (int i = 0; i < 768; ++i) p.rgb[i] = b[size_t(i)];
        uint8_t pal6[768];
        std::memcpy(pal6, p.rgb, 768);
        ccpal8(pal6, p.rgb);
        p.n = 256;
        return p;
    }
    if (readhex(b, p, file, ext == ".hex")) return p;
    ccthrow(ccinput, file,
            ccfmt("not a palette: neither 768 bytes of a raw palette, a 256-colour PCX with its palette trailer, a "
                  "PNG, a GIMP .gpl, an Adobe .act nor a .hex (%zu bytes)",
                  b.size()));
}

namespace {

// A 16 x 16 PCX, pixel i of value i, with the palette trailer (8-bit
// values: the 6-bit ones shifted by two, as the editor writes them).
std::vector<uint8_t> pcxof(const uint8_t* pal6) {
    std::vector<uint8_t> b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // The header holds the last coordinate, not the size, so 15 means 16 pixels.
    b[8] = b[10] = 15;  // x and y of the last pixel
    b[12] = b[14] = 72;
    b[65] = 1;
    b[66] = 16;  // bytes a line
    b[68] = 1;
    for (int i = 0; i < 256; ++i) {
        // In PCX data a byte with both top bits set is a run length, so values from 0xC0 need a
        // run of one before them: 200 is written as 0xC1 0xC8.
        if (i >= 0xC0) b.push_back(0xC1);
        b.push_back(uint8_t(i));
    }
    b.push_back(12);
    for (int i = 0; i < 768; ++i) b.push_back(uint8_t(pal6[i] << 2));
    return b;
}

void swatchrow(const void* ctx, int y, uint8_t* row) {
    (void)ctx;
    // Cells are 16 pixels square: y = 20 and x = 37 give 16 + 2 = 18.
    for (int x = 0; x < 256; ++x) row[x] = uint8_t(y / 16 * 16 + x / 16);
}

}  // namespace

void ccwritepalette(const ccpalette& p, const std::string& file) {
    const std::string ext = extof(file);
    std::string text;
    std::vector<uint8_t> bin;
    uint8_t pal6[768];
    // Only .pal and .pcx are written from these 6-bit values; the other formats take the 8-bit
    // ones.
    for (int i = 0; i < 768; ++i) pal6[i] = ccpal6of(p.rgb[i]);
    if (ext == ".pal") {
        bin.assign(pal6, pal6 + 768);
    } else if (ext == ".act") {
        bin.assign(p.rgb, p.rgb + 768);
        if (p.n < 256) {
            // These four bytes bring the file to 772, the size by which ccreadpalette finds the
            // count again. For 16 colours they are 0, 16, 255, 255.
            for (unsigned v : {unsigned(p.n) >> 8, unsigned(p.n) & 255u, 0xFFu, 0xFFu}) bin.push_back(uint8_t(v));
        }
    } else if (ext == ".gpl") {
        text = "GIMP Palette\nName: " + ccstem(file) + "\nColumns: 16\n#\n";
        for (int i = 0; i < p.n; ++i)
            text += ccfmt("%3d %3d %3d\tIndex %d\n", p.rgb[3 * size_t(i)], p.rgb[3 * size_t(i) + 1],
                          p.rgb[3 * size_t(i) + 2], i);
    } else if (ext == ".hex") {
        for (int i = 0; i < p.n; ++i)
            text += ccfmt("%02x%02x%02x\n", p.rgb[3 * size_t(i)], p.rgb[3 * size_t(i) + 1], p.rgb[3 * size_t(i) + 2]);
    } else if (ext == ".pcx") {
        bin = pcxof(pal6);
    } else if (ext != ".png") {
        // Thrown before any output is opened, so an unknown extension creates no file.
        ccthrow(ccusage, file,
                "no palette format has the extension \"" + ext + "\" (.pal, .gpl, .act, .hex, .png or .pcx)");
    }
    ccoutputs outs;
    safefile& f = outs.open(file);
    if (ext == ".png") {
        std::string why;
        if (!ccwritepng(f, 256, 256, p.rgb, false, swatchrow, nullptr, why) || !f.ok) outs.fail(f, why);
    } else if (!text.empty()) {
        safewrite(f, text.data(), text.size());
    } else {
        safewrite(f, bin.data(), bin.size());
    }
    // The results of safewrite are not looked at above; a failed write is expected to show in
    // f.ok, which must be checked before commit.
    if (!f.ok) outs.fail(f);
    outs.commit();
}

void cmdpalette(const std::string& in, const std::string& out) { ccwritepalette(ccreadpalette(in), out); }
