// What the name box says with NOTICES = ON: "Saved" for a second after a
// save, and the name with a '*' while changes are not saved.
#include <climits>
#include <cstdio>
#include <cstring>

#include "app/clock/ctimer.h"
#include "chr/chr.h"
#include "display/video.h"
#include "display/vidmouse.h"
#include "editor/editor.h"
#include "editor/edpanel.h"
#include "editor/edview.h"

char noticeson = 0;

namespace {

constexpr int kSavedShown = 100;  // clock units "Saved" stays

char unsaved = 0;
bool savedshown = false;
int savedat = 0;

}  // namespace

void edchanged() { unsaved = 1; }

bool edunsaved() { return unsaved != 0; }

void edshowsaved() {
    savedshown = noticeson != 0;
    savedat = ctimer();
}

void edsavedok() {
    unsaved = 0;
    edshowsaved();
}

void edcleanslate() {
    unsaved = 0;
    savedshown = false;
}

void ednamelabel(char* out, size_t size, size_t glyphs) {
    if (noticeson && savedshown) {
        std::snprintf(out, size, "Saved");
        return;
    }
    const char* name = cfront ? cfront : "";
    if (!noticeson || !unsaved) {
        std::snprintf(out, size < glyphs + 1 ? size : glyphs + 1, "%s", name);
        return;
    }
    // The '*' always shows: the name gives way to it.
    const size_t n = glyphs > 0 ? glyphs - 1 : 0;
    std::snprintf(out, size, "%.*s*", int(std::strlen(name) < n ? std::strlen(name) : n), name);
}

int ednoticedue() { return noticeson && savedshown ? savedat + kSavedShown : INT_MAX; }

void ednotice(bool pointer) {
    if (!noticeson) return;
    if (savedshown && ctimer() - savedat >= kSavedShown) savedshown = false;
    if (!panelnamestale()) return;
    if (pointer) msebolt(mousex, mousey);
    panelsunken(pbname);
    vesabuffer();
    if (pointer) mseblit(mousex, mousey);
}
