#include "editor/filecmds.h"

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
        if (fitsatcfront(name, false) && savechr(name, char(chrtype)) == 0)
            std::snprintf(cfront, sizeof cfname - size_t(cfront - cfname), "%s", name);
        else
            failbox("Unable to save file. Press a key...");
    }
    eddrwscr();
}

bool edquicksave() {
    chrtype = 0;
    // Saved under the whole name shown, also one from the command line
    // too long for the selector's buffer.
    if (savechr(cfront, 0) != 0) {
        failbox("Unable to save file. Press a key...");
        eddrwscr();
        return false;
    }
    return true;
}
