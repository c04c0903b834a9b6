// The editor's keyboard commands: one table for plain keys, one for the
// second code of extended keys.
#include <cstring>

#include "chr/chr.h"
#include "chr/chrfile.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/waits.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edpanel.h"
#include "editor/edshot.h"
#include "editor/edview.h"
#include "editor/clip.h"
#include "editor/filecmds.h"

namespace {

// A command returns 1 after a confirmed quit.
using keycmd = char (*)();

struct keyrow {
    const char* keys;  // the codes that run it (letters in both cases where listed)
    keycmd cmd;
};

struct extrow {
    int scan;  // second code of an extended key
    keycmd cmd;
};

// With NOTICES nothing unsaved quits at once.
char keyquit() {
    if (noticeson && !edunsaved()) return 1;
    if (gpclosebox() == 0) return 1;
    eddrwscr();
    return 0;
}

char keygrid() {
    gridon ^= 1;
    eddrwscr();
    return 0;
}
// A character with more frames than a CHR file holds could not be read
// again: at the limit a new frame only says so.
bool framesfull() {
    if (cframes < kChrMaxFrames) return false;
    guisysgrey();
    guimessage("The character has 1024 frames, the most a", "CHR file can hold. Press a key...");
    return true;
}

char keyinsert() {
    if (!framesfull()) edinsertframe();
    eddrwscr();
    return 0;
}
char keyswap() {
    edswapcols();
    eddrwscr();
    return 0;
}
char keyreplace() {
    edreplacecol();
    eddrwscr();
    return 0;
}
char keyredraw() {
    eddrwscr();
    return 0;
}
char keysaver() {
    k2cescreensaver();
    return 0;
}
char keyprev() {
    edframestep(-1);
    return 0;
}
char keynext() {
    edframestep(1);
    return 0;
}

char keyzoomout() {
    zoomstep(2);
    eddrwscr();
    return 0;
}
char keyzoomin() {
    zoomstep(1);
    eddrwscr();
    return 0;
}

// Black and white change places in the hardware palette only.
char keyinvert() {
    invon ^= 1;
    if (invon == 1) {
        setcol(0, 63, 63, 63);
        setcol(255, 0, 0, 0);
    } else {
        setcol(0, 0, 0, 0);
        setcol(255, 63, 63, 63);
    }
    return 0;
}

char keydrawmode() {
    drawmode ^= 1;
    panelraised(pbmode);
    vesabuffer();
    return 0;
}

char palshow() {
    drawpal();
    vesabuffer();
    return 0;
}
char keylprev() {
    ecoll--;
    return palshow();
}
char keylnext() {
    ecoll++;
    return palshow();
}
char keyrprev() {
    ecolr--;
    return palshow();
}
char keyrnext() {
    ecolr++;
    return palshow();
}

char viewshow() {
    drawed();
    vesabuffer();
    return 0;
}
char keymirrorh() {
    edmirror(0);
    return viewshow();
}
char keymirrorv() {
    edmirror(1);
    return viewshow();
}

char keyleft() {
    if (scrollxon != 1) return 0;
    if (scroffx > 0) scroffx--;
    return viewshow();
}

char keyright() {
    if (scrollxon != 1) return 0;
    if (scroffx < scrxmax) scroffx++;
    return viewshow();
}

char keyup() {
    if (scrollyon != 1) return 0;
    if (scroffy > 0) scroffy--;
    return viewshow();
}

char keydown() {
    if (scrollyon != 1) return 0;
    if (scroffy < scrymax) scroffy++;
    return viewshow();
}

// The extras of k2chr.cfg; without their keys these keys do nothing.
char keyhistundo() {
    if (undodepth > 0 && histundo()) eddrwscr();
    return 0;
}

char keyhistredo() {
    if (undodepth > 0 && histredo()) eddrwscr();
    return 0;
}

char keyonion() {
    if (!onioncfg) return 0;
    onionon ^= 1;
    return viewshow();
}

// FRAMEOPS.
char keydelete() {
    if (!frameopson || cframes <= 1) return 0;
    eddeleteframe();
    eddrwscr();
    return 0;
}

char keyduplicate() {
    if (!frameopson) return 0;
    if (!framesfull()) edduplicateframe();
    eddrwscr();
    return 0;
}

char keymove(int d) {
    if (!frameopson) return 0;
    const int f = edframe;
    edmoveframe(d);
    if (edframe != f) eddrwscr();
    return 0;
}
char keyearlier() { return keymove(-1); }
char keylater() { return keymove(1); }

// SHAPES: the next draw tool, shown on the Draw/Fill button.
char keytool() {
    if (!shapeson) return 0;
    drawtool = char((drawtool + 1) % toolcount);
    panelraised(pbmode);
    vesabuffer();
    return 0;
}

// HOTSPOT: two corners picked on the view.
char keyhotspot() {
    if (hotspoton) edpickhotspot();
    return 0;
}

// PALEDIT: the left colour edited; the palette written.
char keypaledit() {
    if (!paleditcfg) return 0;
    gppaledit();
    eddrwscr();
    return 0;
}

char keysavepal() {
    if (paleditcfg) edsavepalette();
    return 0;
}

char keyload() {
    edload();
    return 0;
}
char keyquicksave() {
    edquicksave();
    return 0;
}
char keysaveas() {
    edsave();
    return 0;
}

char keyclipshape() {
    clipshapekey();
    return 0;
}
char keyclipframe() {
    clipframekey();
    return 0;
}
char keypaste() {
    clippastekey(-1);
    return 0;
}
char keymask0() {
    clippastekey(0);
    return 0;
}
char keymaskleft() {
    clippastekey(ecoll);
    return 0;
}
char keyexport() {
    gpexportpcx();
    eddrwscr();
    return 0;
}
char keyshot() {
    edscreenshot();
    return 0;
}

const keyrow keytable[] = {
    {"\x1b", keyquit},
    {"gG", keygrid},
    {"aA", keyinsert},
    {"kK", keyswap},
    {"lL", keyreplace},
    {"rR", keyredraw},
    {"tT", keysaver},
    {"-", keyprev},
    {"+", keynext},
    {"zZ", keyzoomout},
    {"xX", keyzoomin},
    {"sS", keyinvert},
    {"dD", keydrawmode},
    {"[", keylprev},
    {"]", keylnext},
    {"{", keyrprev},
    {"}", keyrnext},
    {"hH", keymirrorh},
    {"vV", keymirrorv},
    // The clipboard keys.
    {"oO", keyclipshape},
    {"fF", keyclipframe},
    {"pP", keypaste},
    {"m", keymask0},
    {"M", keymaskleft},
    // Extras (UNDO, ONION).
    {"\x1a", keyhistundo},  // Ctrl+Z
    {"\x19", keyhistredo},  // Ctrl+Y
    {"nN", keyonion},
    // Extras (FRAMEOPS, SHAPES, HOTSPOT).
    {"cC", keyduplicate},
    {",", keyearlier},
    {".", keylater},
    {"eE", keytool},
    {"wW", keyhotspot},
    // Extra (PALEDIT).
    {"qQ", keypaledit},
};

const extrow exttable[] = {
    {75, keyleft},      {77, keyright}, {72, keyup}, {80, keydown}, {62, keyload},  // F4
    {63, keyquicksave},                                                             // F5
    {64, keysaveas},                                                                // F6
    {65, keyexport},                                                                // F7
    {66, keyshot},                                                                  // F8
    {67, keysavepal},                                                               // F9
    {68, keyquit},                                                                  // F10
    {83, keydelete},                                                                // Del
};

}  // namespace

char edkey(int k) {
    if (k == 0) {
        int scan = getch();
        for (const extrow& r : exttable)
            if (r.scan == scan) return r.cmd();
        return 0;
    }
    if (k < 0 || k > 255) return 0;
    for (const keyrow& r : keytable)
        if (std::strchr(r.keys, k)) return r.cmd();
    return 0;
}
