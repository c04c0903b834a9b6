#include "ccscript.h"
#include "chr/chrcodec.h"

namespace {

// The operations of a script: up to its end mark; none without one (as
// the writer takes it).
int opcount(const scriptop& op) {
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
            u += char(0xC0 | b >> 6);
            u += char(0x80 | (b & 0x3F));
        }
    }
    return u;
}

bool ccparsetext(const std::string& u, scriptop& op, scriptqn& qn) {
    std::string bytes;
    for (size_t i = 0; i < u.size(); ++i) {
        uint8_t b = uint8_t(u[i]);
        if (b < 0x80) {
            bytes += char(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < u.size() && (uint8_t(u[i + 1]) & 0xC0) == 0x80) {
            bytes += char((b & 0x03) << 6 | (uint8_t(u[++i]) & 0x3F));
        } else {
            return false;
        }
    }
    parsescript(bytes.data(), bytes.size(), op.list, qn.quan);
    return true;
}
