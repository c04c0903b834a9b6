#include <cstdio>
#include <cstring>
#include <utility>

#include "chr/chr.h"
#include "dialogs/dlgwait.h"
#include "display/conkey.h"
#include "display/font.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "editor/clip.h"
#include "editor/edview.h"
#include "editor/edclick.h"
#include "editor/edhistory.h"

namespace {

uint8_t* frame() { return cdata + size_t(edframe) * size_t(cfrmsize); }

bool inview() { return onview(mousex, mousey); }
int pixelx() { return ((mousex - ecleft) >> zoom) + scroffx; }
int pixely() { return (mousey >> zoom) + scroffy; }

bool onzoombox() { return ::onzoombox(mousex, mousey); }

void readouttext()
{
    char t[24];
    std::snprintf(t, sizeof t, "%d,%d", pixelx(), pixely());
    blitfont(3, 113, t, gcols[0]);
}

void clearreadout() { guidrawbc(1, 111, 82, 120, ""); }

// The zoom box inside a clipboard mode: left zooms in, right alone out.
void modezoom()
{
    char t[4];
    std::snprintf(t, sizeof t, "%d", zoom);
    guidrawbc(int(sw) - 11, int(sh) - 11, int(sw) - 1, int(sh) - 1, t);
    if (mousek & 1) {
        if (zoom <= 2) ++zoom;
    } else if (mousek & 2) {
        if (zoom > 0) --zoom;
    }
    viewfit();
    vesabuffer();
    cehold();
}

bool onthumb() { return onhthumb(mousex, mousey) || onvthumb(mousex, mousey); }

void thumbdrag()
{
    if (onhthumb(mousex, mousey))
        edhthumb(mousek, mousex, mousey);
    else
        edvthumb(mousek, mousex, mousey);
}

// ---- copy a frame -------------------------------------------------------

void copyframe()
{
    std::memcpy(clipboard, frame(), size_t(cfrmsize));
    clipstats = 1;
}

// ---- copy a rectangle ---------------------------------------------------

struct corners {
    int csx, x1, y1, x2, y2;
};

void cornerbox(int y1, int y2, const char* text) { guidrawbc(3, y1, 80, y2, text); }

void pickredraw(const corners& c)
{
    eddrwscr();
    guisysgrey();
    drawed();
    guidrawb(1, 1, 82, 34, "Pick Corners");
    char t[24] = "";
    if (c.csx == 1) std::snprintf(t, sizeof t, "%d,%d", c.x1, c.y1);
    cornerbox(10, 20, t);
    cornerbox(22, 32, "");
    vesabuffer();
}

void pickmove()
{
    clearreadout();
    if (inview()) readouttext();
    vesabuffer();
}

void pickwait()
{
    ptrwait(pickmove);
    while (kbhit()) getch();  // keys cannot cancel the picking
}

void pickcorner(corners& c)
{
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

void copyrect()
{
    corners c{2, 0, 0, 0, 0};
    guisysgrey();
    drawed();
    guidrawb(1, 1, 82, 34, "Pick Corners");
    cornerbox(10, 20, "");
    cornerbox(22, 32, "");
    vesabuffer();
    while (c.csx != 0) {
        pickwait();
        if (inview()) {
            pickcorner(c);
        } else if (onzoombox()) {
            modezoom();
            pickredraw(c);
        } else if (onthumb()) {
            thumbdrag();
            pickredraw(c);
        }
    }
    if (c.x1 > c.x2) std::swap(c.x1, c.x2);
    if (c.y1 > c.y2) std::swap(c.y1, c.y2);
    clipstats = 2;
    clipwidth = c.x2 - c.x1 + 1;
    clipheight = c.y2 - c.y1 + 1;
    const uint8_t* f = frame();
    for (int y = c.y1; y <= c.y2; ++y)
        std::memcpy(clipboard + (y - c.y1) * clipwidth, f + y * cwidth + c.x1, size_t(clipwidth));
    eddrwscr();
}

// ---- paste --------------------------------------------------------------

void pasteframe(int mask)
{
    std::memcpy(undo, frame(), size_t(cfrmsize));
    uint8_t* f = frame();
    for (int i = 0; i < cfrmsize; ++i)
        if (mask < 0 || clipboard[i] != uint8_t(mask)) f[i] = clipboard[i];
}

// The rectangle with its top-left corner on the pixel under the pointer,
// cut off at the frame's right and bottom edges.
void previewrect(int mask)
{
    int x = pixelx(), y = pixely();
    uint8_t* f = frame();
    for (int j = 0; j < clipheight && y + j < cheight; ++j)
        for (int i = 0; i < clipwidth && x + i < cwidth; ++i) {
            uint8_t c = clipboard[j * clipwidth + i];
            if (mask < 0 || c != uint8_t(mask)) f[(y + j) * cwidth + x + i] = c;
        }
}

void restoreframe() { std::memcpy(frame(), undo, size_t(cfrmsize)); }

void pasteredraw()
{
    eddrwscr();
    guisysgrey();
    drawed();
    vesabuffer();
}

enum class pasteend { done, away };

// The interactive rectangle paste. "away" when a click away from the view,
// the zoom box and the thumbs ended it.
pasteend pasterect(int mask)
{
    vesabuffer();
    guisysgrey();
    drawed();
    std::memcpy(undo, frame(), size_t(cfrmsize));
    for (;;) {
        restoreframe();
        msepoll();
        mox = mousex;
        moy = mousey;
        if (inview()) {
            readouttext();
            previewrect(mask);
        }
        drawed();
        vesabuffer();
        mseblit(mousex, mousey);

        while (!kbhit() && mousek == 0) {
            msepoll();
            if (mousex != mox || mousey != moy) {
                msebolt(mox, moy);
                clearreadout();
                restoreframe();
                if (inview()) {
                    readouttext();
                    previewrect(mask);
                }
                drawed();
                vesabuffer();
                mseblit(mousex, mousey);
            }
        }
        msebolt(mousex, mousey);
        bool cancel = false;
        while (kbhit()) {
            int k = getch();
            if (k == 0)
                getch();
            else if (k == 27)
                cancel = true;
        }
        if (cancel) {
            restoreframe();
            eddrwscr();
            return pasteend::done;
        }
        if (inview()) return pasteend::done;
        if (onzoombox()) {
            modezoom();
            pasteredraw();
        } else if (onthumb()) {
            thumbdrag();
            pasteredraw();
        } else {
            eddrwscr();
            return pasteend::away;
        }
    }
}

void finishpaste()
{
    eddrwscr();
    cehold();
}

}  // namespace

void clipframekey()
{
    copyframe();
    guidrawb(1, 74, 41, 84, "Paste");
    guidrawb(43, 74, 82, 84, "Mask");
    vesabuffer();
}

void clipframebutton()
{
    copyframe();
    vesabuffer();
    cehold();
    guidrawb(1, 62, 41, 72, "Frame");
    guidrawb(1, 74, 41, 84, "Paste");
    guidrawb(43, 74, 82, 84, "Mask");
    vesabuffer();
}

void clipshapekey() { copyrect(); }
void clipshapebutton() { copyrect(); }

void clippastekey(int mask)
{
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

void clippastebutton(int mask)
{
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
            guidrawb(43, 74, 82, 84, "Mask");
        else
            guidrawb(1, 74, 41, 84, "Paste");
        vesabuffer();
        return;
    }
    cehold();
    pasteend end = pasterect(mask);
    histpixels();  // a cancelled paste changed nothing and leaves no entry
    if (end == pasteend::done) finishpaste();
}
