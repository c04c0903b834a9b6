// loadchr: a CHR file read into the character being edited.
#include <cstring>
#include "chr/chr.h"
#include "chr/chrfile.h"

// Reads a CHR file into a local chrchar and commits it to the globals only when no fault was
// reported, so a failed load leaves the edited character alone.
chrresult chrlastread;

namespace {

void commit(chrchar& r) {
    std::free(cdata);
    cdata = r.pix.release();
    cframes = r.frames;
    cheight = r.height;
    cwidth = r.width;
    chotx = r.hotx;
    choty = r.hoty;
    chotw = r.hotw;
    choth = r.hoth;
    cfleft = r.idle[0];
    cfright = r.idle[1];
    cfup = r.idle[2];
    cfdown = r.idle[3];
    std::memcpy(scrops, r.ops, sizeof r.ops);
    std::memcpy(squant, r.qn, sizeof r.qn);
    cfrmsize = cwidth * cheight;
    cdtused = cframes * cfrmsize;
    cfront = cfname;
    // Walks back to the last separator: "CHR\RYU.CHR" gives "RYU.CHR", and a bare name stays
    // whole.
    for (char* p = cfname + strnlen(cfname, sizeof cfname); p > cfname; p--) {
        if (p[-1] == '\\' || p[-1] == '/') {
            cfront = p;
            break;
        }
    }
}

}  // namespace

int loadchr(const char* fnm) {
    chrchar r;
    // Starting from the present scripts means that whatever the reader leaves unset survives the
    // commit.
    std::memcpy(r.ops, scrops, sizeof r.ops);
    std::memcpy(r.qn, squant, sizeof r.qn);
    chrlastread = chrreadfile(fnm, r, chrtype == 1);
    if (chrlastread.fault != chrfault::none) return chrfaultstatus(chrlastread.fault);
    commit(r);
    return 0;
}
