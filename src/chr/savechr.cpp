// savechr: the character being edited written as a K1 or K2 v2 file.
#include "chr/chr.h"
#include "chr/chrfile.h"

// Returns 0 when the whole file was written, 1 when it could not be
// created, memory ran out or any write, flush, sync or close failed. The
// file is written beside the target and renamed over it only when
// complete, so a failed save leaves an existing file as it was. A K1 save
// of anything but 16 x 32 frames, at most 30 of them, is refused (1).
int savechr(const char* fnm, char chrtmtype) {
    chrview v{cframes, cwidth, cheight, chotx, choty, chotw, choth, {cfleft, cfright, cfup, cfdown},
              scrops,  squant, cdata};
    return chrwritefile(fnm, v, chrtmtype == 1);
}
