// Laying out the editor view for the current character, screen and zoom,
// and restarting the preview. Computes only; nothing is drawn here.
#include "chr/chr.h"
#include "display/video.h"
#include "editor/edview.h"

namespace {

// Largest i in 0..3 with size * 2^i + extra < limit; 0 when none.
int fitzoom(int size, int extra, int limit) {
    int z = 0;
    for (int i = 0; i <= 3; i++)
        if (size * (1 << i) + extra < limit) z = i;
    return z;
}

}  // namespace

void viewreset() {
    const int w = int(sw), h = int(sh);
    edframe = 0;
    // At 320x200, a width above 106 or a height above 195 selects mode 1, which starts the view at
    // column 89 and leaves the preview off.
    edmode = (cheight > h - 5 || cwidth > w / 3) ? 1 : 0;
    ecleft = edmode == 0 ? 89 + (cwidth + 1) : 89;
    // Width 32 at 320x200 gives ecleft 122; 122 + 128 is below 310 but 122 + 256 is not, so zx is
    // 2. The smaller of both zooms fits both ways.
    if (zoomcfg == 0) {
        int zy = fitzoom(cheight, 0, h - 10);
        int zx = fitzoom(cwidth, ecleft, w - 10);
        zoom = uint8_t(zx < zy ? zx : zy);
    }
    viewfit();
}

// No range check: points outside the view give pixels outside the frame.
int viewpx(int x) { return ((x - ecleft) >> zoom) + scroffx; }
int viewpy(int y) { return (y >> zoom) + scroffy; }

void viewfit() {
    const int w = int(sw), h = int(sh);
    const int cell = 1 << zoom;
    scrollxon = scrollyon = 0;
    scroffx = scroffy = 0;
    ecxmax = ecleft + cwidth * cell;
    ecymax = cheight * cell;
    if (cheight * cell > h - 11) {
        scrollyon = 1;
        ecymax = h - 11;
    }
    if (cwidth * cell + ecleft > w - 11) {
        scrollxon = 1;
        ecxmax = w - 11;
    }
    // A scrolled view ends on a whole cell: from 122 to 309 with cells of 8, 3 columns go and
    // ecxmax is 306.
    if (scrollxon) ecxmax -= (ecxmax - ecleft) % cell;
    if (scrollyon) ecymax -= ecymax % cell;
}

void zoomstep(int k) {
    if (k & 1) {
        if (zoom <= 2) zoom++;
    } else if (k & 2) {
        if (zoom > 0) zoom--;
    }
    // This also puts the scroll offsets back to 0.
    viewfit();
}

void previewreset() {
    anion = edmode == 0 ? 1 : 0;
    anistr = anifrm = aniprt = anitime = 0;
    if (anion && !scripthasframe(0)) anion = 0;
    if (anion) {
        // The first script entry is taken here, so aniprt leaves at 1.
        switch (scrops[0].list[0]) {
        case 'F': anifrm = squant[0].quan[0]; break;
        case 'W': anitime = squant[0].quan[0]; break;
        case 255: aniprt = 0; break;
        default: break;
        }
        aniprt++;
    }
}
