// The whole editor screen, the preview and the position read-out. The
// buttons, the zoomed view and the palette have files of their own.
#include <cstdio>

#include "chr/chr.h"
#include "display/font.h"
#include "display/vidgui.h"
#include "display/video.h"
#include "editor/edclick.h"
#include "editor/edpanel.h"
#include "editor/edview.h"

using namespace gcol;

void eddrwscr() {
    cls();
    box(0, 0, 83, 122, gcols[FACE]);
    vline(84, 0, 122, gcols[SHAD]);
    hline(0, 122, 84, gcols[SHAD]);
    plot(84, 122, gcols[FEAS]);
    drawpal();
    drawpanel();
    if (edmode == 0) {
        // The frame leaves a one-pixel edge left and right of the preview: with cwidth 24 it spans
        // columns 86 to 111 and the pixels fill 87 to 110.
        guidrawb(86, 0, cwidth + 87, cheight, "");
        drawani();
    }
    drawed();
    vesabuffer();
}

void drawani() {
    // An animation that is off or an anifrm outside the character's frames falls through to the
    // plain face, so cdata is not read out of range.
    if (anion != 0 && anifrm >= 0 && anifrm < cframes && cdata) {
        const uint8_t* f = cdata + size_t(anifrm) * size_t(cfrmsize);
        for (int j = 0; j < cheight; ++j)
            for (int i = 0; i < cwidth; ++i) plot(87 + i, j, f[j * cwidth + i]);
    } else {
        box(87, 0, cwidth + 86, cheight - 1, gcols[DISB]);
    }
    vesabuffer();
}

// Redrawing the sunken button with an empty label is what wipes the previous position.
void readoutclear() { panelsunken(pbreadout, ""); }

void readouttext(int mx, int my) {
    const panelrect& b = panelbox(pbreadout);
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", viewpx(mx), viewpy(my));
    blitfont(b.x1 + 2, b.y1 + 2, text, gcols[TEXT]);
}

// Does not flush; callers follow it with vesabuffer so that mode 3 shows the change.
void drawreadout(int mx, int my) {
    readoutclear();
    if (onview(mx, my)) readouttext(mx, my);
}
