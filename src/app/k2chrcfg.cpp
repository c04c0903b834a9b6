/*
 * Turns the settings of k2chr.cfg into the editor's global variables. parseconfig starts from the
 * default palette and hands the open file to parseconfigstream; the token reader then calls
 * setting for each accepted key and value, which picks a function from a table indexed by the key.
 * Settings take effect in file order, so a later line acts on what earlier ones left. k2main runs
 * this after the built-in defaults and before the command line, whose options therefore win.
 */
#include "app/k2chrcfg.h"
#include <cstdio>
#include <cstring>
#include "app/k2chr.h"
#include "cfg/cfgread.h"
#include "cfg/palette.h"
#include "chr/chr.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"
#include "image/pcx.h"

// Finds the entry with the smallest sum of absolute differences over the three components: (10, 0,
// 0) is 3 away from (8, 1, 0). On a tie the lowest index wins, because only a smaller distance
// replaces the best.
uint8_t matchcolour(char r, char g, char b, const uint8_t* pal) {
    // A plain char may be signed, so 200 would otherwise compare as -56.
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

// Each key takes its value, already checked against the key's kind.
using applyfn = void (*)(const cfgvalue& v, int arg);

// Only the low byte counts, so 258 gives mode 2; parseconfigstream resets a mode outside 1 to 3.
void setvideo(const cfgvalue& v, int) { stpvmd = int8_t(uint8_t(v.number())); }

void setbackup(const cfgvalue& v, int) { backupon = int8_t(v.on()); }

void setgrid(const cfgvalue& v, int) { gridon = char(v.on()); }

void setbackupfile(const cfgvalue& v, int) {
    // Names that do not fit leave the setting as it was. An empty name is
    // taken, as from -bf: the first timed backup then says it failed.
    if (v.namelen() < sizeof backupfile - 1) v.name(backupfile);
}

void setmouse(const cfgvalue& v, int) {
    if (v.namelen() < sizeof msefile - 1) {
        v.name(msefile);
        // The pointer changes only when the image loads, but msefile keeps the name either way.
        if (loadpcx(msefile, msecursors + 128, 8, 8, nullptr) == 0) msecurs = msecursors + 128;
    }
}

void setsimplemouse(const cfgvalue&, int) { msecurs = msecursors + 64; }

void setsimplecol(const cfgvalue& v, int) {
    uint8_t c = uint8_t(v.number());
    for (int i = 64; i < 128; ++i)
        if (msecursors[i]) msecursors[i] = c;
}

// Order matters: a COL key before this one names a default palette entry and is matched again
// here, while one after it is an index into the new palette.
void setpalette(const cfgvalue& v, int) {
    char fn[1024];
    if (v.namelen() >= sizeof fn) return;
    v.name(fn);
    // F9 of PALEDIT writes the palette back to the file named last.
    std::snprintf(edpalfile, sizeof edpalfile, "%s", fn);
    if (!readpalfile(fn, edpal)) return;
    // The interface colours keep their colours of the default palette.
    for (uint8_t& g : gcols)
        g = matchcolour(char(kavetpal[g * 3]), char(kavetpal[g * 3 + 1]), char(kavetpal[g * 3 + 2]), edpal);
}

void setcolour(const cfgvalue& v, int arg) { gcols[arg] = uint8_t(v.number()); }

// Indexed by the arg that cfgapplies gives settemplate, so the two orders must agree.
int32_t chrtemplt::*const tmembers[] = {&chrtemplt::frames,       &chrtemplt::width,    &chrtemplt::height,
                                        &chrtemplt::hotspotx,     &chrtemplt::hotspoty, &chrtemplt::hotspotwidth,
                                        &chrtemplt::hotspotheight};

// Stored unchecked: k2clamps later corrects frames, width and height, while the hot spot values
// reach k2blank as they are.
void settemplate(const cfgvalue& v, int arg) { chrtdef.*tmembers[arg] = v.number(); }

void setzoom(const cfgvalue& v, int) {
    uint8_t z = uint8_t(v.number());
    // ZOOM 0 counts as configured; a value such as 4 clears both variables, undoing an earlier
    // ZOOM line.
    zoomcfg = char(z <= 3 ? 1 : 0);
    zoom = z <= 3 ? z : 0;
}

// The extras. UNDO takes 2 to 1000; other values leave it as it was.
void setundo(const cfgvalue& v, int) {
    int32_t n = v.number();
    if (n >= 2 && n <= 1000) undodepth = n;
}

void setonion(const cfgvalue& v, int) { onioncfg = onionon = char(v.on()); }

void setlines(const cfgvalue& v, int) { lineson = char(v.on()); }

void setframeops(const cfgvalue& v, int) { frameopson = char(v.on()); }

void setshapes(const cfgvalue& v, int) { shapeson = char(v.on()); }

void sethotspot(const cfgvalue& v, int) { hotspoton = char(v.on()); }

void setnotices(const cfgvalue& v, int) { noticeson = char(v.on()); }

void setpaledit(const cfgvalue& v, int) { paleditcfg = char(v.on()); }

struct cfgapply {
    applyfn apply;
    int arg;
};

// In the order of cfgkey.
const cfgapply cfgapplies[cfgkeycount] = {
    {setvideo, 0},
    {setbackup, 0},
    {setbackupfile, 0},
    {setmouse, 0},
    {setsimplemouse, 0},
    {setsimplecol, 0},
    {setpalette, 0},
    {setcolour, gcol::TEXT},
    {setcolour, gcol::DTEX},
    {setcolour, gcol::HIGH},
    {setcolour, gcol::FACE},
    {setcolour, gcol::DISB},
    {setcolour, gcol::SHAD},
    {setcolour, gcol::LIGH},
    {setcolour, gcol::FEAL},
    {setcolour, gcol::FEAS},
    {settemplate, 0},
    {settemplate, 1},
    {settemplate, 2},
    {settemplate, 3},
    {settemplate, 4},
    {settemplate, 5},
    {settemplate, 6},
    {setgrid, 0},
    {setzoom, 0},
    {setundo, 0},
    {setonion, 0},
    {setlines, 0},
    {setframeops, 0},
    {setshapes, 0},
    {sethotspot, 0},
    {setnotices, 0},
    {setpaledit, 0},
};

// Needs no bounds check, since cfgreadstream passes only indexes that findkey found.
void setting(cfgkey key, const cfgvalue& v, void*) { cfgapplies[key].apply(v, cfgapplies[key].arg); }

}  // namespace

void parseconfigstream(std::FILE* f) {
    cfgreadstream(f, setting, nullptr);
    if (stpvmd > 3 || stpvmd <= 0) stpvmd = 1;
}

void parseconfig() {
    std::memcpy(edpal, kavetpal, sizeof edpal);
    std::FILE* f = std::fopen("k2chr.cfg", "rb");
    if (!f) return;
    parseconfigstream(f);
    std::fclose(f);
}
