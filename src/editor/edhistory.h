// The undo history of UNDO = n in k2chr.cfg: the last n changes to pixels
// (a stroke, a fill, a mirror, a colour swap or replace, a paste, a frame
// insertion with the scripts it renumbered, a frame deleted, duplicated or
// moved, the hotspot set) taken back and brought again,
// across frames, in at most 64 MB. Without the key (undodepth 0) nothing is
// recorded and Undo keeps its single back-and-forth.
#pragma once
#include <cstddef>
#include <cstdint>

#include "chr/chr.h"

extern int undodepth;  // changes kept; 0 without the key
constexpr size_t kHistoryBytes = size_t(64) << 20;

// Records the change of the current frame since undo was taken (nothing
// when the frame is unchanged), dropping what could have been brought
// again and the oldest changes beyond the bounds.
void histpixels();
// Records the insertion of a blank frame behind frame at, which raised the
// 'F' quantities of the given script slots (s * 200 + i) by one.
void histinsert(int at, const uint16_t* slots, size_t n);
// What the frame commands renumber and the hotspot key sets: the scripts,
// the idle frames, the hotspot and the current frame.
struct histnumbers {
    scriptop ops[8];
    scriptqn qn[8];
    int idle[4];  // cfleft, cfright, cfup, cfdown
    int hot[4];   // chotx, choty, chotw, choth
    int frame;    // edframe
};
void histtake(histnumbers& n);
bool histsame(const histnumbers& a, const histnumbers& b);
// The frame commands and the hotspot, as one change each.
enum class histframeop : uint8_t {
    del,   // frame f deleted (its pixels given)
    dup,   // frame f copied behind it
    swap,  // frames f and f + 1 changed places
    none,  // the numbers alone (the hotspot)
};
// Records op on frame f, the numbers as they were before and as they are
// now; gone: the deleted frame's pixels.
void histframes(histframeop op, int f, const histnumbers& before, const uint8_t* gone = nullptr);
// Takes back the latest change, or brings back the one taken back last; the
// frame it changed becomes the current one. False when there is none.
bool histundo();
bool histredo();
// Empties the history: a character loaded or made new.
void histclear();
// Bytes the history holds and changes it can take back (for tests).
size_t histbytes();
size_t histundos();
