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

// Saves the character to the backup file; a nonzero result from savechr turns the timed backup off
// with a message, and in both cases backuptime is set afresh.
void edbackup() {
    if (savechr(backupfile, 0) != 0) {
        msebolt(mousex, mousey);
        guisysgrey();
        backupon = 0;
        guimessage("Invalid backup file.", "Backup option turned off. Press a key...");
        eddrwscr();
        mseblit(mousex, mousey);
    }
    backuptime = ctimer();
}
