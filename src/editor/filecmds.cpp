#include "editor/filecmds.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chr/chr.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/waits.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"
#include "editor/fields.h"
#include "save/safesave.h"

namespace {

// The name buffers of the load and save commands.
constexpr size_t kNameBuf = 20;

void failbox(const char* text) {
    guisysgrey();
    guimessage(text);
}

// The proposed name: cfront when it fits the buffer, else nothing.
void proposename(char* name) {
    if (std::strlen(cfront) < kNameBuf)
        std::snprintf(name, kNameBuf, "%s", cfront);
    else
        name[0] = 0;
}

// Whether name fits at the name part of cfname: after its last '\' or
// '/', where a load puts cfront (cfront itself may still point at the
// whole of a start-up path that was never loaded).
bool fitsatcfront(const char* name, bool loading) {
    const char* at = cfront;
    if (loading) {
        at = cfname;
        for (const char* p = cfname; *p; ++p)
            if (*p == '\\' || *p == '/') at = p + 1;
    }
    size_t used = size_t(at - cfname);
    return used + std::strlen(name) + 1 <= sizeof cfname;
}

// A save that failed; with NOTICES a second line says why: the system's
// reason, or the K1 shape.
void savefailbox(int err, int8_t type, const char* text = "Unable to save file. Press a key...",
                 bool showwhy = noticeson != 0) {
    guisysgrey();
    const char* why = nullptr;
    if (err != 0)
        why = std::strerror(err);
    else if (type == 1)
        why = "A K1 file holds at most 30 frames of 16 x 32.";
    guimessage(text, showwhy ? why : nullptr);
}

// savechr, and the system's reason when it fails (0 for none).
int savewhy(const char* name, int8_t type, int& err) {
    errno = 0;
    const int r = savechr(name, char(type));
    err = r != 0 ? errno : 0;
    return r;
}

}  // namespace

void edworkblock() {
    clipstats = 0;
    if (!chrworkblock()) {
        std::free(cdata);
        cdata = nullptr;
        ednomemory();
    }
}

void edload() {
    int8_t kept = chrtype;
    char name[kNameBuf];
    proposename(name);
    if (fileselect("*.CHR", 1, name) == 0) {
        int w = cwidth, h = cheight;
        if (fitsatcfront(name, true) && loadchr(name) == 0) {
            viewreset();
            previewreset();
            std::snprintf(cfront, sizeof cfname - size_t(cfront - cfname), "%s", name);
            if (cwidth != w || cheight != h) edworkblock();
            std::memcpy(undo, cdata, size_t(cfrmsize));
            histclear();
            edcleanslate();
        } else {
            failbox("Unable to load specified file. Press a key...");
        }
    }
    eddrwscr();
    chrtype = kept;
}

void edsave() {
    chrtype = 0;
    char name[kNameBuf];
    proposename(name);
    if (fileselect("*.CHR", 0, name) == 0) {
        int err = 0;
        if (!fitsatcfront(name, false)) {
            savefailbox(ENAMETOOLONG, 0);
        } else if (savewhy(name, chrtype, err) == 0) {
            std::snprintf(cfront, sizeof cfname - size_t(cfront - cfname), "%s", name);
            edsavedok();
        } else {
            savefailbox(err, chrtype);
        }
    }
    eddrwscr();
}

bool edquicksave() {
    chrtype = 0;
    // Saved under the whole name shown, also one from the command line
    // too long for the selector's buffer.
    int err = 0;
    if (savewhy(cfront, 0, err) != 0) {
        savefailbox(err, 0);
        eddrwscr();
        return false;
    }
    edsavedok();
    return true;
}

void edsavepalette() {
    const bool named = edpalfile[0] != 0;
    const char* name = named ? edpalfile : "k2chr.pal";
    // The raw 768 bytes PALETTE reads, through the safe save.
    errno = 0;
    safefile f;
    int r = 1;
    if (safeopen(f, name)) {
        safewrite(f, edpal, sizeof edpal);
        r = safeclose(f);
    }
    if (r != 0) {
        savefailbox(errno, 0, "Unable to save palette. Press a key...", true);
        eddrwscr();
        return;
    }
    edshowsaved();
    if (named) return;
    guisysgrey();
    guimessage("Saved k2chr.pal. Add PALETTE = \"k2chr.pal\"", "to k2chr.cfg to use it. Press a key...");
    eddrwscr();
}
