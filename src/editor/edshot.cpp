#include "editor/edshot.h"

#include <vector>

#include "chr/chr.h"
#include "display/video.h"
#include "display/vidmouse.h"
#include "editor/edview.h"
#include "image/pcx.h"

void edscreenshot() {
    mseblit(mousex, mousey);
    if (vmd == 1) {
        // Only the 320x200 mode is written; the result is not reported.
        std::vector<uint8_t> screen(320 * 200);
        pc::vread(screen.data(), vid, screen.size());
        savepcx("k2chr.pcx", screen.data(), 320, 200, edpal);
    }
    msebolt(mousex, mousey);
    eddrwscr();
}
