// A PNG with its JSON (or a grid) read into a character, as chrconv chr
// does: any input is either refused with a status and a message that
// names the file, or gives a character the editor could load.
//
// Input: a flags byte (bit 0 --nearest, bit 1 a grid, bit 2
// --keep-indices), then for a grid
// its cell width, height and frame count (one byte each), else the JSON
// text up to a zero byte; the rest is the PNG.
#include <cstdio>
#include <cstring>
#include <string>
#include "ccjson.h"
#include "ccpal.h"
#include "ccsheet.h"
#include "cfg/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    chropts o;
    o.nearest = data[0] & 1;
    o.keepindices = data[0] & 4;
    o.limit = size_t(1) << 20;
    size_t at = 1;
    std::string json;
    if (data[0] & 2) {
        if (size < 4) return 0;
        o.cellw = data[1] + 1;
        o.cellh = data[2] + 1;
        o.frames = data[3];
        at = 4;
    } else {
        const void* nul = std::memchr(data + 1, 0, size - 1);
        if (!nul) return 0;
        at = size_t(static_cast<const uint8_t*>(nul) - data) + 1;
        json.assign(reinterpret_cast<const char*>(data + 1), at - 2);
    }
    uint8_t rgb[768];
    ccpal8(kavetpal, rgb);
    try {
        ccsheetdesc desc;
        if (!o.cellw) desc = ccreadsheetjson(json, "in.json");
        ccsheetsrc src{o.cellw ? nullptr : &desc, rgb, nullptr, "in.png", "in.json"};
        chrchar c;
        ccsheetchar(nullptr, data + at, size - at, src, o, c);
        if (c.frames < 1 || c.frames > 1024 || c.width < 1 || c.width > 500 || c.height < 1 || c.height > 500 || !c.pix)
            __builtin_trap();
        for (int v : {c.hotx, c.hoty, c.hotw, c.hoth})
            if (v < -999 || v > 9999) __builtin_trap();
        const uint8_t* spare = c.pix.get() + c.total();  // the spare frame and byte are there, and zero
        for (size_t i = 0; i <= c.frmsize(); ++i)
            if (spare[i]) __builtin_trap();
    } catch (const ccfail& f) {
        const bool named = f.msg.compare(0, 3, "in.") == 0;
        if ((f.status != 2 && f.status != 4) || !named || f.msg.find('\n') != std::string::npos) __builtin_trap();
    }
    return 0;
}
