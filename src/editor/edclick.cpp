// Mouse commands: a click goes to the panel table when it falls on the
// button panel and to the screen table everywhere else.
#include <cstdio>

#include "chr/chr.h"
#include "dialogs/k2cemod.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "editor/edclick.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"
#include "editor/clip.h"
#include "editor/filecmds.h"

bool onzoombox(int x, int y)
{
    return int(sw) - 11 < x && x < int(sw) - 1 && int(sh) - 11 < y && y < int(sh) - 1;
}

bool onview(int x, int y) { return ecleft <= x && x < ecxmax && y < ecymax; }

bool onhthumb(int x, int y)
{
    return scrollxon != 0 && scrbx1 < x && x < scrbx2 && int(sh) - 11 < y && y < int(sh) - 1;
}

bool onvthumb(int x, int y)
{
    return scrollyon != 0 && scrby1 < y && y < scrby2 && int(sw) - 11 < x && x < int(sw) - 1;
}

namespace {

// A panel command runs after its button was drawn sunken and all buttons
// were released; it returns 1 after a confirmed quit.
using panelcmd = char (*)();

struct panelrow {
    int hx1, hy1, hx2, hy2;  // hit area, inclusive
    int bx1, by1, bx2, by2;  // the button's box
    const char* label;       // null: made by the command's own label routine
    char needclip;           // only while the clipboard holds something
    panelcmd cmd;            // null: a command not built yet, only the release wait
    char early;              // runs at once, before the release wait (the clipboard's)
};

char cmdclose()
{
    if (gpclosebox() != 0) {
        eddrwscr();
        return 0;
    }
    return 1;
}

char cmdabout() { gpabout(); return 0; }
char cmdnew() { gpnewchr(); eddrwscr(); return 0; }
char cmddrawmode() { drawmode = char(1 - drawmode); eddrwscr(); return 0; }
char cmdload() { edload(); return 0; }
char cmdsave() { edsave(); return 0; }

char cmdquicksave()
{
    edquicksave();
    guidrawb(30, 25, 53, 35, "QSv");
    vesabuffer();
    return 0;
}

char cmdstats() { gpchrstat(); eddrwscr(); return 0; }
// With UNDO = n the history takes back the latest change; without it the
// undo frame and the current one change places.
char cmdundo()
{
    if (undodepth > 0)
        histundo();
    else
        edundoswap();
    eddrwscr();
    return 0;
}

char cmdframes()
{
    if (cwidth < int(sw) - 5 && cheight < int(sh) - 20) pickframe();
    edundosnap();
    eddrwscr();
    return 0;
}

char cmdprev() { edframestep(-1); return 0; }
char cmdnext() { edframestep(1); return 0; }

char cmdscripts()
{
    scripted();
    anirestart();
    eddrwscr();
    return 0;
}

char cmdclipframe() { clipframebutton(); return 0; }
char cmdclipshape() { clipshapebutton(); return 0; }
char cmdpaste() { clippastebutton(-1); return 0; }
// The right button among those that pressed "Mask" makes the left colour
// transparent; otherwise colour 0 is.
char cmdmask() { clippastebutton((mousek & 2) ? ecoll : 0); return 0; }

const panelrow paneltable[] = {
    {2, 2, 39, 10, 1, 1, 40, 11, "Close", 0, cmdclose, 0},
    {43, 2, 81, 10, 42, 1, 82, 11, "About", 0, cmdabout, 0},
    {2, 14, 39, 22, 1, 13, 40, 23, "New", 0, cmdnew, 0},
    {43, 14, 81, 22, 42, 13, 82, 23, nullptr, 0, cmddrawmode, 0},
    {2, 27, 27, 34, 1, 25, 28, 35, "Load", 0, cmdload, 0},
    {31, 26, 52, 34, 30, 25, 53, 35, "QSv", 0, cmdquicksave, 0},
    {56, 26, 81, 34, 55, 25, 82, 35, "Save", 0, cmdsave, 0},
    {2, 50, 40, 58, 1, 49, 41, 59, "Stats", 0, cmdstats, 0},
    {44, 50, 81, 58, 43, 49, 82, 59, "Undo", 0, cmdundo, 0},
    {2, 63, 40, 71, 1, 62, 41, 72, "Frame", 0, cmdclipframe, 1},
    {44, 63, 81, 71, 43, 62, 82, 72, "Shape", 0, cmdclipshape, 1},
    {2, 75, 40, 83, 1, 74, 41, 84, "Paste", 1, cmdpaste, 1},
    {44, 75, 81, 83, 43, 74, 82, 84, "Mask", 1, cmdmask, 1},
    {2, 88, 81, 96, 1, 87, 82, 97, nullptr, 0, cmdframes, 0},
    {2, 100, 9, 108, 1, 99, 10, 109, "<", 0, cmdprev, 0},
    {74, 100, 81, 108, 73, 99, 82, 109, ">", 0, cmdnext, 0},
    {13, 100, 70, 108, 12, 99, 71, 109, "Scripts", 0, cmdscripts, 0},
};

// Labels that show state: the draw mode, the frame counter.
void panellabel(const panelrow& r, char* buf, int n)
{
    if (r.cmd == cmddrawmode)
        std::snprintf(buf, size_t(n), "%s", drawmode != 0 ? "Fill" : "Draw");
    else
        std::snprintf(buf, size_t(n), "%d/%d", edframe, cframes);
}

char panelclick(int x, int y)
{
    for (const panelrow& r : paneltable) {
        if (x < r.hx1 || x > r.hx2 || y < r.hy1 || y > r.hy2) continue;
        if (r.needclip && clipstats == 0) continue;
        if (!r.cmd) break;
        char buf[32];
        const char* label = r.label;
        if (!label) {
            panellabel(r, buf, int(sizeof buf));
            label = buf;
        }
        guidrawbc(r.bx1, r.by1, r.bx2, r.by2, label);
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
    {onzoombox, edzoombox},
    {onpalette, edpalpick},
    {onview, edpixel},
    {onhthumb, edhthumb},
    {onvthumb, edvthumb},
    {onpreview, edprevchoice},
};

}  // namespace

char handleclick(int k, int x, int y)
{
    if (2 <= x && x <= 81 && 2 <= y && y <= 110) return panelclick(x, y);
    for (const screenrow& r : screentable)
        if (r.hit(x, y)) {
            r.cmd(k, x, y);
            return 0;
        }
    cehold();
    return 0;
}
