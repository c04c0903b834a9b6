// Start-up before the graphics: defaults, command line, clamps, the blank
// character and the work block.
#include "app/k2start.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "app/k2chr.h"
#include "chr/chr.h"

// Runs first, so that the configuration and then the command line can replace these values.
void k2defaults(char* loadfile, char& loadon) {
    loadon = 0;
    loadfile[0] = 0;
    stpvmd = 1;
    backupon = 1;
    std::snprintf(backupfile, sizeof backupfile, "%s", "$BACK$.CHR");
    std::snprintf(cfname, sizeof cfname, "%s", "DEFAULT.CHR");
    cfront = cfname;
    // Points cfront just past the last separator, so that A/B.CHR would give B.CHR; without a
    // separator it stays at the start.
    for (char* p = cfname + std::strlen(cfname); p > cfname; p--) {
        if (p[-1] == '\\' || p[-1] == '/') {
            cfront = p;
            break;
        }
    }
}

namespace {

// Serves the video and the backup switches alike: a match stores value through var.
struct vidoption {
    const char* name;
    int8_t* var;
    int8_t value;
};
const vidoption kSwitches[] = {
    {"-v13h", &stpvmd, 1},  {"-vmodex", &stpvmd, 2}, {"-vvesa", &stpvmd, 3},
    {"-bon", &backupon, 1}, {"-boff", &backupon, 0},
};

}  // namespace

int k2cmdline(int argc, char** argv, char* loadfile, char& loadon) {
    // Later names override earlier ones, so only the names that count are
    // checked against their buffers, after the whole line is read.
    const char* file = nullptr;
    const char* backup = nullptr;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (a[0] != '-') {
            file = a;
            continue;
        }
        bool done = false;
        for (const vidoption& o : kSwitches) {
            if (strcasecmp(a, o.name) == 0) {
                *o.var = o.value;
                done = true;
                break;
            }
        }
        // An unknown option is ignored. The name follows -bf without a space, and a bare -bf gives
        // an empty name.
        if (done || strncasecmp(a, "-bf", 3) != 0) continue;
        backup = a + 3;
    }
    if (file && std::strlen(file) > kMaxLoadName) {
        std::printf("File name too long (at most %zu characters): %s\n", kMaxLoadName, file);
        return kNameTooLong;
    }
    if (backup && std::strlen(backup) > kMaxBackupName) {
        std::printf("Backup file name too long (at most %zu characters): -bf%s\n", kMaxBackupName, backup);
        return kNameTooLong;
    }
    if (file) {
        // The caller's buffer must hold 76 bytes, as k2main's does.
        std::snprintf(loadfile, kMaxLoadName + 2, "%s", file);
        loadon = 1;
    }
    if (backup) std::snprintf(backupfile, sizeof backupfile, "%s", backup);
    return 0;
}

// Values below 0 (from the configuration) are treated like 0.
void k2clamps() {
    if (stpvmd > 3 || stpvmd <= 0) stpvmd = 1;
    // A size out of range falls back to its default, not to the nearest limit: a width of 501
    // becomes 16, not 500.
    if (chrtdef.frames > 1024 || chrtdef.frames <= 0) chrtdef.frames = 30;
    if (chrtdef.height > 500 || chrtdef.height <= 0) chrtdef.height = 32;
    if (chrtdef.width > 500 || chrtdef.width <= 0) chrtdef.width = 16;
}

// Must follow k2clamps: at its limits of 1024 frames of 500x500 the products below still fit an
// int.
int k2blank() {
    cdata = nullptr;
    cframes = cheight = cwidth = chotx = choty = chotw = choth = 0;
    for (int s = 0; s < 8; s++) {
        // 255 ends a script, so all eight start empty.
        scrops[s].list[0] = 255;
        squant[s].quan[0] = 0;
    }
    cframes = chrtdef.frames;
    cheight = chrtdef.height;
    cwidth = chrtdef.width;
    chotx = chrtdef.hotspotx;
    choty = chrtdef.hotspoty;
    chotw = chrtdef.hotspotwidth;
    choth = chrtdef.hotspotheight;
    cfrmsize = cwidth * cheight;
    cdtused = cframes * cfrmsize;
    // All frames, the spare frame and the spare byte.
    const int cdtalloc = cdtused + cfrmsize + 1;
    // A frame of 500x500 takes 250000 bytes: 82 frames need 20750001 with the spare frame and byte
    // and pass, 83 need 21000001 and are refused.
    if (cdtalloc > 20971520) {
        std::printf("Target character is too large.\n");
        std::printf("Reduce the size to less than 20MB.\n");
        return 3;
    }
    cdata = static_cast<uint8_t*>(std::calloc(size_t(cdtalloc), 1));
    if (!cdata) {
        std::fputs(kNoMemoryText, stdout);
        return kNoMemoryExit;
    }
    return 0;
}

// Must follow the loading of a named file, because the undo copy takes its size from cfrmsize and
// its pixels from frame 0 of cdata.
int k2workblock() {
    if (!chrworkblock()) {
        std::free(cdata);
        cdata = nullptr;
        std::fputs(kNoMemoryText, stdout);
        return kNoMemoryExit;
    }
    std::memcpy(undo, cdata, size_t(cfrmsize));
    return 0;
}
