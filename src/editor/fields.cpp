/*
 * Edits one line of text in a box, key by key, for numbers and for file names. Both editors work
 * on a local copy with a '_' as cursor at pos, the end of the text, and redraw the box as keys
 * come in. The caller's buffer is written only when the loop has ended.
 */
#include "editor/fields.h"

#include <cstdio>
#include <cstring>

#include "display/conkey.h"
#include "display/font.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"

namespace {

// Room for the longest text either field shows, its cursor and the NUL.
constexpr int kEditBuf = 80;

void drawfield(int x1, int y1, int x2, int y2, const char* text) {
    guidrawbc(x1, y1, x2, y2, "");
    blitfont(x1 + 2, y1 + 2, text, gcols[gcol::TEXT]);
    vesabuffer();
}

void setnumber(char* b, int n, int& pos) {
    std::memset(b, 0, kEditBuf);
    std::snprintf(b, kEditBuf, "%d", n);
    pos = int(std::strlen(b));
}

bool isnamechar(int k) {
    return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || (k >= '0' && k <= '9') || k == '-' || k == '~' ||
           k == '.' || k == '_';
}

}  // namespace

void ncfieldedit(int x1, int y1, int x2, int y2, char* tex, int len, int n) {
    char b[kEditBuf];
    int pos;
    if (len > kNumFieldBuf - 3) len = kNumFieldBuf - 3;
    setnumber(b, n, pos);
    b[pos] = '_';
    drawfield(x1, y1, x2, y2, b);
    cehold();

    for (;;) {
        int k = getch();
        if (k == 13) break;
        if (k == 0) {
            getch();
        } else if (k == 8) {
            if (pos > 0) {
                // Clears the old cursor before the new one takes the last character's place: "12_"
                // becomes "1_".
                b[pos] = 0;
                --pos;
                b[pos] = '_';
                drawfield(x1, y1, x2, y2, b);
            }
        } else if ((k >= '0' && k <= '9') || k == '-') {
            if (pos < len) {
                b[pos++] = char(k);
                b[pos] = '_';
                b[pos + 1] = 0;
                drawfield(x1, y1, x2, y2, b);
            }
        } else if (k == 27) {
            // Esc brings back n, unlike in txfieldedit, where it keeps the typed text.
            setnumber(b, n, pos);
            break;
        }
    }
    b[pos] = 0;
    std::snprintf(tex, kNumFieldBuf, "%s", b);
}

void txfieldedit(int x1, int y1, int x2, int y2, char* tex, int len) {
    // The caller's buffer holds its text and at least len + 2 bytes; the
    // text written back is never longer than either.
    char b[kEditBuf] = {};
    if (len > kEditBuf - 2) len = kEditBuf - 2;
    int orig = int(strnlen(tex, kEditBuf - 2));
    std::memcpy(b, tex, size_t(orig));
    // A text already longer than len is kept whole, but takes no new character until it is shorter
    // than len: 15 characters with len 12 must go down to 11 first.
    int room = orig > len ? orig : len;
    int pos = orig;
    b[pos] = '_';
    b[pos + 1] = 0;
    drawfield(x1, y1, x2, y2, b);
    cehold();

    for (;;) {
        int k = getch();
        if (k == 13 || k == 27) break;
        if (k == 0) {
            // An extended key comes as 0 and then its scan code. Without this read the 72 of the
            // up arrow would be typed as 'H'.
            getch();
        } else if (k == 8) {
            if (pos > 0) {
                b[pos] = 0;
                b[--pos] = '_';
            }
        } else if (isnamechar(k) && pos < len) {
            b[pos++] = char(k);
            b[pos] = '_';
            b[pos + 1] = 0;
        }
        drawfield(x1, y1, x2, y2, b);
    }
    b[pos] = 0;
    std::memcpy(tex, b, size_t(pos < room ? pos : room));
    tex[pos < room ? pos : room] = 0;
}
