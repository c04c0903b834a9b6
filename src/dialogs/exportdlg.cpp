// "Export PCX/MAK": the names of the sheet and its makefile, then the
// export and its message.
#include <cstdio>

#include "chr/chr.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/fields.h"
#include "image/sheet.h"

namespace {

// Asks for two file names and hands them to writesheet with the editor's palette. gpexportpcx owns
// the dialog's state and loops over keys and clicks, while exportclick edits the names in place
// and tells it when to stop. Okay or Enter goes on to doexport, which shows the outcome; Cancel or
// Esc returns with nothing written.
struct exportdlg {
    int tx, ty;
    char pcxname[15];
    char makname[15];
};

void drawexport(const exportdlg& d) {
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
int exportclick(exportdlg& d) {
    // Hit tests use coordinates relative to the box, drawing uses absolute ones. Each hit area
    // lies one pixel inside its border: the field drawn from 90 to 178 takes clicks from 91 to
    // 177.
    int mx = mousex - d.tx, my = mousey - d.ty, tx = d.tx, ty = d.ty;
    if (91 <= mx && mx <= 177 && 13 <= my && my <= 21) {
        txfieldedit(tx + 90, ty + 12, tx + 178, ty + 22, d.pcxname, 12);
        guidrawbc(tx + 90, ty + 12, tx + 178, ty + 22, d.pcxname);
        cehold();
    } else if (91 <= mx && mx <= 177 && 25 <= my && my <= 33) {
        txfieldedit(tx + 90, ty + 24, tx + 178, ty + 34, d.makname, 12);
        guidrawbc(tx + 90, ty + 24, tx + 178, ty + 34, d.makname);
    } else if (56 <= mx && mx <= 83 && 37 <= my && my <= 45) {
        // Drawn pressed and put on the screen before cehold, so that the user sees the button go
        // down.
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

// What the export says, by writesheet's result.
const char* const kSheetMessage[] = {
    "PCX/MAK export successful. Press a key.",        "Could not save PCX. Press a key.",
    "Out of memory, export aborted. Press a key.",    "PCX saved, but not the makefile. Press a key.",
    "PCX must have a '.PCX' extension. Press a key.",
};

void doexport(const exportdlg& d) {
    guisysgrey();
    vesabuffer();
    // The result is used as an index unchecked, so writesheet's codes must stay within 0 to 4 and
    // in the order of kSheetMessage.
    guimessage(kSheetMessage[writesheet(d.pcxname, d.makname, edpal)]);
}

}  // namespace

void gpexportpcx() {
    exportdlg d{};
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
            // Enter leaves the loop for the export; Esc leaves the function. Other keys are taken
            // and dropped, and a click in the same pass is still handled.
            if (k == 13) break;
            if (k == 27) return;
        }
        if (mousek != 0) {
            int r = exportclick(d);
            if (r == 0) return;
            if (r == 1) break;
        }
    }
    doexport(d);
}
