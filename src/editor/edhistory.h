// The undo history of UNDO = n in k2chr.cfg: the last n changes to pixels
// (a stroke, a fill, a mirror, a colour swap or replace, a paste, a frame
// insertion with the scripts it renumbered) taken back and brought again,
// across frames, in at most 64 MB. Without the key (undodepth 0) nothing is
// recorded and Undo keeps its single back-and-forth.
#pragma once
#include <cstddef>
#include <cstdint>

extern int undodepth;  // changes kept; 0 without the key
constexpr size_t kHistoryBytes = size_t(64) << 20;

// Records the change of the current frame since undo was taken (nothing
// when the frame is unchanged), dropping what could have been brought
// again and the oldest changes beyond the bounds.
void histpixels();
// Records the insertion of a blank frame behind frame at, which raised the
// 'F' quantities of the given script slots (s * 200 + i) by one.
void histinsert(int at, const uint16_t* slots, size_t n);
// Takes back the latest change, or brings back the one taken back last; the
// frame it changed becomes the current one. False when there is none.
bool histundo();
bool histredo();
// Empties the history: a character loaded or made new.
void histclear();
// Bytes the history holds and changes it can take back (for tests).
size_t histbytes();
size_t histundos();
