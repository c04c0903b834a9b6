/*
 * Waits by polling the mouse and the key queue, lifting the pointer before onmove draws; ptrwait
 * leaves a waiting key for its caller to read.
 */
#include "display/waits.h"

#include "display/conkey.h"
#include "display/video.h"
#include "display/vidmouse.h"
#include "pc/pc.h"

void ptrwait(void (*onmove)(), void (*idle)(), void (*onshow)()) {
    msepoll();
    mox = mousex;
    moy = mousey;
    if (onshow) onshow();
    mseblit(mousex, mousey);
    while (!kbhit() && mousek == 0) {
        msepoll();
        if (mousex != mox || mousey != moy) {
            msebolt(mox, moy);
            if (onmove) onmove();
            mseblit(mousex, mousey);
        }
        if (idle)
            idle();
        else
            pc::idle_until(pc::kNoDeadline);  // only input ends this wait
    }
    msebolt(mousex, mousey);
}

void dlgwait() {
    // Mode 3 draws the pointer on the visible screen only, so presenting later would wipe it.
    vesabuffer();
    ptrwait();
}

int waitkey(int* scan) {
    int k = getch();
    int s = 0;
    if (k == 0) s = getch();
    if (scan) *scan = s;
    return k;
}
