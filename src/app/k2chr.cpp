// The editor's main: start-up, the editor, tear-down.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "app/k2chr.h"
#include "app/k2start.h"
#include "chr/chr.h"
#include "chr/chrfile.h"
#include "display/font.h"
#include "display/video.h"
#include "editor/editor.h"

int k2main(int argc, char** argv) {
    char loadfile[76];
    char loadon;
    char ercd = 0;

    k2defaults(loadfile, loadon);
    parseconfig();
    if (int rc = k2cmdline(argc, argv, loadfile, loadon)) return rc;
    k2clamps();
    if (int rc = k2blank()) return rc;
    if (loadon == 1) {
        size_t n = strnlen(loadfile, sizeof cfname - 1);  // at most 74 by k2cmdline
        std::memcpy(cfname, loadfile, n);
        cfname[n] = 0;
        // A file that cannot be opened starts a new character under its
        // name. One that is there but refused would be overwritten by the
        // blank character at the first save: the start is refused instead.
        // An empty file holds nothing to lose: it starts a new character.
        if (loadchr(cfname) == 1 && chrlastread.fault != chrfault::empty) {
            char why[128];
            chrfaultreason(chrlastread, why, sizeof why);
            std::printf("Unable to load %s: %s\n", cfname, why);
            std::free(cdata);
            cdata = nullptr;
            return kNameRefused;
        }
    }
    if (int rc = k2workblock()) return rc;

    InitVideo(stpvmd);
    cls();
    getpal(syspal);
    setpal(edpal);
    fontfuncs();

    ercd = chreditor();

    setpal(syspal);
    SDVideo();
    std::free(cdata);
    cdata = nullptr;
    std::free(clipboard);
    clipboard = tempchr = undo = nullptr;
    std::printf("K2 CHR graphic editor finished.\n");
    return ercd;
}
