// The whole editor screen: the button panel, the preview and the position
// read-out. The zoomed view and the palette have files of their own.
#include <cstdio>

#include "chr/chr.h"
#include "display/font.h"
#include "display/vidgui.h"
#include "display/video.h"
#include "editor/edview.h"

namespace {

enum { TEXT = 0, FACE = 3, DISB = 4, SHAD = 5, FEAS = 8 };

enum Style { RAISED, SUNKEN, DIMMED_WHEN_EMPTY };

char counter[32];  // "edframe/cframes", made before the panel is drawn
char shownname[16];  // as much of cfront as fits the name box

const char* modelabel() { return drawmode ? "Fill" : "Draw"; }
const char* namelabel() { return shownname; }
const char* counterlabel() { return counter; }

struct Button {
    int x1, y1, x2, y2;
    const char* text;           // fixed label, or null for
    const char* (*label)();     // a label made at drawing time
    Style style;
};

// The panel in drawing order.
const Button panel[] = {
    {1, 1, 40, 11, "Close", nullptr, RAISED},
    {42, 1, 82, 11, "About", nullptr, RAISED},
    {1, 13, 40, 23, "New", nullptr, RAISED},
    {42, 13, 82, 23, nullptr, modelabel, RAISED},
    {1, 25, 28, 35, "Load", nullptr, RAISED},
    {55, 25, 82, 35, "Save", nullptr, RAISED},
    {30, 25, 53, 35, "QSv", nullptr, RAISED},
    {1, 37, 82, 47, nullptr, namelabel, SUNKEN},
    {1, 49, 41, 59, "Stats", nullptr, RAISED},
    {43, 49, 82, 59, "Undo", nullptr, RAISED},
    {1, 62, 41, 72, "Frame", nullptr, RAISED},
    {43, 62, 82, 72, "Shape", nullptr, RAISED},
    {1, 74, 41, 84, "Paste", nullptr, DIMMED_WHEN_EMPTY},
    {43, 74, 82, 84, "Mask", nullptr, DIMMED_WHEN_EMPTY},
    {1, 87, 82, 97, nullptr, counterlabel, RAISED},
    {1, 99, 10, 109, "<", nullptr, RAISED},
    {73, 99, 82, 109, ">", nullptr, RAISED},
    {12, 99, 71, 109, "Scripts", nullptr, RAISED},
    {1, 111, 82, 120, "", nullptr, SUNKEN},  // position read-out
};

// The whole glyphs (5 pixels wide, one every 6) that fit inside the
// sunken name box (1,37)-(82,47), whose text starts at column 4.
constexpr int kNameChars = (81 - 4 - 4) / 6 + 1;
static_assert(kNameChars < int(sizeof shownname));

void drawpanel()
{
    std::snprintf(counter, sizeof counter, "%d/%d", edframe, cframes);
    std::snprintf(shownname, size_t(kNameChars) + 1, "%s", cfront ? cfront : "");
    for (const Button& b : panel) {
        const char* label = b.text ? b.text : b.label();
        if (b.style == SUNKEN)
            guidrawbc(b.x1, b.y1, b.x2, b.y2, label);
        else if (b.style == DIMMED_WHEN_EMPTY && clipstats == 0)
            guidrawbd(b.x1, b.y1, b.x2, b.y2, label);
        else
            guidrawb(b.x1, b.y1, b.x2, b.y2, label);
    }
}

}  // namespace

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
