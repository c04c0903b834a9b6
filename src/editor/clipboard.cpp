#include <cstdio>
#include <cstring>
#include <utility>

#include "chr/chr.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"
#include "editor/clip.h"
#include "editor/edpanel.h"
#include "editor/edview.h"
#include "editor/edclick.h"
#include "editor/edhistory.h"

namespace {

uint8_t* frame() { return cdata + size_t(edframe) * size_t(cfrmsize); }

bool inview() { return onview(mousex, mousey); }
int pixelx() { return viewpx(mousex); }
int pixely() { return viewpy(mousey); }

// The zoom box or a scroll thumb under the pointer, inside a clipboard
// mode: its command, and true; false anywhere else.
bool viewcontrol() {
    if (onzoombox(mousex, mousey))
        zoompress(mousek);
    else if (onhthumb(mousex, mousey))
        edhthumb(mousek, mousex, mousey);
    else if (onvthumb(mousex, mousey))
        edvthumb(mousek, mousex, mousey);
    else
        return false;
    return true;
}

// ---- copy a frame -------------------------------------------------------

void copyframe() {
    std::memcpy(clipboard, frame(), size_t(cfrmsize));
    clipstats = 1;
}

// ---- copy a rectangle ---------------------------------------------------

struct corners {
    int csx, x1, y1, x2, y2;
};

void cornerbox(int y1, int y2, const char* text) { guidrawbc(3, y1, 80, y2, text); }

// The picking's screen: the editor dimmed, the view not, the corners.
void pickscreen(const corners& c) {
    guisysgrey();
    drawed();
    guidrawb(1, 1, 82, 34, "Pick Corners");
    char t[24] = "";
    if (c.csx == 1) std::snprintf(t, sizeof t, "%d,%d", c.x1, c.y1);
    cornerbox(10, 20, t);
    cornerbox(22, 32, "");
    vesabuffer();
}

void pickredraw(const corners& c) {
    eddrwscr();
    pickscreen(c);
}

void pickmove() {
    drawreadout(mousex, mousey);
    vesabuffer();
}

void pickwait() {
    ptrwait(pickmove);
    while (kbhit()) getch();  // keys cannot cancel the picking
}

void pickcorner(corners& c) {
    char t[24];
    std::snprintf(t, sizeof t, "%d,%d", pixelx(), pixely());
    if (c.csx == 2) {
        c.x1 = pixelx();
        c.y1 = pixely();
        c.csx = 1;
        cornerbox(10, 20, t);
    } else {
        c.x2 = pixelx();
        c.y2 = pixely();
        c.csx = 0;
        cornerbox(22, 32, t);
    }
    vesabuffer();
    cehold();
}

// The two corners, ordered. With cancel, Esc or a click away from the view
// and its controls gives up (false, the click used up) and other keys pick
// nothing; without, keys are passed over and one over the view picks too.
bool pickrect(bool cancel, corners& c) {
    c = {2, 0, 0, 0, 0};
    pickscreen(c);
    while (c.csx != 0) {
        if (cancel) {
            ptrwait(pickmove);
            bool esc = false;
            while (kbhit())
                if (waitkey() == 27) esc = true;
            if (esc) return false;
            if (mousek == 0) continue;
        } else {
            pickwait();
        }
        if (inview())
            pickcorner(c);
        else if (viewcontrol())
            pickredraw(c);
        else if (cancel) {
            cehold();
            return false;
        }
    }
    if (c.x1 > c.x2) std::swap(c.x1, c.x2);
    if (c.y1 > c.y2) std::swap(c.y1, c.y2);
    return true;
}

void copyrect() {
    corners c{};
    pickrect(false, c);
    clipstats = 2;
    clipwidth = c.x2 - c.x1 + 1;
    clipheight = c.y2 - c.y1 + 1;
    const uint8_t* f = frame();
    for (int y = c.y1; y <= c.y2; ++y)
        std::memcpy(clipboard + size_t(y - c.y1) * size_t(clipwidth), f + size_t(y) * size_t(cwidth) + size_t(c.x1),
                    size_t(clipwidth));
    eddrwscr();
}

// ---- paste --------------------------------------------------------------

void pasteframe(int mask) {
    std::memcpy(undo, frame(), size_t(cfrmsize));
    uint8_t* f = frame();
    for (int i = 0; i < cfrmsize; ++i)
        if (mask < 0 || clipboard[i] != uint8_t(mask)) f[i] = clipboard[i];
}

// The rectangle with its top-left corner on the pixel under the pointer,
// cut off at the frame's right and bottom edges.
void previewrect(int mask) {
    int x = pixelx(), y = pixely();
    uint8_t* f = frame();
    for (int j = 0; j < clipheight && y + j < cheight; ++j)
        for (int i = 0; i < clipwidth && x + i < cwidth; ++i) {
            uint8_t c = clipboard[j * clipwidth + i];
            if (mask < 0 || c != uint8_t(mask)) f[(y + j) * cwidth + x + i] = c;
        }
}

void restoreframe() { std::memcpy(frame(), undo, size_t(cfrmsize)); }

void pasteredraw() {
    eddrwscr();
    guisysgrey();
    drawed();
    vesabuffer();
}

int pastemask;  // the transparent colour of the paste under way; -1 for none

// The preview at the pixel under the pointer, and the read-out, when the
// pointer is in the view; then the view and a flush.
void pasteshow() {
    if (inview()) {
        readouttext(mousex, mousey);
        previewrect(pastemask);
    }
    drawed();
    vesabuffer();
}

void pastemove() {
    readoutclear();
    restoreframe();
    pasteshow();
}

enum class pasteend { done, away };

// The interactive rectangle paste. "away" when a click away from the view,
// the zoom box and the thumbs ended it.
pasteend pasterect(int mask) {
    vesabuffer();
    guisysgrey();
    drawed();
    std::memcpy(undo, frame(), size_t(cfrmsize));
    pastemask = mask;
    for (;;) {
        restoreframe();
        ptrwait(pastemove, nullptr, pasteshow);
        bool cancel = false;  // Esc; other keys, extended ones too, are passed over
        while (kbhit())
            if (waitkey() == 27) cancel = true;
        if (cancel) {
            restoreframe();
            eddrwscr();
            return pasteend::done;
        }
        if (inview()) return pasteend::done;
        if (!viewcontrol()) {
            eddrwscr();
            return pasteend::away;
        }
        pasteredraw();
    }
}

void finishpaste() {
    eddrwscr();
    cehold();
}

}  // namespace

void clipframekey() {
    copyframe();
    panelraised(pbpaste);
    panelraised(pbmask);
    vesabuffer();
}

void clipframebutton() {
    copyframe();
    vesabuffer();
    cehold();
    panelraised(pbframe);
    panelraised(pbpaste);
    panelraised(pbmask);
    vesabuffer();
}

bool clippickrect(int& x1, int& y1, int& x2, int& y2) {
    corners c{};
    if (!pickrect(true, c)) return false;
    x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    return true;
}

void clipshapekey() { copyrect(); }
void clipshapebutton() { copyrect(); }

void clippastekey(int mask) {
    if (clipstats == 0) return;
    if (clipstats == 1) {
        pasteframe(mask);
        histpixels();
        drawed();
        vesabuffer();
        return;
    }
    pasterect(mask);
    histpixels();
    finishpaste();
}

void clippastebutton(int mask) {
    if (clipstats == 0) return;
    bool masked = mask >= 0;
    std::memcpy(undo, frame(), size_t(cfrmsize));
    if (clipstats == 1) {
        pasteframe(mask);
        histpixels();
        vesabuffer();
        cehold();
        drawed();
        if (masked)
            panelraised(pbmask);
        else
            panelraised(pbpaste);
        vesabuffer();
        return;
    }
    cehold();
    pasteend end = pasterect(mask);
    histpixels();  // a cancelled paste changed nothing and leaves no entry
    if (end == pasteend::done) finishpaste();
}
