/*
 * Turns movement scripts into timed runs of frames, and tagged runs back into scripts. Going out,
 * each script's run is placed after the character's own frames and covered by a tag; coming back,
 * a tag is expanded into the frames it plays and encoded as F and W operations. The way back first
 * compares the tag with the run of the user's exact script, so an unchanged tag yields that script
 * as it was.
 */
#include "ccanim.h"
#include <algorithm>
#include <cstdint>
#include "ccscript.h"
#include "chrconv.h"

std::vector<ccshow> ccscriptrun(const scriptop& op, const scriptqn& qn, int frames) {
    std::vector<ccshow> run;
    for (const ccstep& s : ccsteps(op, qn)) {
        if (s.frame >= frames) continue;
        // Widened before multiplying so that the product cannot overflow ahead of the cap: a delay
        // of 7000 gives 70000 and is stored as 65535.
        const uint64_t ms = uint64_t(s.delay) * 10;
        run.push_back({s.frame, ms == 0 ? 1 : int(std::min<uint64_t>(ms, 65535))});
    }
    return run;
}

void cctimeline(const chrchar& c, int ms, std::vector<ccshow>& frames, std::vector<cctag>& tags) {
    frames.clear();
    tags.clear();
    for (int i = 0; i < c.frames; ++i) frames.push_back({i, ms});
    for (int s = 0; s < 4; ++s) {
        std::vector<ccshow> run = ccscriptrun(c.ops[s], c.qn[s], c.frames);
        if (run.empty()) continue;
        cctag t;
        t.name = ccscriptnames[s];
        // With 8 character frames and a first run of 4, the tag covers 8 to 11 and the next run
        // starts at 12.
        t.from = int(frames.size());
        t.to = t.from + int(run.size()) - 1;
        tags.push_back(t);
        frames.insert(frames.end(), run.begin(), run.end());
    }
}

std::vector<int> cctagplays(const cctag& t) {
    std::vector<int> once;
    const bool back = t.dir == cctagreverse || t.dir == cctagpingrev;
    for (int i = t.from; i <= t.to; ++i) once.push_back(back ? t.to - (i - t.from) : i);
    // Only the inner frames are added for the way back: a b c d gains c b, while one or two frames
    // gain nothing.
    if (t.dir == cctagpingpong || t.dir == cctagpingrev)
        for (size_t i = once.size() - 1; i > 1; --i) once.push_back(once[i - 1]);
    std::vector<int> plays;
    const int times = t.repeat > 1 ? t.repeat : 1;
    // Whole passes are added until there are 200 entries; fromtag spends at least one of its 199
    // operations on each, so more would be cut anyway.
    for (int k = 0; k < times && plays.size() < 200; ++k) plays.insert(plays.end(), once.begin(), once.end());
    return plays;
}

namespace {

// Whether tag t (null: none) is what script s of user is written as.
bool aswritten(const cctag* t, const std::vector<ccshow>& timeline, const chrchar& user, int s, int frames) {
    std::vector<ccshow> run = ccscriptrun(user.ops[s], user.qn[s], frames);
    if (!t) return run.empty();
    if (t->dir != cctagforward || t->repeat > 1 || size_t(t->to) - size_t(t->from) + 1 != run.size()) return false;
    for (size_t i = 0; i < run.size(); ++i)
        if (timeline[size_t(t->from) + i].frame != run[i].frame || timeline[size_t(t->from) + i].ms != run[i].ms)
            return false;
    return true;
}

void fromtag(const cctag& t, const std::vector<ccshow>& timeline, scriptop& op, scriptqn& qn) {
    int k = 0;
    for (int f : cctagplays(t)) {
        if (k >= 199) break;
        op.list[k] = 'F';
        qn.quan[k++] = uint16_t(timeline[size_t(f)].frame);
        const int w = (timeline[size_t(f)].ms + 5) / 10;
        if (w > 0 && k < 199) {
            op.list[k] = 'W';
            qn.quan[k++] = uint16_t(std::min(w, 65535));
        }
    }
    // k is at most 199 here, so the end mark takes the slot after the last operation.
    op.list[k] = 255;
}

}  // namespace

void cctagscripts(const std::vector<cctag>& tags, const std::vector<ccshow>& timeline, const chrchar* user,
                  chrchar& c) {
    for (int s = 0; s < 4; ++s) {
        const cctag* t = nullptr;
        for (const cctag& g : tags)
            if (g.name == ccscriptnames[s]) {
                t = &g;
                break;
            }
        if (user && aswritten(t, timeline, *user, s, c.frames)) {
            c.ops[s] = user->ops[s];
            c.qn[s] = user->qn[s];
            continue;
        }
        c.ops[s] = scriptop{};
        c.qn[s] = scriptqn{};
        c.ops[s].list[0] = 255;
        if (t) fromtag(*t, timeline, c.ops[s], c.qn[s]);
    }
}
