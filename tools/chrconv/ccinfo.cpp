// chrconv info: a character in a few lines, or as the JSON's k2chr object.
#include "ccase.h"
#include "ccjson.h"
#include "ccpal.h"
#include "ccscript.h"
#include "chrconv.h"

// An .aseprite input is first converted to a chrchar, so both kinds of file print through the same
// code below. The format line appears in the text form alone.
void cmdinfo(const std::string& in, bool json, std::FILE* out) {
    chrchar c;
    std::string format;
    if (ccisase(in)) {
        uint8_t rgb[768];
        ccloadpalette("", rgb);
        ccaseinfo ai;
        ccreadasefile(in, ccaseopts{rgb}, c, &ai);
        format = ccaseformat(ai);
    } else {
        format = chrformat(readchr(in, c));
    }
    if (json) {
        // cck2chr gives what ccapplyk2chr can read back: hotspot, idle frames and scripts. The
        // size and frame count are added here for the reader, and ccapplyk2chr ignores them.
        ccjsonv k = cck2chr(c);
        k["width"] = c.width;
        k["height"] = c.height;
        k["frames"] = c.frames;
        std::fprintf(out, "%s\n", k.dump(1).c_str());
        return;
    }
    std::fprintf(out, "%s: %s\n", ccinname(in).c_str(), format.c_str());
    std::fprintf(out, "frames: %d of %d x %d\n", c.frames, c.width, c.height);
    std::fprintf(out, "hotspot: x %d, y %d, %d x %d\n", c.hotx, c.hoty, c.hotw, c.hoth);
    std::fprintf(out, "idle frames: left %d, right %d, up %d, down %d\n", int(c.idle[0]), int(c.idle[1]),
                 int(c.idle[2]), int(c.idle[3]));
    for (int s = 0; s < 4; ++s) std::fprintf(out, "%s: %s\n", ccscriptnames[s], cctextof(c.ops[s], c.qn[s]).c_str());
}
