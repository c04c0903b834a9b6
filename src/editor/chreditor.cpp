// The editor loop: waits for a key or a button while it keeps the pointer,
// the read-out, the preview, the screen saver and the backup going.
#include <algorithm>

#include "app/clock/ctimer.h"
#include "editor/edbackup.h"
#include "chr/chr.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidmouse.h"
#include "editor/editor.h"
#include "editor/edview.h"

// The clock at the last user activity.
static int screensavertimer = 0;
int backuptime = 0;

namespace {

constexpr int kSaverDelay = 6000;    // 60 s
constexpr int kBackupDelay = 18000;  // 180 s

// One turn of the idle wait. anictime is the clock at the last count-down
// of a preview wait.
void idleturn(int& anictime) {
    msepoll();
    if (mousex != mox || mousey != moy) {
        msebolt(mox, moy);
        drawreadout(mousex, mousey);
        vesabuffer();
        mseblit(mousex, mousey);
        screensavertimer = ctimer();
    }
    if (ctimer() - screensavertimer > kSaverDelay) {
        msebolt(mousex, mousey);
        k2cescreensaver();
        mseblit(mousex, mousey);
        screensavertimer = ctimer();
    }
    if (anion != 0 && !anicountdown(anictime)) anistep();
    if (backupon == 1 && ctimer() - backuptime > kBackupDelay) edbackup();
    ednotice(true);
    // The first moment anything is due by time alone: the preview's next
    // step, the screen saver, the backup, the end of a notice.
    if (anion != 0 && anitime == 0) return;
    int next = screensavertimer + kSaverDelay + 1;
    if (backupon == 1) next = std::min(next, backuptime + kBackupDelay + 1);
    if (anion != 0) next = std::min(next, anictime + anitime);
    next = std::min(next, ednoticedue());
    ctimerhint(next);
}

}  // namespace

char chreditor() {
    mousek = 0;
    if (!mseinit()) {
        edfatal("Sorry, the mouse could not be found.\n", 1);
    }
    viewreset();
    initctimer();
    previewreset();
    int anictime = ctimer();
    backuptime = anictime;
    screensavertimer = anictime;
    eddrwscr();

    int quitout = 0;
    while (quitout == 0) {
        msepoll();
        mox = mousex;
        moy = mousey;
        mseblit(mousex, mousey);
        screensavertimer = ctimer();
        while (!kbhit() && mousek == 0) idleturn(anictime);
        msebolt(mousex, mousey);
        if (kbhit() && edkey(getch())) quitout = 1;
        // A click after a confirmed quit is not carried out.
        if (quitout == 0 && mousek != 0 && handleclick(mousek, mousex, mousey)) quitout = 1;
        if (quitout == 0) ednotice(false);
    }
    return 0;
}
