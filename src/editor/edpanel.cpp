// The button panel's table and its drawing.
#include "editor/edpanel.h"

#include <cstdio>
#include <cstring>

#include "chr/chr.h"
#include "display/vidgui.h"
#include "editor/editor.h"
#include "editor/edview.h"

namespace {

enum style {
    raised,
    sunken,   // display only: takes no clicks
    clipuse,  // raised while the clipboard holds something, else disabled
};

char counter[32];

// Draw mode shows its tool: Draw, or a shape of SHAPES.
const char* const toolnames[toolcount] = {"Draw", "Line", "Rect", "Box", "Oval"};

const char* modelabel() { return drawmode != 0 ? "Fill" : toolnames[drawtool % toolcount]; }
// As much of the file name as fits inside its sunken box: whole glyphs (5
// pixels wide, one every 6) from the text's column x1 + 3 up to x2 - 1;
// with NOTICES, "Saved" or the name and a '*'.
char shownname[32];

size_t nameglyphs() {
    const panelrect& b = panelbox(pbname);
    int n = (b.x2 - 1 - (b.x1 + 3) - 4) / 6 + 1;
    if (n < 0) n = 0;
    if (n > int(sizeof shownname) - 1) n = int(sizeof shownname) - 1;
    return size_t(n);
}

const char* namelabel() {
    ednamelabel(shownname, sizeof shownname, nameglyphs());
    return shownname;
}

const char* counterlabel() {
    std::snprintf(counter, sizeof counter, "%d/%d", edframe, cframes);
    return counter;
}

struct buttonrow {
    panelrect box;
    panelrect hit;           // inside the box; empty where no click counts
    const char* text;        // fixed label, or null for
    const char* (*label)();  // one made when it is needed
    style st;
};

constexpr panelrect none = {0, 0, -1, -1};

// In the order of panelbutton. The hit areas lie one pixel inside the
// boxes, but for the top of "Load".
const buttonrow panel[] = {
    {{1, 1, 40, 11}, {2, 2, 39, 10}, "Close", nullptr, raised},
    {{42, 1, 82, 11}, {43, 2, 81, 10}, "About", nullptr, raised},
    {{1, 13, 40, 23}, {2, 14, 39, 22}, "New", nullptr, raised},
    {{42, 13, 82, 23}, {43, 14, 81, 22}, nullptr, modelabel, raised},
    {{1, 25, 28, 35}, {2, 27, 27, 34}, "Load", nullptr, raised},
    {{55, 25, 82, 35}, {56, 26, 81, 34}, "Save", nullptr, raised},
    {{30, 25, 53, 35}, {31, 26, 52, 34}, "QSv", nullptr, raised},
    {{1, 37, 82, 47}, none, nullptr, namelabel, sunken},
    {{1, 49, 41, 59}, {2, 50, 40, 58}, "Stats", nullptr, raised},
    {{43, 49, 82, 59}, {44, 50, 81, 58}, "Undo", nullptr, raised},
    {{1, 62, 41, 72}, {2, 63, 40, 71}, "Frame", nullptr, raised},
    {{43, 62, 82, 72}, {44, 63, 81, 71}, "Shape", nullptr, raised},
    {{1, 74, 41, 84}, {2, 75, 40, 83}, "Paste", nullptr, clipuse},
    {{43, 74, 82, 84}, {44, 75, 81, 83}, "Mask", nullptr, clipuse},
    {{1, 87, 82, 97}, {2, 88, 81, 96}, nullptr, counterlabel, raised},
    {{1, 99, 10, 109}, {2, 100, 9, 108}, "<", nullptr, raised},
    {{73, 99, 82, 109}, {74, 100, 81, 108}, ">", nullptr, raised},
    {{12, 99, 71, 109}, {13, 100, 70, 108}, "Scripts", nullptr, raised},
    {{1, 111, 82, 120}, none, "", nullptr, sunken},  // the position read-out
};
static_assert(sizeof panel / sizeof panel[0] == pbcount, "one row for each button");

bool inside(const panelrect& r, int x, int y) { return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2; }

}  // namespace

const panelrect& panelbox(panelbutton b) { return panel[b].box; }

const char* panellabel(panelbutton b) { return panel[b].text ? panel[b].text : panel[b].label(); }

bool panelnamestale() {
    char now[sizeof shownname];
    ednamelabel(now, sizeof now, nameglyphs());
    return std::strcmp(now, shownname) != 0;
}

bool onpanel(int x, int y) { return 2 <= x && x <= 81 && 2 <= y && y <= 110; }

panelbutton panelhit(int x, int y) {
    for (int i = 0; i < pbcount; ++i) {
        const buttonrow& r = panel[i];
        if (!inside(r.hit, x, y)) continue;
        if (r.st == clipuse && clipstats == 0) continue;
        return panelbutton(i);
    }
    return pbcount;
}

void drawpanel() {
    for (int i = 0; i < pbcount; ++i) {
        const buttonrow& r = panel[i];
        const panelrect& b = r.box;
        const char* label = panellabel(panelbutton(i));
        if (r.st == sunken)
            guidrawbc(b.x1, b.y1, b.x2, b.y2, label);
        else if (r.st == clipuse && clipstats == 0)
            guidrawbd(b.x1, b.y1, b.x2, b.y2, label);
        else
            guidrawb(b.x1, b.y1, b.x2, b.y2, label);
    }
}

void panelraised(panelbutton b, const char* text) {
    const panelrect& r = panel[b].box;
    guidrawb(r.x1, r.y1, r.x2, r.y2, text ? text : panellabel(b));
}

void panelsunken(panelbutton b, const char* text) {
    const panelrect& r = panel[b].box;
    guidrawbc(r.x1, r.y1, r.x2, r.y2, text ? text : panellabel(b));
}
