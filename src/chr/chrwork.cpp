// The work block: clipboard, tempchr and undo, one frame each.
#include <cstdlib>
#include "chr/chr.h"

bool chrworkblock() {
    std::free(clipboard);
    clipboard = static_cast<uint8_t*>(std::malloc(3 * size_t(cfrmsize > 0 ? cfrmsize : 0) + 1));
    if (!clipboard) {
        tempchr = undo = nullptr;
        return false;
    }
    chrworkpoint();
    return true;
}

void chrworkpoint() {
    tempchr = clipboard + cfrmsize;
    undo = tempchr + cfrmsize;
}
