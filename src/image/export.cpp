/*
 * Runs the export dialog and writes the current character as a PCX sheet plus a text makefile.
 * gpexportpcx collects the two file names, and doexport then lays out the sheet, fills it, saves
 * it and writes the makefile last. The frame size, frame count and pixels come from shared
 * globals, so the layout and the sheet must be made from the same state. The row length chosen by
 * sheetgeometry also goes into the makefile as per_row.
 */
#include "image/export.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "chr/chr.h"
#include "chr/chrcodec.h"
#include "chr/safesave.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/fields.h"
#include "image/pcx.h"

namespace {

constexpr const char* kEol = "\r\n";

void exportmessage(const char* text)
{
    guidrawb(10, 10, int(sw) - 11, 20, text);
    vesabuffer();
    waitkey();
}

// The string takes its length from what scripttext returns, not from a search for a terminator in
// buf.
std::string scriptof(int s)
{
    char buf[kScriptTextMax];
    size_t n = ::scripttext(scrops[s].list, squant[s].quan, buf, sizeof buf);
    return std::string(buf, n);
}

// The key brings its own equals sign: "per_row=" with 12 gives "per_row=12;" and a line end.
void line(std::string& out, const char* key, long v)
{
    out += key;
    out += std::to_string(v);
    out += ';';
    out += kEol;
}

// True only when safeopen succeeds and safeclose returns 0; a failed open returns before anything
// is written.
bool writeatomic(const std::string& name, const std::string& text)
{
    safefile f;
    if (!safeopen(f, name.c_str())) return false;
    safewrite(f, text.data(), text.size());
    return safeclose(f) == 0;
}

// The dialog's top-left corner on the screen and the two names being edited; drawing and hit tests
// both work from this corner.
struct exportdlg {
    int tx, ty;
    char pcxname[15];
    char makname[15];
};

void drawexport(const exportdlg& d)
{
    int tx = d.tx, ty = d.ty;
    guidrawb(tx, ty, tx + 180, ty + 48, "Export PCX/MAK");
    bfons(tx + 10, ty + 12, "PCX Filename:");
    bfons(tx + 10, ty + 24, "MAK Filename:");
    guidrawbc(tx + 90, ty + 12, tx + 178, ty + 22, d.pcxname);
    guidrawbc(tx + 90, ty + 24, tx + 178, ty + 34, d.makname);
    guidrawb(tx + 55, ty + 36, tx + 84, ty + 46, "Okay");
    guidrawb(tx + 86, ty + 36, tx + 126, ty + 46, "Cancel");
}

// One click: 1 okay, 0 cancel, -1 go on.
int exportclick(exportdlg& d)
{
    // Hit tests use offsets from the dialog's corner and leave out each box's border: the field
    // drawn from 90 to 178 reacts from 91 to 177. Moving a box in drawexport means changing its
    // numbers here too.
    int mx = mousex - d.tx, my = mousey - d.ty, tx = d.tx, ty = d.ty;
    if (91 <= mx && mx <= 177 && 13 <= my && my <= 21) {
        txfieldedit(tx + 90, ty + 12, tx + 178, ty + 22, d.pcxname, 12);
        guidrawbc(tx + 90, ty + 12, tx + 178, ty + 22, d.pcxname);
        cehold();
    } else if (91 <= mx && mx <= 177 && 25 <= my && my <= 33) {
        txfieldedit(tx + 90, ty + 24, tx + 178, ty + 34, d.makname, 12);
        guidrawbc(tx + 90, ty + 24, tx + 178, ty + 34, d.makname);
    } else if (56 <= mx && mx <= 83 && 37 <= my && my <= 45) {
        guidrawbc(tx + 55, ty + 36, tx + 84, ty + 46, "Okay");
        vesabuffer();
        cehold();
        return 1;
    } else if (87 <= mx && mx <= 125 && 37 <= my && my <= 45) {
        guidrawbc(tx + 86, ty + 36, tx + 126, ty + 46, "Cancel");
        vesabuffer();
        cehold();
        return 0;
    } else {
        cehold();
    }
    return -1;
}

// The comparison is case-sensitive, so "HERO.pcx" fails; the length test keeps name + n - 4 from
// pointing before the string.
bool endsinpcx(const char* name)
{
    size_t n = std::strlen(name);
    return n >= 4 && std::strcmp(name + n - 4, ".PCX") == 0;
}

// The PCX is saved before the makefile, so a makefile failure still leaves the new sheet on disk.
// Each failure shows its own message and ends the export.
void doexport(const exportdlg& d)
{
    guisysgrey();
    vesabuffer();
    sheetlayout l = sheetgeometry(cwidth, cheight, cframes);
    // A PCX holds at most 65535 rows; a taller sheet is not even built.
    if (l.height > 65535) {
        exportmessage("Could not save PCX. Press a key.");
        return;
    }
    std::vector<uint8_t> sheet;
    try {
        sheet = buildsheet(l);
    } catch (const std::bad_alloc&) {
        exportmessage("Out of memory, export aborted. Press a key.");
        return;
    }
    if (savepcx(d.pcxname, sheet.data(), l.width, l.height, edpal) != 0) {
        exportmessage("Could not save PCX. Press a key.");
        return;
    }
    sheet = {};
    // A name without the upper-case ".PCX" leaves a makefile of its head only.
    std::string text = makefilehead();
    bool named = endsinpcx(d.pcxname);
    // Cuts the four characters of the extension: "HERO.PCX" gives the base name "HERO".
    if (named) text += makefilebody(std::string(d.pcxname, std::strlen(d.pcxname) - 4), l.perrow);
    // A makefile of the sheet's own name would replace the sheet.
    if (std::strcmp(d.makname, d.pcxname) == 0 || !writeatomic(d.makname, text)) {
        exportmessage("PCX saved, but not the makefile. Press a key.");
        return;
    }
    // Both files have been written by now, even when the extension message is shown.
    exportmessage(named ? "PCX/MAK export successful. Press a key."
                        : "PCX must have a '.PCX' extension. Press a key.");
}

}  // namespace

// Each frame takes one extra column and row for the separator. Frames of 24x40, 30 in all, give
// 320 / 25 = 12 a row and 3 rows; the height 41 * 3 + 1 = 124 is then raised to 200. Frames wider
// than 318 go one to a row, with a column on each side.
sheetlayout sheetgeometry(int width, int height, int frames)
{
    sheetlayout l{};
    if (width <= 318) {
        l.perrow = 320 / (width + 1);
        l.width = 320;
    } else {
        l.perrow = 1;
        l.width = width + 2;
    }
    l.rows = frames / l.perrow + (frames % l.perrow ? 1 : 0);
    l.height = (height + 1) * l.rows + 1;
    if (l.height < 200) l.height = 200;
    return l;
}

// The layout must come from sheetgeometry with the current cwidth, cheight and cframes, since the
// copies are not checked against the sheet's size.
std::vector<uint8_t> buildsheet(const sheetlayout& l)
{
    std::vector<uint8_t> sheet(size_t(l.width) * size_t(l.height), 255);
    for (int n = 0; n < cframes; ++n) {
        int i = n / l.perrow, j = n % l.perrow;
        // The added 1 leaves the top and left separators at 255: with 24x40 frames, 12 a row,
        // frame 13 is at row 1, column 1 and starts at x 26, y 42.
        int x0 = (cwidth + 1) * j + 1, y0 = (cheight + 1) * i + 1;
        // Frames start cfrmsize bytes apart, while rows inside a frame are cwidth bytes apart.
        const uint8_t* src = cdata + size_t(n) * size_t(cfrmsize);
        for (int y = 0; y < cheight; ++y)
            std::memcpy(&sheet[size_t(y0 + y) * size_t(l.width) + size_t(x0)], src + size_t(y) * size_t(cwidth),
                        size_t(cwidth));
    }
    return sheet;
}

std::string makefilehead()
{
    std::string t;
    t += "/*         Character Makefile        */";
    t += kEol;
    t += "/* Generated by Quib's K2 CHR editor */";
    t += kEol;
    t += kEol;
    return t;
}

std::string makefilebody(const std::string& base, int perrow)
{
    std::string t;
    t += "pcx_name=" + base + ";" + kEol;
    t += "chr_name=" + base + ";" + kEol;
    line(t, "frame_w=", cwidth);
    line(t, "frame_h=", cheight);
    line(t, "hot_x=", chotx);
    line(t, "hot_y=", choty);
    line(t, "hot_w=", chotw);
    line(t, "hot_h=", choth);
    line(t, "per_row=", perrow);
    line(t, "total_frames=", cframes);
    line(t, "lidle=", cfleft);
    line(t, "ridle=", cfright);
    line(t, "uidle=", cfup);
    line(t, "didle=", cfdown);
    // The order matters: the position of each key is the index scriptof uses into scrops and
    // squant.
    const char* keys[4] = {"lscript=", "rscript=", "uscript=", "dscript="};
    for (int s = 0; s < 4; ++s) t += keys[s] + scriptof(s) + ";" + kEol;
    t += kEol;
    t += "/* End of generated file. */";
    t += kEol;
    return t;
}

void gpexportpcx()
{
    exportdlg d{};
    // Half of the dialog's 180x48 size is taken off the screen's centre.
    d.tx = int(sw / 2) - 90;
    d.ty = int(sh / 2) - 24;
    std::snprintf(d.pcxname, sizeof d.pcxname, "DEFAULT.PCX");
    std::snprintf(d.makname, sizeof d.makname, "DEFAULT.MAK");
    guisysgrey();
    drawexport(d);
    for (;;) {
        dlgwait();
        if (kbhit()) {
            int k = waitkey();
            // Enter exports just as Okay does; Escape, like Cancel, returns before any file is
            // touched.
            if (k == 13) break;
            if (k == 27) return;
        }
        if (mousek != 0) {
            // A result of -1 matches neither test, so the dialog goes on with any edited name kept
            // in d.
            int r = exportclick(d);
            if (r == 0) return;
            if (r == 1) break;
        }
    }
    doexport(d);
}
