// A number shown in a pressed box, edited with a number field and clamped.
#pragma once

struct dlgfield {
    int x1, y1, x2, y2;  // box, relative to the dialog's origin
    int len;             // characters that can be typed
    int lo, hi;          // range after editing
};

void dlgshownum(int tx, int ty, const dlgfield& f, int value);
// Edits the value in place: typed text, decimal conversion, clamp, redraw.
void dlgeditnum(int tx, int ty, const dlgfield& f, int& value);
