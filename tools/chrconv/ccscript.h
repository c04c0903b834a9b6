// What a movement script shows, as the editor's preview plays it, and its
// text in JSON.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "chr/chrtypes.h"
#include "chrconv.h"

// One frame step that is shown: the frame and how long, in hundredths of
// a second (the waits that follow it before the next frame step; the
// script runs round, so waits in front of its first step follow its last).
struct ccstep {
    int frame;
    uint32_t delay;
};

// Every frame step of a script, in order, with the waits behind it.
std::vector<ccstep> ccsteps(const scriptop& op, const scriptqn& qn);

// The frame steps of a script that have waits behind them, in order.
std::vector<ccstep> ccshown(const scriptop& op, const scriptqn& qn);

// The frames of all frame steps of a script, in order.
std::vector<int> ccframesof(const scriptop& op, const scriptqn& qn);

// Whether the script shows one of the character's frames.
bool ccshowsframe(const scriptop& op, const scriptqn& qn, int frames);

// The script's text (F16W10F17W10) as UTF-8: a byte of 128 or above is the
// character of that code, U+0080 to U+00FF.
std::string cctextof(const scriptop& op, const scriptqn& qn);

// Parses a UTF-8 script text into op/qn. Refuses (status and reason) a
// text that is not UTF-8 of U+0000 to U+00FF, and one the CHR script would
// not hold as it is: a NUL, U+00FF, a number over 65535, more than 199
// steps, anything but digits and white space after a step's letter.
ccfail ccparsetext(const std::string& utf8, scriptop& op, scriptqn& qn);
