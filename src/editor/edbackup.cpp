// The timed backup copy of the character.
#include "app/clock/ctimer.h"
#include "editor/edbackup.h"
#include "chr/chr.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/editor.h"
#include "editor/edview.h"

void edbackup() {
    if (savechr(backupfile, 0) != 0) {
        msebolt(mousex, mousey);
        guisysgrey();
        backupon = 0;
        guidrawb(10, 10, int(sw) - 11, 20, "Invalid backup file.");
        guidrawb(10, 22, int(sw) - 11, 32, "Backup option turned off. Press a key...");
        vesabuffer();
        waitkey();
        eddrwscr();
        mseblit(mousex, mousey);
    }
    backuptime = ctimer();
}
