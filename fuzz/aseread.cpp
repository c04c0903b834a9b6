// An .aseprite file read into a character, as chrconv chr does: any input
// is either refused with a status and a message that names the file, or
// gives a character the editor could load.
//
// Input: a flags byte (bit 0 --nearest), then the file.
#include <string>
#include "ccase.h"
#include "ccpal.h"
#include "cfg/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint8_t rgb[768];
    ccpal8(kavetpal, rgb);
    ccaseopts o{rgb, (data[0] & 1) != 0, size_t(1) << 20};
    try {
        chrchar c;
        ccreadase(data + 1, size - 1, o, "in.aseprite", c);
        if (c.frames < 1 || c.frames > 1024 || c.width < 1 || c.width > 500 || c.height < 1 || c.height > 500 || !c.pix)
            __builtin_trap();
        for (int v : {c.hotx, c.hoty, c.hotw, c.hoth})
            if (v < -999 || v > 9999) __builtin_trap();
        for (const scriptop& op : c.ops) {
            int n = 0;
            while (n < 200 && op.list[n] != 255) ++n;
            if (n == 200) __builtin_trap();  // every script ends within its slots
        }
        volatile uint8_t spare = c.pix.get()[c.total() + c.frmsize()];
        (void)spare;
    } catch (const ccfail& f) {
        const bool named = f.msg.compare(0, 13, "in.aseprite: ") == 0;
        if ((f.status != 2 && f.status != 4) || !named || f.msg.find('\n') != std::string::npos) __builtin_trap();
    }
    return 0;
}
