// chrconv ase, and chr and info of .aseprite files.
#include <cerrno>
#include "ccase.h"
#include "ccout.h"
#include "ccpal.h"

// The sprite is built whole in memory before the output is opened, so an unreadable input or
// palette throws before out is touched.
void cmdase(const std::string& in, const std::string& out, const aseopts& o) {
    chrchar c;
    readchr(in, c);
    uint8_t rgb[768];
    ccloadpalette(o.palette, rgb);
    std::vector<uint8_t> b = ccasebytes(c, rgb, in);
    ccoutputs outs;
    safefile& f = outs.open(out);
    safewrite(f, b.data(), b.size());
    if (!f.ok) outs.fail(f);
    outs.commit();
}

// Refuses the options that only suit PNG sheets before reading anything.
void cmdchrase(const std::string& in, const std::string& out, const chropts& o) {
    if (o.cellw || !o.json.empty() || !o.base.empty())
        ccthrow(ccusage, in, "--json, --frame and --base are for PNG sheets, not .aseprite files");
    uint8_t rgb[768];
    ccloadpalette(o.palette, rgb);
    ccaseopts ao{rgb, o.nearest, o.limit, o.keepindices};
    chrchar c;
    ccreadasefile(in, ao, c);
    // Cleared so that the message gives a reason only when the write itself set one.
    errno = 0;
    if (chrwritefile(out.c_str(), chrviewof(c)) != 0)
        ccthrow(ccoutput, out, "cannot be written" + (errno ? ": " + ccerrno(errno) : std::string()));
}

// Any depth other than 8 or 16 is shown as RGBA.
std::string ccaseformat(const ccaseinfo& i) {
    const char* mode = i.depth == 8 ? "indexed" : i.depth == 16 ? "grayscale" : "RGBA";
    return ccfmt(".aseprite, %s, %d frames in the timeline, %d layers", mode, i.timeline, i.layers);
}
