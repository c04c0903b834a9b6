// The script editor: the movement scripts as a list, with a live preview.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/clock/ctimer.h"
#include "chr/chr.h"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/font.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/edview.h"
#include "editor/fields.h"

namespace {

// Edits the movement scripts in place: each is a list of ops with a parallel list of quantities,
// ended by 255. anistr picks the script that ops and quans reach, scoff is the first op shown, and
// scrlen must be found again by computelen when the script changes. scripted sets this state up,
// draws the screen and loops over input; during the wait idlepreview carries out ops and scrdani
// draws the frame beside the panel. Edits go straight to scrops and squant, so leaving by any
// route keeps them.
void scrdani();

constexpr uint8_t kEnd = 255;
constexpr int kOps = 200;

int scoff;     // op shown in the first row
int scrlen;    // ops including the end mark, 0 without one
int scodisp;   // rows in the list
int screm;     // preview runs
int anictime;  // clock at the last count-down

uint8_t* ops() { return scrops[anistr & 7].list; }
uint16_t* quans() { return squant[anistr & 7].quan; }

void computelen() {
    // Stays 0 when none of the 200 slots holds the end mark. Every row then counts as past the end
    // and clicks on the list change nothing.
    scrlen = 0;
    for (int i = 0; i < kOps; ++i)
        if (ops()[i] == kEnd) {
            scrlen = i + 1;
            return;
        }
}

const char* opname(int k) {
    // Slots past the end mark may hold old ops, so they are never looked up.
    if (k >= scrlen) return scrtyp[0];
    switch (ops()[k]) {
    case 'F': return scrtyp[2];
    case 'W': return scrtyp[3];
    case kEnd: return scrtyp[1];
    default: return scrtyp[0];
    }
}

bool isop(int k) { return k < scrlen && (ops()[k] == 'F' || ops()[k] == 'W'); }

int rowtop(int r) { return (r + 3) * 10; }
int downtop() { return (scodisp + 2) * 10; }

void drawquantity(int r) {
    int k = scoff + r;
    guidrawbc(38, rowtop(r), 86, rowtop(r + 1) - 1, "");
    // The end mark and the rows behind it have no quantity, so their box stays empty.
    if (isop(k)) {
        char t[8];
        std::snprintf(t, sizeof t, "%u", unsigned(quans()[k]));
        blitfont(40, rowtop(r) + 2, t, gcols[gcol::TEXT]);
    }
}

void drawdown() {
    guidrawbd(88, downtop(), 98, downtop() + 9, "\xDF");
    // The plain arrow replaces the other only while ops remain below the last row: with 16 rows
    // and 20 ops, scoff 3 still shows it and scoff 4 does not.
    if (scrlen > scoff + scodisp) guidrawb(88, downtop(), 98, downtop() + 9, "\xDF");
}

void drawlist() {
    for (int r = 0; r < scodisp; ++r) {
        guidrawbc(3, rowtop(r), 36, rowtop(r + 1) - 1, "");
        blitfont(5, rowtop(r) + 2, opname(scoff + r), gcols[gcol::TEXT]);
        drawquantity(r);
    }
    drawdown();
}

void drawname() { guidrawb(42, 10, 86, 20, scrnames[anistr & 7]); }

void drawscreen() {
    cls();
    guidrawb(0, 0, 100, int(sh) - 1, "Script Editor");
    guidrawb(2, 10, 28, 20, "Exit");
    guidrawb(30, 10, 40, 20, "<");
    drawname();
    guidrawb(88, 10, 98, 20, ">");
    guidrawb(88, 30, 98, 39, "\xDE");
    drawlist();
    vesabuffer();
}

// Carry out the op at aniprt, as the preview does.
void previewop(bool draw) {
    int p = aniprt;
    // A position outside the list counts as the end mark, so the list is never read out of bounds.
    uint8_t op = p >= 0 && p < kOps ? ops()[p] : kEnd;
    if (op == 'F') {
        anifrm = quans()[p];
        if (draw && scrlen > 1) {
            msebolt(mousex, mousey);
            scrdani();
            mseblit(mousex, mousey);
        }
    } else if (op == 'W') {
        anitime = quans()[p];
    } else if (op == kEnd) {
        // When drawing, the increment below turns -1 into 0, and the script starts over at its
        // first op.
        aniprt = draw ? -1 : 0;
    }
    ++aniprt;
}

// One step of the preview, then when the next is due by time alone: the
// end of its wait (none with an op to carry out at once).
void idlepreview() {
    if (!anicountdown(anictime)) previewop(true);
    if (anitime != 0) ctimerhint(anictime + anitime);
}

// Without a preview only input ends the wait.
void waitinput() {
    vesabuffer();
    ptrwait(nullptr, screm ? idlepreview : nullptr);
}

void press(int x1, int y1, int x2, int y2, const char* label) {
    guidrawbc(x1, y1, x2, y2, label);
    vesabuffer();
    cehold();
}

void switchscript(int step, int x1, const char* label) {
    guidrawbc(x1, 10, x1 + 10, 20, label);
    anistr += step;
    // Steps round the four scripts 0 to 3: back from 0 gives 3, on from 3 gives 0.
    if (anistr < 0) anistr = 3;
    if (anistr > 3) anistr = 0;
    aniprt = 0;
    // cframes is one past the last frame and stands for no frame, so scrdani clears the picture
    // until the new script reaches an F.
    anifrm = cframes;
    anitime = 0;
    scoff = 0;
    computelen();
    if (screm) scrdani();
    vesabuffer();
    cehold();
    drawlist();
    guidrawb(x1, 10, x1 + 10, 20, label);
    drawname();
    vesabuffer();
}

void opclick(int k, int b) {
    if (k >= scrlen) return;
    uint8_t* l = ops();
    uint16_t* q = quans();
    if (l[k] == 'F' && (b & 1)) {
        l[k] = 'W';
    } else if (l[k] == 'W' && (b & 1)) {
        l[k] = 'F';
        // A wait can exceed the highest frame number, so it is cut when it becomes a frame: 20
        // with 8 frames turns into 7.
        if (int(q[k]) >= cframes) q[k] = uint16_t(cframes - 1);
    } else if (l[k] == kEnd) {
        // The end mark moves one slot on, so room must be left: at 198 ops it goes from slot 197
        // to 198, and the next click is refused.
        if (scrlen <= 198) {
            // Even slots start as F and odd ones as W, which keeps frames and waits in turn.
            l[k] = (k % 2 == 0) ? 'F' : 'W';
            q[k] = 0;
            l[k + 1] = kEnd;
            ++scrlen;
            // The first op of an empty script brings a wait of 20 with it, so the result is F 0, W
            // 20, end.
            if (scrlen == 2) {
                l[1] = 'W';
                q[1] = 20;
                l[2] = kEnd;
                scrlen = 3;
            }
        }
    } else if ((l[k] == 'F' || l[k] == 'W') && (b & 2)) {
        // The second button cuts the script here: this op becomes the end and the ones behind it
        // no longer count.
        l[k] = kEnd;
        scrlen = k + 1;
    }
    drawlist();
    vesabuffer();
}

void quantityclick(int row, int k) {
    // The last counted slot is the end mark, which takes no quantity. With scrlen 0 this turns
    // every row away.
    if (k >= scrlen - 1) return;
    char nstr[kNumFieldBuf];
    ncfieldedit(38, rowtop(row), 86, rowtop(row + 1) - 1, nstr, 4, quans()[k]);
    vesabuffer();
    uint16_t v = uint16_t(std::atoi(nstr));
    if (ops()[k] == 'F' && int(v) >= cframes) v = uint16_t(cframes - 1);
    if (ops()[k] == 'W' && v > 9999) v = 9999;
    quans()[k] = v;
    for (int r = 0; r < scodisp; ++r) drawquantity(r);
    vesabuffer();
}

// A click in one of the two list columns.
void listclick(bool opcolumn) {
    // Button and row are read before cehold, while they still describe this click.
    int b = mousek;
    int d = mousey - 31;
    vesabuffer();
    cehold();
    if (d < 0 || d % 10 > 7) return;
    int row = d / 10;
    if (opcolumn)
        opclick(scoff + row, b);
    else
        quantityclick(row, scoff + row);
}

// One click; true when the editor is left.
bool click() {
    int x = mousex, y = mousey;
    int listend = (scodisp + 3) * 10 - 1;
    if (10 < y && y <= 19) {
        if (2 < x && x <= 27) {
            press(2, 10, 28, 20, "Exit");
            return true;
        }
        if (30 < x && x <= 39)
            switchscript(-1, 30, "<");
        else if (88 < x && x <= 97)
            switchscript(+1, 88, ">");
        else {
            cehold();
            vesabuffer();
        }
    } else if (88 < x && x <= 97 && 30 < y && y <= 38) {
        guidrawbc(88, 30, 98, 39, "\xDE");
        if (scoff > 0) --scoff;
        vesabuffer();
        cehold();
        drawlist();
        guidrawb(88, 30, 98, 39, "\xDE");
    } else if (88 < x && x <= 97 && downtop() < y && y < downtop() + 9) {
        guidrawbc(88, downtop(), 98, downtop() + 9, "\xDF");
        // The same test as in drawdown, so the list scrolls only while the plain arrow is shown.
        if (scrlen > scoff + scodisp) ++scoff;
        vesabuffer();
        cehold();
        drawlist();
    } else if (3 < x && x <= 35 && 30 < y && y < listend) {
        listclick(true);
    } else if (38 < x && x <= 85 && 30 < y && y < listend) {
        listclick(false);
    } else {
        cehold();
        vesabuffer();
    }
    return false;
}

void scrdani() {
    // Also guards cdata: a quantity at or past cframes, whether the no-frame value or a number
    // stored in the script, clears the area instead of reading past the pixels.
    if (anifrm < cframes) {
        const uint8_t* f = cdata + size_t(anifrm) * size_t(cfrmsize);
        for (int y = 0; y < cheight; ++y)
            for (int x = 0; x < cwidth; ++x) plot(103 + x, y, f[y * cwidth + x]);
    } else {
        box(103, 0, 102 + cwidth, cheight - 1, gcols[gcol::DISB]);
    }
    vesabuffer();
}

}  // namespace

void scripted() {
    anifrm = cframes;
    aniprt = 0;
    anitime = 0;
    scoff = 0;
    screm = 1;
    computelen();
    // Three rows of 10 go to the title and buttons and one to the down arrow; a height of 200
    // leaves 16 for the list.
    scodisp = int(sh / 10) - 4;
    drawscreen();
    // The picture starts at x 103, so a screen 320 wide takes characters up to 215 wide. Beyond
    // that, or when too tall, the preview stays off.
    if (cwidth > int(sw) - 105 || cheight > int(sh)) screm = 0;
    // Carries out the first op without drawing, as the border below is not there yet; scrdani
    // shows the frame after it.
    if (screm) previewop(false);
    // The border of a character too wide to show is cut at the screen's
    // edge; the message goes on top so that the border never hides it.
    if (int(sh) > cheight)
        guidrawb(102, 0, cwidth + 103, cheight, "");
    else if (int(sh) == cheight)
        guidrawb(102, 0, cwidth + 102, int(sh) - 1, "");
    if (!screm) bfons(105, int(sh / 2) - 3, "CHR is too large to display.");
    if (screm) scrdani();
    // Taken after the drawing, so the time that took does not shorten the first wait.
    anictime = ctimer();

    for (;;) {
        waitinput();
        if (mousek != 0 && click()) return;
        if (kbhit()) {
            int k = waitkey();
            if (k == 27 || k == 13) return;
        }
    }
}
