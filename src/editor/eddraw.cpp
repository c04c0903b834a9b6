// The whole editor screen, the preview and the position read-out. The
// buttons, the zoomed view and the palette have files of their own.
#include <cstdio>

#include "chr/chr.h"
#include "display/font.h"
#include "display/vidgui.h"
#include "display/video.h"
#include "editor/edpanel.h"
#include "editor/edview.h"

using namespace gcol;

void eddrwscr()
{
    cls();
    box(0, 0, 83, 122, gcols[FACE]);
    vline(84, 0, 122, gcols[SHAD]);
    hline(0, 122, 84, gcols[SHAD]);
    plot(84, 122, gcols[FEAS]);
    drawpal();
    drawpanel();
    if (edmode == 0) {
        guidrawb(86, 0, cwidth + 87, cheight, "");
        drawani();
    }
    drawed();
    vesabuffer();
}

void drawani()
{
    if (anion != 0 && anifrm >= 0 && anifrm < cframes && cdata) {
        const uint8_t* f = cdata + size_t(anifrm) * size_t(cfrmsize);
        for (int j = 0; j < cheight; ++j)
            for (int i = 0; i < cwidth; ++i)
                plot(87 + i, j, f[j * cwidth + i]);
    } else {
        box(87, 0, cwidth + 86, cheight - 1, gcols[DISB]);
    }
    vesabuffer();
}

void drawreadout(int mx, int my)
{
    guidrawbc(1, 111, 82, 120, "");
    if (mx < ecleft || mx >= ecxmax || my < 0 || my >= ecymax)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", ((mx - ecleft) >> zoom) + scroffx,
                  (my >> zoom) + scroffy);
    blitfont(3, 113, text, gcols[TEXT]);
}
