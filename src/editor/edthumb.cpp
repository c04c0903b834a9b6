// Dragging the scroll thumbs.
#include "chr/chr.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "editor/edclick.h"
#include "editor/edview.h"
#include "pc/pc.h"

namespace {

// One axis of a drag. The thumb runs from pos to pos + len inside the
// track; grab is where the pointer holds it.
struct drag {
    // All are screen pixels along the axis; lowest and highest bound pos, the thumb's start, not
    // its end.
    int len, lowest, highest, grab, pos;
};

// Keeps the thumb inside its track; the pointer keeps its hold.
void follow(drag& d, int m) {
    d.pos = m - d.grab;
    if (d.pos < d.lowest) {
        // Taking a new hold at the stop lets the thumb follow as soon as the pointer turns back:
        // with lowest 11 and grab 5, m = 12 gives pos 11 and grab 1, so m = 14 then gives pos 13.
        d.pos = d.lowest;
        d.grab = m - d.lowest;
    }
    if (d.pos > d.highest) {
        d.pos = d.highest;
        d.grab = m - d.highest;
    }
}

// The offset a thumb at pos stands for.
int offsetfor(const drag& d, int first, int size, int track, int maxoff) {
    int off = track > 0 ? (d.pos - first) * size / track : 0;
    // The division rounds down, so the end stop is set to maxoff outright: size 64, track 200 and
    // 20 columns in view give 137 * 64 / 200 = 43 there, one short of 44.
    if (d.pos == d.highest || off > maxoff) off = maxoff;
    // maxoff is negative when the frame is smaller than the view.
    if (off < 0) off = 0;
    return off;
}

}  // namespace

void edhthumb(int, int x, int) {
    const int w = int(sw), h = int(sh);
    const int cell = 1 << zoom;
    guidrawbc(scrbx1, h - 11, scrbx2, h - 1, "");
    const int vis = (ecxmax - ecleft) / cell;
    const int track = w - ecleft - 31;
    drag d;
    // The thumb is to the track as the visible columns are to the frame's width; a width of 0
    // skips the division.
    d.len = cwidth > 0 ? vis * track / cwidth : 0;
    scrxmax = cwidth - vis;
    d.lowest = ecleft + 9;
    d.highest = w - (d.len + 23);
    d.grab = x - scrbx1;
    d.pos = ecleft + 9 + (cwidth > 0 ? scroffx * track / cwidth : 0);
    vesabuffer();
    while (mousek != 0) {
        msepoll();
        if (mousex == mox) {
            pc::idle_until(pc::kNoDeadline);  // only input moves the thumb
            continue;
        }
        hline(ecleft + 9, h - 11, w - 23, gcols[gcol::SHAD]);
        hline(ecleft + 9, h - 1, w - 23, gcols[gcol::LIGH]);
        box(ecleft + 9, h - 10, w - 23, h - 2, gcols[gcol::DISB]);
        follow(d, mousex);
        guidrawbc(d.pos, h - 11, d.pos + d.len, h - 1, "");
        vesabuffer();
    }
    guidrawb(d.pos, h - 11, d.pos + d.len, h - 1, "");
    // The view scrolls only now, after the release; during the drag just the track and thumb are
    // redrawn.
    scroffx = offsetfor(d, ecleft + 9, cwidth, track, scrxmax);
    drawed();
    vesabuffer();
}

void edvthumb(int, int, int y) {
    const int w = int(sw), h = int(sh);
    const int cell = 1 << zoom;
    guidrawbc(w - 11, scrby1, w - 1, scrby2, "");
    const int vis = ecymax / cell;
    const int track = h - 33;
    drag d;
    d.len = cheight > 0 ? vis * track / cheight : 0;
    scrymax = cheight - vis;
    d.lowest = 11;
    // At this stop the thumb's end, pos + len, lies on row h - 23, the last row of the track.
    d.highest = h - (d.len + 23);
    d.grab = y - scrby1;
    d.pos = 11 + (cheight > 0 ? scroffy * track / cheight : 0);
    vesabuffer();
    while (mousek != 0) {
        msepoll();
        if (mousey == moy) {
            pc::idle_until(pc::kNoDeadline);
            continue;
        }
        vline(w - 11, 11, h - 23, gcols[gcol::SHAD]);
        vline(w - 1, 11, h - 23, gcols[gcol::LIGH]);
        box(w - 10, 11, w - 2, h - 23, gcols[gcol::DISB]);
        follow(d, mousey);
        guidrawbc(w - 11, d.pos, w - 1, d.pos + d.len, "");
        vesabuffer();
    }
    guidrawb(w - 11, d.pos, w - 1, d.pos + d.len, "");
    scroffy = offsetfor(d, 11, cheight, track, scrymax);
    drawed();
    vesabuffer();
}
