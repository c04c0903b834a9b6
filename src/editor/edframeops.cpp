// Commands that change the frames: insertion, stepping, undo, colours, mirrors.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "chr/chr.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"

// Grows, steps through and recolours the frames that lie one after another in cdata. The pixel
// commands share one course: copy the current frame to undo, change it, then call histpixels,
// which records the difference between the two. Inserting reallocates cdata, so a pointer into it
// taken before edframegrow must not be used afterwards. tempchr holds a working copy of one frame
// for the swap with undo and for mirroring.
uint8_t* edcur() { return cdata + std::size_t(edframe) * std::size_t(cfrmsize); }

void edundosnap() { std::memcpy(undo, edcur(), std::size_t(cfrmsize)); }

void edframegrow(int at) {
    const std::size_t fs = std::size_t(cfrmsize);
    const std::size_t frames = std::size_t(cframes) + 1;
    // The frames, the spare frame and the spare byte. Sizes are kept in ints
    // elsewhere, so a block beyond that range counts as out of memory.
    const std::size_t bytes = (frames + 1) * fs + 1;
    uint8_t* nb = bytes > std::size_t(INT_MAX) ? nullptr : static_cast<uint8_t*>(std::realloc(cdata, bytes));
    if (!nb) {
        std::free(clipboard);
        clipboard = tempchr = undo = nullptr;
        ednomemory();
    }
    cdata = nb;
    cframes++;
    cdtused = cframes * cfrmsize;
    // The count is already raised here: with 4 frames before and at = 1, frames 2 and 3 and the
    // spare move up by one, three in all.
    if (cframes > at + 2)
        std::memmove(cdata + (std::size_t(at) + 2) * fs, cdata + (std::size_t(at) + 1) * fs,
                     std::size_t(cframes - at - 1) * fs);
    std::memset(cdata + (std::size_t(at) + 1) * fs, 0, fs);
}

void edinsertframe() {
    edframegrow(edframe);
    // The scripts keep showing the same pictures.
    uint16_t raised[8 * 200];
    std::size_t n = 0;
    for (int s = 0; s < 8; s++)
        for (int i = 0; i < 200; i++)
            if (scrops[s].list[i] == 'F' && squant[s].quan[i] > edframe && squant[s].quan[i] < 0xFFFF) {
                squant[s].quan[i]++;
                // Step 5 of script 2 becomes slot 405; taking the insertion back lowers just the
                // slots listed here.
                raised[n++] = uint16_t(s * 200 + i);
            }
    histinsert(edframe, raised, n);
}

void edframestep(int d) {
    if (d < 0 && edframe > 0) edframe--;
    if (d > 0 && edframe < cframes - 1) edframe++;
    edundosnap();
    eddrwscr();
}

void edundoswap() {
    const std::size_t fs = std::size_t(cfrmsize);
    edchanged();
    std::memcpy(tempchr, undo, fs);
    std::memcpy(undo, edcur(), fs);
    std::memcpy(edcur(), tempchr, fs);
}

void edswapcols() {
    edundosnap();
    uint8_t* f = edcur();
    for (int i = 0; i < cfrmsize; i++) {
        // The else keeps a pixel just set to the right colour from being turned back.
        if (f[i] == ecoll)
            f[i] = ecolr;
        else if (f[i] == ecolr)
            f[i] = ecoll;
    }
    histpixels();
}

void edreplacecol() {
    edundosnap();
    uint8_t* f = edcur();
    for (int i = 0; i < cfrmsize; i++)
        if (f[i] == ecolr) f[i] = ecoll;
    histpixels();
}

void edmirror(int vertical) {
    edundosnap();
    const uint8_t* f = edcur();
    for (int y = 0; y < cheight; y++)
        for (int x = 0; x < cwidth; x++) {
            // Built in tempchr because writing in place would overwrite pixels not yet read; at
            // width 4, column 0 goes to column 3.
            int to = vertical ? (cheight - 1 - y) * cwidth + x : y * cwidth + (cwidth - 1 - x);
            tempchr[to] = f[y * cwidth + x];
        }
    std::memcpy(edcur(), tempchr, std::size_t(cfrmsize));
    histpixels();
}
