/*
 * Reads a script held as two parallel arrays, a letter in op.list and its number in qn.quan, and
 * gives it back as timed frame steps or as text. The frame and delay queries take their length
 * from opcount, and ccshown and ccshowsframe build on ccsteps. ccparsetext goes the other way: it
 * narrows the UTF-8 to single bytes, checks every step, and only then lets parsescript fill the
 * two arrays.
 */
#include "ccscript.h"
#include <algorithm>
#include "chr/chrcodec.h"
#include "chrconv.h"

namespace {

// The operations of a script: up to its end mark; none without one (as
// the writer takes it).
int opcount(const scriptop& op) {
    // The bound is tested before the entry is read, so callers may index list and quan with
    // anything below the result.
    int n = 0;
    while (n < 200 && op.list[n] != 255) ++n;
    return n == 200 ? 0 : n;
}

}  // namespace

std::vector<ccstep> ccsteps(const scriptop& op, const scriptqn& qn) {
    const int n = opcount(op);
    std::vector<ccstep> steps;
    uint32_t lead = 0;  // waits before the first frame step; at most 199 x 65535 in all
    for (int i = 0; i < n; ++i) {
        if (op.list[i] == 'F') {
            steps.push_back({qn.quan[i], 0});
        } else if (op.list[i] == 'W') {
            (steps.empty() ? lead : steps.back().delay) += qn.quan[i];
        }
    }
    // W5 F1 W10 F2 W20 gives frame 1 for 10 and frame 2 for 20 + 5 = 25. Without an F step the
    // list stays empty and the waits are dropped.
    if (!steps.empty()) steps.back().delay += lead;
    return steps;
}

std::vector<ccstep> ccshown(const scriptop& op, const scriptqn& qn) {
    std::vector<ccstep> shown;
    for (const ccstep& s : ccsteps(op, qn))
        if (s.delay > 0) shown.push_back(s);
    return shown;
}

std::vector<int> ccframesof(const scriptop& op, const scriptqn& qn) {
    const int n = opcount(op);
    std::vector<int> frames;
    for (int i = 0; i < n; ++i)
        if (op.list[i] == 'F') frames.push_back(qn.quan[i]);
    return frames;
}

bool ccshowsframe(const scriptop& op, const scriptqn& qn, int frames) {
    for (const ccstep& s : ccshown(op, qn))
        if (s.frame < frames) return true;
    return false;
}

std::string cctextof(const scriptop& op, const scriptqn& qn) {
    char text[kScriptTextMax];
    size_t n = scripttext(op.list, qn.quan, text, sizeof text);
    std::string u;
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = uint8_t(text[i]);
        if (b < 0x80) {
            u += char(b);
        } else {
            // 0xE9 comes out as C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
            u += char(0xC0 | b >> 6);
            u += char(0x80 | (b & 0x3F));
        }
    }
    return u;
}

namespace {

bool space(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A character of a script text for a message: itself when printable
// ASCII, else its code point.
std::string shown(uint8_t c) { return c > ' ' && c < 0x7F ? std::string(1, char(c)) : ccfmt("U+%04X", c); }

}  // namespace

ccfail ccparsetext(const std::string& u, scriptop& op, scriptqn& qn) {
    std::string b;
    for (size_t i = 0; i < u.size(); ++i) {
        uint8_t c = uint8_t(u[i]);
        if (c < 0x80) {
            b += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < u.size() && (uint8_t(u[i + 1]) & 0xC0) == 0x80) {
            // C2 and C3 are the only lead bytes that reach U+0080 to U+00FF. The ++i steps over
            // the second byte, which would be refused on its own.
            b += char((c & 0x03) << 6 | (uint8_t(u[++i]) & 0x3F));
        } else {
            return {ccinput, "holds a character above U+00FF"};
        }
    }
    if (b.find('\0') != std::string::npos) return {cccontent, "holds a NUL (U+0000), which ends a CHR script"};
    // Only the first byte needs this test: a 255 further in lies behind some step's letter and is
    // refused there as no digit.
    if (!b.empty() && uint8_t(b[0]) == 255)
        return {cccontent, "begins with U+00FF, which a CHR script holds as its end"};
    // Each step: its letter (F or W after the first), then its number,
    // which white space may surround; nothing else would survive the file.
    int steps = 0;
    for (size_t i = 0; i < b.size(); ++steps) {
        const size_t from = i++;
        while (i < b.size() && b[i] != 'F' && b[i] != 'W') ++i;
        const std::string step = b.substr(from, i - from);
        size_t k = 1;
        while (k < step.size() && space(uint8_t(step[k]))) ++k;
        uint64_t v = 0;
        const size_t digits = k;
        // The cap of 1048576 keeps a long run of digits from overflowing v, yet stays above 65535,
        // so the number is still refused.
        for (; k < step.size() && step[k] >= '0' && step[k] <= '9'; ++k)
            v = std::min<uint64_t>(v * 10 + uint64_t(step[k] - '0'), 1u << 20);
        const size_t end = k;
        while (k < step.size() && space(uint8_t(step[k]))) ++k;
        if (k < step.size())
            return {ccinput, ccfmt("step \"%s\": %s is neither a digit nor the F or W that begins a step", step.c_str(),
                                   shown(uint8_t(step[k])).c_str())};
        if (end == digits) return {ccinput, ccfmt("step \"%s\" has no number", step.c_str())};
        if (v > 65535)
            return {cccontent, ccfmt("step \"%s\": %s is more than the 65535 a step of a CHR script holds",
                                     step.c_str(), step.substr(digits, end - digits).c_str())};
    }
    // The 200th entry is left for the end mark, without which opcount takes the script as empty.
    if (steps > 199) return {cccontent, ccfmt("holds %d steps, more than the 199 a CHR script holds", steps)};
    // op and qn are first written here, so a refused text leaves them as they were.
    parsescript(b.data(), b.size(), op.list, qn.quan);
    return {ccdone, ""};
}
