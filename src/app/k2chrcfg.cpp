#include "app/k2chrcfg.h"
#include <sys/stat.h>
#include <cstring>
#include "app/k2chr.h"
#include "chr/chr.h"
#include "chr/chrcodec.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "editor/edhistory.h"
#include "editor/edview.h"
#include "image/pcx.h"

// The default palette, red, green, blue from 0 to 63.
const uint8_t kavetpal[768] = {
    // 0-15
    0, 0, 0, 2, 2, 2, 3, 3, 3, 5, 5, 5, 7, 7, 7, 9, 9, 9, 10, 10, 10, 12, 12, 12,
    14, 14, 14, 15, 15, 15, 17, 17, 17, 19, 19, 19, 21, 21, 21, 22, 22, 22, 24, 24, 24, 26, 26, 26,
    // 16-31
    28, 28, 28, 29, 29, 29, 31, 31, 31, 33, 33, 33, 34, 34, 34, 36, 36, 36, 38, 38, 38, 40, 40, 40,
    41, 41, 41, 43, 43, 43, 46, 46, 46, 49, 49, 49, 52, 52, 52, 54, 54, 54, 57, 57, 57, 60, 60, 60,
    // 32-47
    63, 0, 0, 59, 0, 0, 56, 0, 0, 53, 0, 0, 50, 0, 0, 47, 0, 0, 44, 0, 0, 41, 0, 0,
    38, 0, 0, 34, 0, 0, 31, 0, 0, 28, 0, 0, 25, 0, 0, 22, 0, 0, 19, 0, 0, 16, 0, 0,
    // 48-63
    63, 54, 54, 63, 46, 46, 63, 39, 39, 63, 31, 31, 63, 23, 23, 63, 16, 16, 63, 8, 8, 63, 0, 0,
    17, 11, 6, 19, 13, 7, 21, 15, 9, 23, 17, 10, 24, 19, 11, 26, 21, 12, 28, 23, 14, 30, 25, 15,
    // 64-79
    63, 63, 54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63, 62, 23, 63, 61, 16, 63, 61, 8, 63, 61, 0,
    57, 54, 0, 51, 49, 0, 45, 43, 0, 39, 39, 0, 33, 33, 0, 28, 27, 0, 22, 21, 0, 16, 16, 0,
    // 80-95
    52, 63, 23, 49, 63, 16, 45, 63, 8, 40, 63, 0, 36, 57, 0, 32, 51, 0, 29, 45, 0, 24, 39, 0,
    54, 63, 54, 46, 61, 46, 39, 59, 39, 31, 57, 31, 23, 54, 23, 15, 52, 15, 8, 50, 8, 0, 48, 0,
    // 96-111
    0, 45, 0, 0, 43, 0, 0, 40, 0, 0, 38, 0, 0, 35, 0, 0, 33, 0, 0, 30, 0, 0, 28, 0,
    0, 25, 0, 0, 23, 0, 0, 20, 0, 0, 18, 0, 0, 15, 0, 2, 13, 2, 3, 10, 3, 5, 8, 5,
    // 112-127
    54, 63, 63, 46, 63, 63, 39, 63, 63, 31, 63, 63, 23, 63, 63, 15, 63, 63, 8, 63, 63, 0, 63, 63,
    0, 57, 57, 0, 51, 51, 0, 45, 45, 0, 39, 39, 0, 34, 34, 0, 28, 28, 0, 22, 22, 0, 16, 16,
    // 128-143
    23, 47, 63, 16, 44, 63, 8, 42, 63, 0, 39, 63, 0, 35, 57, 0, 31, 51, 0, 27, 45, 0, 23, 39,
    54, 54, 63, 46, 47, 63, 39, 39, 63, 31, 32, 63, 23, 24, 63, 16, 16, 63, 8, 9, 63, 0, 1, 63,
    // 144-159
    0, 0, 63, 0, 0, 59, 0, 0, 56, 0, 0, 53, 0, 0, 50, 0, 0, 47, 0, 0, 44, 0, 0, 41,
    0, 0, 38, 0, 0, 34, 0, 0, 31, 0, 0, 28, 0, 0, 25, 0, 0, 22, 0, 0, 19, 0, 0, 16,
    // 160-175
    13, 8, 0, 15, 9, 0, 18, 10, 0, 20, 11, 0, 22, 12, 0, 25, 13, 0, 27, 14, 0, 30, 15, 0,
    32, 16, 0, 34, 17, 0, 37, 18, 0, 40, 21, 3, 44, 24, 6, 47, 27, 9, 50, 30, 12, 53, 33, 14,
    // 176-191
    57, 36, 17, 60, 39, 20, 63, 42, 23, 63, 46, 28, 63, 49, 34, 63, 53, 39, 63, 56, 44, 34, 28, 18,
    37, 31, 20, 41, 34, 23, 44, 37, 25, 47, 40, 28, 50, 42, 30, 54, 45, 32, 57, 48, 35, 60, 51, 37,
    // 192-207
    63, 58, 55, 63, 56, 52, 63, 54, 49, 63, 53, 47, 63, 51, 44, 63, 49, 41, 63, 47, 39, 63, 46, 36,
    63, 44, 32, 63, 41, 28, 63, 39, 24, 60, 37, 23, 58, 35, 22, 55, 34, 21, 52, 32, 20, 50, 31, 19,
    // 208-223
    47, 30, 18, 45, 28, 17, 42, 26, 16, 40, 25, 15, 39, 24, 14, 36, 23, 13, 34, 22, 12, 32, 20, 11,
    29, 19, 10, 27, 18, 9, 23, 16, 8, 21, 15, 7, 18, 14, 6, 16, 12, 6, 14, 11, 5, 10, 8, 3,
    // 224-239
    63, 0, 0, 63, 4, 0, 63, 8, 0, 63, 13, 0, 63, 17, 0, 63, 21, 0, 63, 25, 0, 63, 29, 0,
    63, 34, 0, 63, 38, 0, 63, 42, 0, 63, 46, 0, 63, 50, 0, 63, 55, 0, 63, 59, 0, 63, 63, 0,
    // 240-255
    63, 47, 0, 54, 40, 0, 45, 34, 0, 36, 27, 0, 27, 20, 0, 18, 13, 0, 9, 7, 0, 0, 0, 0,
    41, 0, 40, 35, 0, 43, 29, 0, 47, 23, 0, 50, 18, 0, 53, 12, 0, 56, 6, 0, 60, 63, 63, 63,
};

uint8_t matchcolour(char r, char g, char b, const uint8_t* pal) {
    const int c[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
    int best = 0, bestd = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int d = 0;
        for (int k = 0; k < 3; ++k) {
            int e = c[k] - pal[i * 3 + k];
            d += e < 0 ? -e : e;
        }
        if (d < bestd) {
            bestd = d;
            best = i;
        }
    }
    return uint8_t(best);
}

namespace {

constexpr size_t toksize = 1024;

// Tokens of the file: runs of bytes between white space. A token longer
// than the buffer is read to its end but only its start is kept, and it is
// marked so that it matches nothing.
struct cfgreader {
    std::FILE* f = nullptr;
    char tok[toksize];
    size_t len = 0;
    bool toolong = false;
    int stop = EOF;  // the byte that ended the token

    static bool space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool next() {
        int c;
        do c = std::fgetc(f);
        while (c != EOF && space(c));
        if (c == EOF) return false;
        len = 0;
        toolong = false;
        for (; c != EOF && !space(c); c = std::fgetc(f)) {
            if (len < toksize - 1)
                tok[len++] = char(c);
            else
                toolong = true;
        }
        tok[len] = 0;
        stop = c;
        return true;
    }

    // The rest of the line of a "#" token.
    void skipline() {
        int c = stop;
        while (c != EOF && c != '\r' && c != '\n') c = std::fgetc(f);
        stop = EOF;
    }

    bool is(const char* word) const {
        if (toolong || std::strlen(word) != len) return false;
        for (size_t i = 0; i < len; ++i) {
            char a = tok[i];
            if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
            if (a != word[i]) return false;
        }
        return true;
    }

    // Decimal value, read as the CHR script texts read theirs.
    int32_t number() const { return readdec(tok, len); }

    // A name is a token that begins with a double quote, without its
    // first and last character; a zero byte in it ends it.
    bool isname() const { return len > 0 && tok[0] == '"'; }
    size_t namelen() const { return len >= 2 ? strnlen(tok + 1, len - 2) : 0; }
    void name(char* out) const {
        std::memcpy(out, tok + 1, namelen());
        out[namelen()] = 0;
    }
};

// Each key takes its value token and says whether it was a value of its
// kind; if not, the token is examined again as a token of its own.
using applyfn = bool (*)(const cfgreader& v, int arg);

bool switchvalue(const cfgreader& v, char& out) {
    if (v.is("ON")) out = 1;
    else if (v.is("OFF")) out = 0;
    else return false;
    return true;
}

bool setvideo(const cfgreader& v, int) {
    stpvmd = int8_t(uint8_t(v.number()));
    return true;
}

bool setbackup(const cfgreader& v, int) {
    char on;
    if (!switchvalue(v, on)) return false;
    backupon = int8_t(on);
    return true;
}

bool setgrid(const cfgreader& v, int) { return switchvalue(v, gridon); }

bool setbackupfile(const cfgreader& v, int) {
    if (!v.isname()) return false;
    // Names that do not fit leave the setting as it was. An empty name is
    // taken, as from -bf: the first timed backup then says it failed.
    if (v.namelen() < sizeof backupfile - 1) v.name(backupfile);
    return true;
}

bool setmouse(const cfgreader& v, int) {
    if (!v.isname()) return false;
    if (v.namelen() < sizeof msefile - 1) {
        v.name(msefile);
        if (loadpcx(msefile, msecursors + 128, 8, 8, nullptr) == 0) msecurs = msecursors + 128;
    }
    return true;
}

bool setsimplemouse(const cfgreader& v, int) {
    if (!v.is("ON")) return false;
    msecurs = msecursors + 64;
    return true;
}

bool setsimplecol(const cfgreader& v, int) {
    uint8_t c = uint8_t(v.number());
    for (int i = 64; i < 128; ++i)
        if (msecursors[i]) msecursors[i] = c;
    return true;
}

bool setpalette(const cfgreader& v, int) {
    if (!v.isname()) return false;
    char fn[toksize];
    v.name(fn);
    std::FILE* f = std::fopen(fn, "rb");
    if (!f) return true;
    // A directory opens here but is no palette file: as if it could not be opened.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return true;
    }
    std::fread(edpal, 1, sizeof edpal, f);
    std::fclose(f);
    // The interface colours keep their colours of the default palette.
    for (uint8_t& g : gcols)
        g = matchcolour(char(kavetpal[g * 3]), char(kavetpal[g * 3 + 1]), char(kavetpal[g * 3 + 2]), edpal);
    return true;
}

bool setcolour(const cfgreader& v, int arg) {
    gcols[arg] = uint8_t(v.number());
    return true;
}

int32_t chrtemplt::* const tmembers[] = {
    &chrtemplt::frames,   &chrtemplt::width,        &chrtemplt::height,       &chrtemplt::hotspotx,
    &chrtemplt::hotspoty, &chrtemplt::hotspotwidth, &chrtemplt::hotspotheight};

bool settemplate(const cfgreader& v, int arg) {
    chrtdef.*tmembers[arg] = v.number();
    return true;
}

bool setzoom(const cfgreader& v, int) {
    uint8_t z = uint8_t(v.number());
    zoomcfg = z <= 3;
    zoom = z <= 3 ? z : 0;
    return true;
}

// Extras beyond the original keys.
bool setundo(const cfgreader& v, int) {
    int32_t n = v.number();
    if (n >= 2 && n <= 1000) undodepth = n;  // other values leave it as it was
    return true;
}

bool setonion(const cfgreader& v, int) {
    if (!switchvalue(v, onioncfg)) return false;
    onionon = onioncfg;
    return true;
}

bool setlines(const cfgreader& v, int) { return switchvalue(v, lineson); }

struct cfgkey {
    const char* name;
    applyfn apply;
    int arg;
};

const cfgkey cfgkeys[] = {
    {"VIDEO", setvideo, 0},
    {"BACKUP", setbackup, 0},
    {"BACKUPFILE", setbackupfile, 0},
    {"MOUSE", setmouse, 0},
    {"SIMPLEMOUSE", setsimplemouse, 0},
    {"SIMPLEMOUSECOL", setsimplecol, 0},
    {"PALETTE", setpalette, 0},
    {"COLTEXT", setcolour, gcol::TEXT},
    {"COLDTEX", setcolour, gcol::DTEX},
    {"COLHIGH", setcolour, gcol::HIGH},
    {"COLFACE", setcolour, gcol::FACE},
    {"COLDISB", setcolour, gcol::DISB},
    {"COLSHAD", setcolour, gcol::SHAD},
    {"COLLIGH", setcolour, gcol::LIGH},
    {"COLFEAL", setcolour, gcol::FEAL},
    {"COLFEAS", setcolour, gcol::FEAS},
    {"FRAMES", settemplate, 0},
    {"WIDTH", settemplate, 1},
    {"HEIGHT", settemplate, 2},
    {"HOTX", settemplate, 3},
    {"HOTY", settemplate, 4},
    {"HOTWIDTH", settemplate, 5},
    {"HOTHEIGHT", settemplate, 6},
    {"GRID", setgrid, 0},
    {"ZOOM", setzoom, 0},
    {"UNDO", setundo, 0},
    {"ONION", setonion, 0},
    {"LINES", setlines, 0},
};

const cfgkey* findkey(const cfgreader& r) {
    for (const cfgkey& k : cfgkeys)
        if (r.is(k.name)) return &k;
    return nullptr;
}

}  // namespace

void parseconfigstream(std::FILE* f) {
    cfgreader r;
    r.f = f;
    bool have = r.next();
    while (have) {
        if (r.is("#")) {
            r.skipline();
            have = r.next();
            continue;
        }
        const cfgkey* k = findkey(r);
        if (!k) {
            have = r.next();
            continue;
        }
        if (!r.next()) break;
        if (!r.is("=")) continue;  // not a setting: examine this token
        if (!r.next()) break;
        if (!r.toolong && k->apply(r, k->arg)) have = r.next();
    }
    if (stpvmd > 3 || stpvmd <= 0) stpvmd = 1;
}

void parseconfig() {
    std::memcpy(edpal, kavetpal, sizeof edpal);
    std::FILE* f = std::fopen("k2chr.cfg", "rb");
    if (!f) return;
    parseconfigstream(f);
    std::fclose(f);
}
