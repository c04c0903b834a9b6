// Mouse commands: a click goes to the panel table when it falls on the
// button panel and to the screen table everywhere else.
#include "chr/chr.h"
#include "dialogs/k2cemod.h"
#include "display/video.h"
#include "display/vidmouse.h"
#include "editor/edclick.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edpanel.h"
#include "editor/edview.h"
#include "editor/clip.h"
#include "editor/filecmds.h"

bool onzoombox(int x, int y) { return int(sw) - 11 < x && x < int(sw) - 1 && int(sh) - 11 < y && y < int(sh) - 1; }

bool onview(int x, int y) { return ecleft <= x && x < ecxmax && y < ecymax; }

bool onhthumb(int x, int y) {
    return scrollxon != 0 && scrbx1 < x && x < scrbx2 && int(sh) - 11 < y && y < int(sh) - 1;
}

bool onvthumb(int x, int y) {
    return scrollyon != 0 && scrby1 < y && y < scrby2 && int(sw) - 11 < x && x < int(sw) - 1;
}

namespace {

// A panel command runs after its button was drawn sunken and all buttons
// were released; it returns 1 after a confirmed quit.
using panelcmd = char (*)();

struct panelrow {
    panelbutton button;
    panelcmd cmd;
    char early;  // runs at once, before the release wait (the clipboard's)
};

char cmdclose() {
    if (noticeson && !edunsaved()) return 1;
    if (gpclosebox() != 0) {
        eddrwscr();
        return 0;
    }
    return 1;
}

char cmdabout() {
    gpabout();
    return 0;
}
// A new character comes in a block of its own, taken while the old one
// still stood: a changed cdata means a character was made, and the undo
// history of the old one goes.
char cmdnew() {
    const uint8_t* old = cdata;
    gpnewchr();
    if (cdata != old) {
        histclear();
        edcleanslate();
    }
    eddrwscr();
    return 0;
}
char cmddrawmode() {
    drawmode = char(1 - drawmode);
    eddrwscr();
    return 0;
}
char cmdload() {
    edload();
    return 0;
}
char cmdsave() {
    edsave();
    return 0;
}

char cmdquicksave() {
    edquicksave();
    panelraised(pbqsv);
    vesabuffer();
    return 0;
}

// The dialogs change numbers of the character: a change when they differ.
void numberschanged(const histnumbers& before) {
    histnumbers after;
    histtake(after);
    if (!histsame(before, after)) edchanged();
}

char cmdstats() {
    histnumbers before;
    histtake(before);
    gpchrstat();
    numberschanged(before);
    eddrwscr();
    return 0;
}
// With UNDO = n the history takes back the latest change; without it the
// undo frame and the current one change places.
char cmdundo() {
    if (undodepth > 0)
        histundo();
    else
        edundoswap();
    eddrwscr();
    return 0;
}

char cmdframes() {
    if (cwidth < int(sw) - 5 && cheight < int(sh) - 20) pickframe();
    edundosnap();
    eddrwscr();
    return 0;
}

char cmdprev() {
    edframestep(-1);
    return 0;
}
char cmdnext() {
    edframestep(1);
    return 0;
}

char cmdscripts() {
    histnumbers before;
    histtake(before);
    scripted();
    numberschanged(before);
    anirestart();
    eddrwscr();
    return 0;
}

char cmdclipframe() {
    clipframebutton();
    return 0;
}
char cmdclipshape() {
    clipshapebutton();
    return 0;
}
char cmdpaste() {
    clippastebutton(-1);
    return 0;
}
// The right button among those that pressed "Mask" makes the left colour
// transparent; otherwise colour 0 is.
char cmdmask() {
    clippastebutton((mousek & 2) ? ecoll : 0);
    return 0;
}

const panelrow paneltable[] = {
    {pbclose, cmdclose, 0},     {pbabout, cmdabout, 0},     {pbnew, cmdnew, 0},         {pbmode, cmddrawmode, 0},
    {pbload, cmdload, 0},       {pbqsv, cmdquicksave, 0},   {pbsave, cmdsave, 0},       {pbstats, cmdstats, 0},
    {pbundo, cmdundo, 0},       {pbframe, cmdclipframe, 1}, {pbshape, cmdclipshape, 1}, {pbpaste, cmdpaste, 1},
    {pbmask, cmdmask, 1},       {pbcounter, cmdframes, 0},  {pbprev, cmdprev, 0},       {pbnext, cmdnext, 0},
    {pbscripts, cmdscripts, 0},
};

// The pressed button is drawn sunken with its label as it stands.
char panelclick(int x, int y) {
    const panelbutton b = panelhit(x, y);
    for (const panelrow& r : paneltable) {
        if (r.button != b) continue;
        panelsunken(b);
        vesabuffer();
        if (!r.early) cehold();
        return r.cmd();
    }
    cehold();
    return 0;
}

// The screen outside the panel, tried in this order.
struct screenrow {
    bool (*hit)(int x, int y);
    void (*cmd)(int k, int x, int y);
};

bool onpalette(int x, int y) { return x <= 63 && y >= int(sh) - 64; }

bool onpreview(int x, int y) { return edmode == 0 && 89 < x && x < ecleft - 2 && y < cheight; }

const screenrow screentable[] = {
    {onzoombox, edzoombox}, {onpalette, edpalpick}, {onview, edpixel},
    {onhthumb, edhthumb},   {onvthumb, edvthumb},   {onpreview, edprevchoice},
};

}  // namespace

char handleclick(int k, int x, int y) {
    if (onpanel(x, y)) return panelclick(x, y);
    for (const screenrow& r : screentable)
        if (r.hit(x, y)) {
            r.cmd(k, x, y);
            return 0;
        }
    cehold();
    return 0;
}
