/*
 * Runs a dialog, centred on the screen, in which the user picks a file name and a format.
 * fileselect reads the directory once into a fixed table, draws everything, then loops over clicks
 * and keys until one of them gives a result. The handlers share one Selector and write straight
 * into the caller's filen and the global chrtype, so even a cancelled dialog may have changed
 * both. What a handler redraws last is flushed by the loop's vesabuffer.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "chr/chr.h"
#include "display/conkey.h"
#include "display/font.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/fields.h"
#include "pc/pc.h"

namespace {

// The table has room for 256 names of 12 characters and a NUL. The listing stops at 254, inside
// it, and 18 names show at once, as three columns of six.
constexpr int kEntries = 256;
constexpr int kEntryLen = 13;
constexpr int kMaxListed = 254;
constexpr int kShown = 18;

// fileselect allocates and frees names; filen is the caller's buffer. first is the entry at the
// top left of the list.
struct Selector {
    int tx, ty;
    int mode;
    char* names;
    int count;
    int first;
    char* filen;
};

// Strict hit test: the box's own border does not count.
bool inside(int mx, int my, int x1, int y1, int x2, int y2) { return x1 < mx && mx < x2 && y1 < my && my < y2; }

const char* formatlabel(const Selector& s) {
    if (s.mode == 1) return chrtype == 0 ? "AUTO" : "K1 CHR";
    return chrtype == 0 ? "K2 CHR" : "K1 CHR";
}

void drawnames(const Selector& s) {
    // Names run down a column before the next one starts: i = 8 lands in column 1, row 2, at tx +
    // 85, ty + 47.
    for (int i = 0; i < kShown; ++i) {
        int e = s.first + i;
        if (e >= s.count) break;
        blitfont(s.tx + 5 + 80 * (i / 6), s.ty + 27 + 10 * (i % 6), s.names + kEntryLen * e, gcols[gcol::TEXT]);
    }
}

void drawnamefield(const Selector& s) { guidrawbc(s.tx + 34, s.ty + 12, s.tx + 122, s.ty + 22, s.filen); }
void drawformat(const Selector& s) { guidrawbc(s.tx + 221, s.ty + 12, s.tx + 273, s.ty + 22, formatlabel(s)); }
void drawlist(const Selector& s) {
    guidrawbc(s.tx + 3, s.ty + 25, s.tx + 273, s.ty + 86, "");
    drawnames(s);
}

void drawdialog(const Selector& s) {
    int tx = s.tx, ty = s.ty;
    guidrawb(tx, ty, tx + 276, ty + 100, s.mode == 1 ? "Load a file" : "Save a file");
    bfons(tx + 4, ty + 14, "File:");
    drawnamefield(s);
    bfons(tx + 175, ty + 14, s.mode == 1 ? "Load as:" : "Save as:");
    drawformat(s);
    drawlist(s);
    guidrawb(tx + 3, ty + 88, tx + 13, ty + 98, "<");
    guidrawb(tx + 263, ty + 88, tx + 273, ty + 98, ">");
    guidrawb(tx + 102, ty + 88, tx + 130, ty + 98, "Okay");
    guidrawb(tx + 132, ty + 88, tx + 169, ty + 98, "Cancel");
}

int outofmemory() {
    guimessage("Out of memory, sorry. Press a key...");
    return 2;
}

void listdirectory(const char* mask, pc::FindRec* rec, Selector& s) {
    s.count = 0;
    int found = pc::dos_findfirst(mask, 0x3F, rec);
    while (found == 0 && s.count < kMaxListed) {
        // Names are cut to 12 characters so every entry keeps its NUL.
        std::snprintf(s.names + kEntryLen * s.count, kEntryLen, "%s", rec->name);
        ++s.count;
        found = pc::dos_findnext(rec);
    }
    pc::dos_findclose(rec);
}

// Moves by one name, not by a page. first stops at count - 1, so one name stays in view, and it
// stays 0 for an empty list.
void scroll(Selector& s, int x1, int x2, const char* label, int step) {
    guidrawbc(x1, s.ty + 88, x2, s.ty + 98, label);
    vesabuffer();
    cehold();
    if (step < 0 && s.first > 0) --s.first;
    if (step > 0 && s.first < s.count - 1) ++s.first;
    drawlist(s);
    guidrawb(x1, s.ty + 88, x2, s.ty + 98, label);
}

void pickname(Selector& s) {
    vesabuffer();
    cehold();
    // Reverses the layout of drawnames: a pointer 100 right of tx and 50 below ty gives 97 / 80 =
    // 1 and 25 / 10 = 2, so entry first + 8. The clamps catch the far edges, where 269 / 80 would
    // give a fourth column.
    int col = (mousex - s.tx - 3) / 80;
    int row = (mousey - s.ty - 25) / 10;
    col = col < 0 ? 0 : col > 2 ? 2 : col;
    row = row < 0 ? 0 : row > 5 ? 5 : row;
    int e = s.first + row + 6 * col;
    if (e < s.count) {
        std::snprintf(s.filen, kEntryLen + 1, "%s", s.names + kEntryLen * e);
        drawnamefield(s);
    }
}

// One click in the dialog. Returns 0 okay, 1 cancel, -1 to go on.
int click(Selector& s) {
    int mx = mousex, my = mousey, tx = s.tx, ty = s.ty;
    if (inside(mx, my, tx + 3, ty + 88, tx + 13, ty + 98)) {
        scroll(s, tx + 3, tx + 13, "<", -1);
    } else if (inside(mx, my, tx + 263, ty + 88, tx + 273, ty + 98)) {
        scroll(s, tx + 263, tx + 273, ">", +1);
    } else if (inside(mx, my, tx + 3, ty + 25, tx + 273, ty + 86)) {
        pickname(s);
    } else if (inside(mx, my, tx + 132, ty + 88, tx + 169, ty + 98)) {
        guidrawbc(tx + 132, ty + 88, tx + 169, ty + 98, "Cancel");
        vesabuffer();
        cehold();
        return 1;
    } else if (inside(mx, my, tx + 102, ty + 88, tx + 130, ty + 98)) {
        guidrawbc(tx + 102, ty + 88, tx + 130, ty + 98, "Okay");
        vesabuffer();
        cehold();
        return 0;
    } else if (inside(mx, my, tx + 221, ty + 12, tx + 273, ty + 22)) {
        vesabuffer();
        cehold();
        // The shared format changes at once, not on Okay: edsave reads it after the dialog, while
        // edload puts its own copy back.
        chrtype = chrtype == 0 ? 1 : 0;
        drawformat(s);
    } else if (inside(mx, my, tx + 34, ty + 12, tx + 122, ty + 22)) {
        txfieldedit(tx + 34, ty + 12, tx + 122, ty + 22, s.filen, 12);
        drawnamefield(s);
    } else {
        cehold();
    }
    return -1;
}

}  // namespace

int fileselect(const char* mask, int mode, char* filen) {
    Selector s{};
    s.tx = int(sw / 2) - 138;
    s.ty = int(sh / 2) - 50;
    s.mode = mode;
    s.filen = filen;

    guisysgrey();
    // With nothrow a failed allocation gives null, which becomes result 2 instead of an exception.
    pc::FindRec* rec = new (std::nothrow) pc::FindRec;
    if (!rec) return outofmemory();
    s.names = new (std::nothrow) char[kEntries * kEntryLen];
    if (!s.names) {
        delete rec;
        return outofmemory();
    }
    std::memset(s.names, 0, kEntries * kEntryLen);
    listdirectory(mask, rec, s);
    delete rec;

    // A load starts on AUTO; a save keeps the format its caller set.
    if (mode == 1) chrtype = 0;
    s.first = 0;
    drawdialog(s);

    int result = -1;
    while (result < 0) {
        dlgwait();
        if (mousek != 0) result = click(s);
        if (result >= 0) break;
        vesabuffer();
        if (kbhit()) {
            // Keys other than Esc and Enter are read and dropped here.
            int k = waitkey();
            if (k == 27)
                result = 1;
            else if (k == 13)
                result = 0;
        }
    }
    delete[] s.names;
    return result;
}
