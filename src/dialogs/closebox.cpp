// "Quit without saving?"
#include "dialogs/k2cemod.h"
#include "display/conkey.h"
#include "display/video.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "display/waits.h"

// Returns 0 for yes and 1 for no. Only Y, N or a click inside a button ends the loop; Enter,
// Escape and clicks elsewhere leave the question open.
char gpclosebox() {
    const int tx = int(sw / 2) - 71, ty = int(sh / 2) - 12, xc = int(sw / 2) - 1;
    guisysgrey();
    guidrawb(tx, ty, tx + 140, ty + 22, "");
    // Shadow first, one pixel right and down, so the text is drawn over it.
    gpasbfc(xc + 1, ty + 3, "Quit without saving?", gcols[gcol::DTEX]);
    gpasbfc(xc, ty + 2, "Quit without saving?", gcols[gcol::TEXT]);
    guidrawb(xc - 19, ty + 10, xc + 2, ty + 20, "Yes");
    guidrawb(xc + 4, ty + 10, xc + 19, ty + 20, "No");
    for (;;) {
        dlgwait();
        if (kbhit()) {
            int k = waitkey();
            if (k == 'y' || k == 'Y') {
                guidrawbc(xc - 19, ty + 10, xc + 2, ty + 20, "Yes");
                vesabuffer();
                return 0;
            }
            if (k == 'n' || k == 'N') {
                guidrawbc(xc + 4, ty + 10, xc + 19, ty + 20, "No");
                vesabuffer();
                return 1;
            }
            vesabuffer();
        }
        if (mousek != 0) {
            // Both buttons share these rows, borders excluded, so the height is tested once for
            // the two.
            if (ty + 10 < mousey && mousey < ty + 20) {
                if (xc - 19 < mousex && mousex < xc + 2) {
                    guidrawbc(xc - 19, ty + 10, xc + 2, ty + 20, "Yes");
                    // vesabuffer comes before cehold so that the pressed button is already on
                    // screen during that call.
                    vesabuffer();
                    cehold();
                    return 0;
                }
                if (xc + 4 < mousex && mousex < xc + 19) {
                    guidrawbc(xc + 4, ty + 10, xc + 19, ty + 20, "No");
                    vesabuffer();
                    cehold();
                    return 1;
                }
            }
            vesabuffer();
            cehold();
        }
    }
}
