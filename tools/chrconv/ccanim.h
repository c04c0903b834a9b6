// Movement scripts as frame tags over a timeline, the way sprite editors
// and sheet readers play animations: a script becomes a run of timeline
// frames, each showing one character frame for a number of milliseconds,
// under a tag named after the script; and tags become scripts again.
#pragma once
#include <string>
#include <vector>
#include "chr/chrfile.h"

// A timeline frame: the character frame it shows and for how long.
struct ccshow {
    int frame;
    int ms;
};

// The run script s is written as: one timeline frame per frame step that
// shows one of the character's frames, lasting 10 ms a unit of the waits
// behind the step (waits before the first step count for the last), 1 ms
// when there are none, at most 65535 ms.
std::vector<ccshow> ccscriptrun(const scriptop& op, const scriptqn& qn, int frames);

enum cctagdir { cctagforward = 0, cctagreverse = 1, cctagpingpong = 2, cctagpingrev = 3 };

struct cctag {
    std::string name;
    int from = 0, to = 0;  // timeline frames, both included
    int dir = cctagforward;
    int repeat = 0;  // 0: not said, played once
};

// What a sheet's JSON says of the animation, besides its rectangles.
struct ccjsonanim {
    std::vector<cctag> tags;  // meta.frameTags, over the frame entries
    std::vector<int> ms;      // each frame entry's duration (100 without one)
    bool hashot = false;      // meta.slices has one named hotspot
    int hot[4] = {};          // its first key's bounds, in sheet pixels
};

// A character's whole timeline: its frames 0 to n-1 (lasting ms each),
// then the run of each script that has one, with its tag.
void cctimeline(const chrchar& c, int ms, std::vector<ccshow>& frames, std::vector<cctag>& tags);

// The timeline frames a tag plays, in order: its direction (ping-pong
// a b c b, the turning frames once), as many times as its repeat says.
std::vector<int> cctagplays(const cctag& t);

// Scripts 0 to 3 of c from the tags named left, right, up and down over a
// timeline (the character frame each timeline frame shows, and for how
// long): each played frame a step F<frame> W<ms / 10, rounded>, no
// wait under 5 ms, the first 199 operations. Where user holds the exact
// scripts (may be null) and a script's tag is just what that script is
// written as (no tag for a script without a run), the user's script is
// taken instead. A tag's frames must lie in the timeline.
void cctagscripts(const std::vector<cctag>& tags, const std::vector<ccshow>& timeline, const chrchar* user, chrchar& c);
