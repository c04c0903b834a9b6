// "Create New CHR": the size, frames, hotspot and type of a new character.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chr/chr.h"
#include "dialogs/dlgfield.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/edview.h"
#include "editor/filecmds.h"

namespace {

// Runs the dialog for a new character and replaces the edited one with a blank. gpnewchr fills a
// newdlg from the template chrtdef, newclick changes its values through the kNewFields table, and
// build turns them into the globals. build checks the size and gets the pixel memory before it
// changes a global, so a character that is too big or finds no memory for its pixels leaves the
// old one in place; the dialog ends all the same.
constexpr int64_t kMaxBlock = 20971520;

// This order indexes both kNewFields and newdlg::v. newclick adds a row number to kFrames or
// kHotX, so the fields of a column must stay consecutive and in their order on the screen.
enum { kFrames, kWidth, kHeight, kHotX, kHotY, kHotW, kHotH, kFields };

struct newfield {
    const char* label;
    int lx, ly;
    dlgfield f;
};

const newfield kNewFields[kFields] = {
    {"Frames:", 12, 14, {54, 12, 98, 22, 4, 1, 1024}},
    {" Width:", 12, 26, {54, 24, 98, 34, 3, 1, 500}},
    {"Height:", 12, 38, {54, 36, 98, 46, 3, 1, 500}},
    {"HotspotX:", 112, 14, {166, 12, 210, 22, 4, -999, 9999}},
    {"HotspotY:", 112, 26, {166, 24, 210, 34, 4, -999, 9999}},
    {"HotWidth:", 112, 38, {166, 36, 210, 46, 4, -999, 9999}},
    {"HotHeight:", 106, 50, {166, 48, 210, 58, 4, -999, 9999}},
};

struct newdlg {
    int tx, ty;
    int v[kFields];
    bool k1;
};

const char* typelabel(const newdlg& d) { return d.k1 ? "K1 CHR" : "K2 CHR"; }

void drawtype(const newdlg& d) { guidrawbc(d.tx + 54, d.ty + 48, d.tx + 98, d.ty + 58, typelabel(d)); }

void drawnewdlg(const newdlg& d) {
    int tx = d.tx, ty = d.ty;
    guisysgrey();
    guidrawb(tx, ty, tx + 220, ty + 80, "Create New CHR");
    guidrawb(tx + 178, ty + 68, tx + 218, ty + 78, "Cancel");
    guidrawb(tx + 136, ty + 68, tx + 176, ty + 78, "Okay");
    for (int i = 0; i < kFields; ++i) {
        if (i == kHotX) {  // the type closes the left column
            bfons(tx + 12, ty + 50, "  Type:");
            drawtype(d);
        }
        bfons(tx + kNewFields[i].lx, ty + kNewFields[i].ly, kNewFields[i].label);
        dlgshownum(tx, ty, kNewFields[i].f, d.v[i]);
    }
}

void pressbutton(int x1, int y1, int x2, int y2, const char* label) {
    guidrawbc(x1, y1, x2, y2, label);
    vesabuffer();
    cehold();
}

void toobig() {
    cls();
    guisysgrey();
    bfons(10, 10, "Sorry, your intended CHR would take up far too");
    bfons(10, 20, "much memory. Please reduce your dimenstions or");
    bfons(10, 30, "frames and try again. Press a key...");
    vesabuffer();
    waitkey();
}

void emptyscripts() {
    for (int s = 0; s < 8; ++s) {
        // 255 ends a script, so a mark in the first slot empties it; the later slots keep their
        // old contents.
        scrops[s].list[0] = 255;
        squant[s].quan[0] = 0;
    }
}

void k1scripts() {
    for (int s = 0; s < 8; ++s) {
        // Scripts 0 to 3 get eight F and W pairs, scripts 4 to 7 a single pair, each with the end
        // mark right behind. The quantities are copied 16 at a time for all of them; those past
        // the end mark are not used.
        int ops = s < 4 ? 16 : 2;
        for (int i = 0; i < ops; ++i) scrops[s].list[i] = (i % 2 == 0) ? 'F' : 'W';
        scrops[s].list[ops] = 255;
        for (int i = 0; i < 16; ++i) squant[s].quan[i] = k1ccnum[s][i];
    }
    cfleft = 15;
    cfright = 10;
    cfup = 5;
    cfdown = 0;
}

void build(newdlg& d) {
    int* v = d.v;
    // K1 has one fixed shape, so the typed size and hotspot are replaced and the frames cut to 30.
    // The result passes the K1 shape test made on saving.
    if (d.k1) {
        if (v[kFrames] > 30) v[kFrames] = 30;
        v[kWidth] = 16;
        v[kHeight] = 32;
        v[kHotX] = 0;
        v[kHotY] = 16;
        v[kHotW] = 16;
        v[kHotH] = 16;
    }
    int64_t frm = int64_t(v[kWidth]) * v[kHeight];
    // The limit counts pixels over all frames: at 500 x 500, 83 frames make 20750000 and pass, 84
    // make 21000000 and are refused.
    if (frm * v[kFrames] > kMaxBlock) {
        toobig();
        return;
    }
    // Room for one frame more than asked for and a spare byte, all zero: 4 frames of 16 x 32 take
    // 5 * 512 + 1 = 2561 bytes.
    auto* block = static_cast<uint8_t*>(std::calloc(size_t((v[kFrames] + 1) * frm + 1), 1));
    if (!block) {
        eddrwscr();
        guisysgrey();
        guimessage("Sorry, out of memory. Press a key...");
        return;
    }
    std::free(cdata);
    cdata = block;
    // Must be worked out before cwidth and cheight are overwritten below.
    bool resized = v[kWidth] != cwidth || v[kHeight] != cheight;
    // Set before either call below, as the work block's size and the places of tempchr and undo
    // come from it.
    cfrmsize = int(frm);
    if (resized) {
        edworkblock();  // ends the program when there is no memory for it
    } else {
        chrworkpoint();
    }
    cframes = v[kFrames];
    cheight = v[kHeight];
    cwidth = v[kWidth];
    chotx = v[kHotX];
    choty = v[kHotY];
    chotw = v[kHotW];
    choth = v[kHotH];
    cdtused = cframes * cfrmsize;
    emptyscripts();
    // After emptyscripts, which would otherwise put an end mark over the first op.
    if (d.k1) k1scripts();
    viewreset();
    previewreset();
    // Undo now holds the new blank first frame, not pixels of the old character.
    std::memcpy(undo, cdata, size_t(cfrmsize));
    vesabuffer();
}

// Which field of a column a click picks, or -1 for the gap between boxes.
int columnrow(int my) {
    // Rows are 12 apart and 9 of those lines are clickable. For my 21, r is 8 and the row 0; 22 to
    // 24 fall in the gap; 25 gives r 12 and row 1. Callers pass my of 13 or more.
    int r = my - 13;
    return r % 12 > 8 ? -1 : r / 12;
}

// One click. Returns true when the dialog ends.
bool newclick(newdlg& d) {
    int mx = mousex - d.tx, my = mousey - d.ty;
    int field = -1;
    if (54 < mx && mx <= 97 && 48 < my && my <= 57) {
        // Only the flag flips here; the numbers shown stay, and build applies the K1 shape at the
        // end.
        d.k1 = !d.k1;
        drawtype(d);
        vesabuffer();
        cehold();
        return false;
    }
    if (54 < mx && mx <= 97 && 12 < my && my <= 45) {
        int row = columnrow(my);
        if (row >= 0) field = kFrames + row;
    } else if (166 < mx && mx <= 209 && 12 < my && my <= 57) {
        int row = columnrow(my);
        if (row >= 0) field = kHotX + row;
    } else if (178 < mx && mx <= 217 && 68 < my && my <= 77) {
        pressbutton(d.tx + 178, d.ty + 68, d.tx + 218, d.ty + 78, "Cancel");
        return true;
    } else if (136 < mx && mx <= 175 && 68 < my && my <= 77) {
        pressbutton(d.tx + 136, d.ty + 68, d.tx + 176, d.ty + 78, "Okay");
        build(d);
        return true;
    }
    if (field < 0) {
        cehold();
        return false;
    }
    dlgeditnum(d.tx, d.ty, kNewFields[field].f, d.v[field]);
    return false;
}

}  // namespace

void gpnewchr() {
    newdlg d{};
    d.tx = int(sw / 2) - 110;
    d.ty = int(sh / 2) - 40;
    d.v[kFrames] = chrtdef.frames;
    d.v[kWidth] = chrtdef.width;
    d.v[kHeight] = chrtdef.height;
    d.v[kHotX] = chrtdef.hotspotx;
    d.v[kHotY] = chrtdef.hotspoty;
    d.v[kHotW] = chrtdef.hotspotwidth;
    d.v[kHotH] = chrtdef.hotspotheight;
    // Any chrtype but 0 starts the dialog as K1.
    d.k1 = chrtype != 0;
    drawnewdlg(d);

    for (;;) {
        dlgwait();
        if (mousek != 0 && newclick(d)) return;
        if (kbhit()) {
            int k = waitkey();
            if (k == 27) return;
            if (k == 13) {
                build(d);
                return;
            }
        }
    }
}
