/*
 * Draws a dialog's number box and runs its edit: dlgeditnum takes the typed text, clamps the
 * number, stores it through the reference and redraws through dlgshownum.
 */
#include "dialogs/dlgfield.h"

#include <cstdio>
#include <cstdlib>

#include "display/video.h"
#include "display/vidgui.h"
#include "editor/fields.h"

void dlgshownum(int tx, int ty, const dlgfield& f, int value) {
    char t[16];
    std::snprintf(t, sizeof t, "%d", value);
    guidrawbc(tx + f.x1, ty + f.y1, tx + f.x2, ty + f.y2, t);
}

void dlgeditnum(int tx, int ty, const dlgfield& f, int& value) {
    char t[kNumFieldBuf];
    ncfieldedit(tx + f.x1, ty + f.y1, tx + f.x2, ty + f.y2, t, f.len, value);
    // Text without digits counts as 0 before the clamp.
    int v = std::atoi(t);
    value = v < f.lo ? f.lo : v > f.hi ? f.hi : v;
    dlgshownum(tx, ty, f, value);
    vesabuffer();
}
