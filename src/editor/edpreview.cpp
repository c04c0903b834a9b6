// The preview's script player.
#include "app/clock/ctimer.h"
#include "chr/chr.h"
#include "display/vidmouse.h"
#include "editor/editor.h"
#include "editor/edview.h"

namespace {

constexpr int kOps = 200;
constexpr uint8_t kEnd = 255;

}  // namespace

// Runs one entry for each call, so an F and the W behind it take two calls; codes other than F, W
// and the end mark are passed over.
void anistep() {
    const int s = anistr & 7;
    // A script without an end mark in its 200 places ends behind the last.
    if (aniprt < 0 || aniprt >= kOps) aniprt = 0;
    const uint8_t l = scrops[s].list[aniprt];
    const uint16_t q = squant[s].quan[aniprt];
    if (l == 'F') {
        anifrm = q;
        msebolt(mousex, mousey);
        drawani();
        mseblit(mousex, mousey);
    } else if (l == 'W') {
        anitime = q;
    } else if (l == kEnd) {
        // The increment below turns -1 into 0, so the next call runs the first entry again.
        aniprt = -1;
    }
    aniprt++;
}

bool scripthasframe(int s) {
    const uint8_t* l = scrops[s].list;
    int i = 0;
    while (i < kOps && l[i] != 'F' && l[i] != kEnd) i++;
    return i < kOps && l[i] == 'F';
}

// Still returns true on the call that brings anitime down to 0; false comes one call later.
bool anicountdown(int& anictime) {
    if (anitime == 0) return false;
    const int now = ctimer();
    if (now != anictime) {
        anitime -= now - anictime;
        if (anitime < 0) anitime = 0;
        anictime = now;
    }
    return true;
}

void anirestart() {
    const int s = anistr & 7;
    anifrm = cframes;
    aniprt = 0;
    anitime = 0;
    if (!scripthasframe(s)) anion = 0;
    if (anion == 0) return;
    if (scrops[s].list[0] == 'F') anifrm = squant[s].quan[0];
    if (scrops[s].list[0] == 'W') anitime = squant[s].quan[0];
    // Entry 0 was applied just above, so stepping goes on at entry 1.
    aniprt = 1;
    drawani();
}
