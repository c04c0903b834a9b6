// k2chr.cfg settings from arbitrary text. The names a file may give are
// opened for reading only; stdin is /dev/null so that none of them waits.
// The seeds name a palette and a pointer image the target makes in /tmp.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include "app/k2chr.h"
#include "app/k2chrcfg.h"
#include "chr/chr.h"
#include "display/vidgui.h"
#include "display/vidmouse.h"
#include "editor/edview.h"
#include "image/pcx.h"

namespace {

struct saved {
    uint8_t cursors[192];
    chrtemplt tdef;
};

const saved& initial() {
    static const saved s = [] {
        std::FILE* in = std::freopen("/dev/null", "rb", stdin);
        (void)in;
        uint8_t img[64];
        for (int i = 0; i < 64; ++i) img[i] = uint8_t(i * 5);
        savepcx("/tmp/k2fz.pcx", img, 8, 8, kavetpal);
        std::string tmp = "/tmp/k2fz.pal." + std::to_string(getpid());
        if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) {
            std::fwrite(kavetpal + 300, 1, 300, f);
            if (std::fclose(f) == 0) std::rename(tmp.c_str(), "/tmp/k2fz.pal");
        }
        std::remove(tmp.c_str());
        saved v;
        std::memcpy(v.cursors, msecursors, sizeof v.cursors);
        v.tdef = chrtdef;
        return v;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const saved& s = initial();
    std::memcpy(msecursors, s.cursors, sizeof msecursors);
    msecurs = msecursors;
    chrtdef = s.tdef;
    stpvmd = 1;
    zoom = 0;
    zoomcfg = 0;
    std::memcpy(edpal, kavetpal, sizeof edpal);
    // Guards around the fixed-size names.
    backupfile[sizeof backupfile - 1] = 0;
    msefile[sizeof msefile - 1] = 0;

    if (size == 0) return 0;
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    parseconfigstream(f);
    std::fclose(f);

    if (stpvmd < 1 || stpvmd > 3) __builtin_trap();
    if (zoom > 3 || (zoom != 0 && !zoomcfg)) __builtin_trap();
    if (msecurs != msecursors && msecurs != msecursors + 64 && msecurs != msecursors + 128) __builtin_trap();
    if (backupfile[sizeof backupfile - 1] != 0 || msefile[sizeof msefile - 1] != 0) __builtin_trap();
    return 0;
}
