/*
 * Carries a character's scripts and hotspot between chrchar and the "meta" part of a sheet's JSON.
 * Reading takes three steps: ccreadjsonanim validates the JSON and collects raw tags, durations
 * and bounds, ccdistinctframes folds repeated rectangles into frames, and ccapplyjsonanim joins
 * the two results by entry position. The durations and the index must therefore come from the same
 * JSON, with one element for each frame entry. For writing, cchotslices and ccscriptframes build
 * the values for the slices and the tags, and the latter also extends the caller's frame list.
 */
#include "ccjsontags.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include "chrconv.h"

namespace {

[[noreturn]] void bad(const std::string& file, const std::string& what) {
    ccthrow(ccinput, file, "JSON does not fit: " + what);
}

// The bounds are tested on the 64-bit value before it is narrowed, so 2147483648 is refused
// instead of turning negative as an int.
int whole(const ccjsonv& o, const char* key, const std::string& where, const std::string& file) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer() || it->get<int64_t>() < -0x7fffffffLL ||
        it->get<int64_t>() > 0x7fffffffLL)
        bad(file, where + " has no whole number \"" + key + "\"");
    return int(it->get<int64_t>());
}

// The position in this array is the number stored in cctag::dir, so the order is part of the
// meaning.
const char* const dirnames[4] = {"forward", "reverse", "pingpong", "pingpong_reverse"};

}  // namespace

ccjsonanim ccreadjsonanim(const ccjsonv& j, const std::string& file) {
    ccjsonanim a;
    const ccjsonv& fr = j.at("frames");
    // Each entry adds exactly one duration, even when it has none of its own. Tag limits and
    // ccapplyjsonanim both count entries by position in a.ms.
    for (const ccjsonv& f : fr) {
        auto d = f.find("duration");
        // A duration that is missing, negative or not whole becomes 100 ms, and a long one is
        // capped: 70000 is stored as 65535.
        a.ms.push_back(d != f.end() && d->is_number_integer() && d->get<int64_t>() >= 0
                           ? int(std::min<int64_t>(d->get<int64_t>(), 65535))
                           : 100);
    }
    auto meta = j.find("meta");
    if (meta == j.end() || !meta->is_object()) return a;
    auto tags = meta->find("frameTags");
    if (tags != meta->end()) {
        if (!tags->is_array()) bad(file, "meta.frameTags is not an array");
        size_t k = 0;
        for (const ccjsonv& t : *tags) {
            const std::string where = "meta.frameTags[" + std::to_string(k++) + "]";
            if (!t.is_object()) bad(file, where + " is not an object");
            cctag g;
            auto n = t.find("name");
            if (n == t.end() || !n->is_string()) bad(file, where + " has no text \"name\"");
            g.name = n->get<std::string>();
            g.from = whole(t, "from", where, file);
            g.to = whole(t, "to", where, file);
            // A tag may cover a single entry (from equal to to). Negative values are ruled out
            // before the cast to size_t; with 4 entries the highest "to" accepted is 3.
            if (g.from < 0 || g.from > g.to || size_t(g.to) >= a.ms.size())
                bad(file, ccfmt("%s runs over frames %d to %d of %zu", where.c_str(), g.from, g.to, a.ms.size()));
            auto d = t.find("direction");
            if (d != t.end()) {
                // -1 stands for "no match yet", so a direction that is not text is refused like an
                // unknown word. Without the member, g.dir keeps its default.
                g.dir = -1;
                for (int i = 0; i < 4; ++i)
                    if (d->is_string() && d->get<std::string>() == dirnames[i]) g.dir = i;
                if (g.dir < 0)
                    bad(file, where + " has a direction other than forward, reverse, pingpong, pingpong_reverse");
            }
            auto r = t.find("repeat");
            if (r != t.end()) {
                long v = -1;
                if (r->is_number_integer()) v = long(std::min<int64_t>(r->get<int64_t>(), 65535));
                // The count may also come as text, which must be a number to its very end: "3"
                // gives 3, while "3x" stops at the x and is refused. Empty text leaves end null
                // and is refused too.
                if (r->is_string()) {
                    const std::string& s = r->get_ref<const std::string&>();
                    char* end = nullptr;
                    v = s.empty() ? -1 : std::strtol(s.c_str(), &end, 10);
                    if (!end || *end || v > 65535) v = -1;
                }
                if (v < 0) bad(file, where + ": \"repeat\" is not a whole number from 0");
                g.repeat = int(v);
            }
            a.tags.push_back(g);
        }
    }
    auto slices = meta->find("slices");
    if (slices != meta->end() && slices->is_array())
        for (const ccjsonv& s : *slices) {
            // A slice without a name yields null here, which differs from "hotspot", so it is
            // skipped without an error. The first slice that matches ends the loop.
            if (!s.is_object() || s.value("name", ccjsonv()) != "hotspot") continue;
            auto keys = s.find("keys");
            if (keys == s.end() || !keys->is_array() || keys->empty() || !(*keys)[0].is_object() ||
                !(*keys)[0].contains("bounds") || !(*keys)[0]["bounds"].is_object())
                bad(file, "the slice hotspot has no key with \"bounds\"");
            // Only the first key counts; a hotspot that changes in later keys is not followed.
            const ccjsonv& b = (*keys)[0]["bounds"];
            const char* names[4] = {"x", "y", "w", "h"};
            for (int k = 0; k < 4; ++k) a.hot[k] = whole(b, names[k], "the slice hotspot's bounds", file);
            a.hashot = true;
            break;
        }
    return a;
}

// All eight numbers form the key, so the same sheet rectangle placed differently in its frame is a
// separate frame. Entries A, B, A shrink frames to A, B and return 0, 1, 0.
std::vector<int> ccdistinctframes(std::vector<ccframe>& frames) {
    std::map<std::tuple<int, int, int, int, int, int, int, int>, int> seen;
    std::vector<ccframe> distinct;
    std::vector<int> index;
    for (const ccframe& f : frames) {
        auto key = std::make_tuple(f.x, f.y, f.w, f.h, f.ox, f.oy, f.fw, f.fh);
        auto it = seen.find(key);
        if (it == seen.end()) {
            // The size before push_back is the position the new frame is about to take.
            it = seen.emplace(key, int(distinct.size())).first;
            distinct.push_back(f);
        }
        index.push_back(it->second);
    }
    frames = std::move(distinct);
    return index;
}

namespace {

// The scripts of c alone.
chrchar ccscriptsof(const chrchar& c) {
    chrchar s;
    std::memcpy(s.ops, c.ops, sizeof s.ops);
    std::memcpy(s.qn, c.qn, sizeof s.qn);
    return s;
}

}  // namespace

// index and a.ms are walked together without a length check, so a must hold at least as many
// durations as index has entries. scale must not be 0, as the hotspot is divided by it.
void ccapplyjsonanim(const ccjsonanim& a, const std::vector<int>& index, int scale, chrchar& c) {
    std::vector<ccshow> timeline;
    for (size_t i = 0; i < index.size(); ++i) timeline.push_back({index[i], a.ms[i]});
    // A script without a tag stays as it is (from --base, or empty).
    const chrchar before = ccscriptsof(c);
    cctagscripts(a.tags, timeline, nullptr, c);
    // Scripts whose name no tag carries get back the copy taken before cctagscripts ran, whatever
    // that call did to them.
    for (int s = 0; s < 4; ++s)
        if (std::none_of(a.tags.begin(), a.tags.end(), [&](const cctag& t) { return t.name == ccscriptnames[s]; })) {
            c.ops[s] = before.ops[s];
            c.qn[s] = before.qn[s];
        }
    if (a.hashot) {
        int* hot[4] = {&c.hotx, &c.hoty, &c.hotw, &c.hoth};
        // The division drops the remainder: 50 sheet pixels at scale 4 become 12.
        for (int k = 0; k < 4; ++k) *hot[k] = a.hot[k] / scale;
    }
}

ccjsonv cchotslices(const chrchar& c, int scale) {
    ccjsonv s = ccjsonv::array();
    if (c.hotw <= 0 || c.hoth <= 0) return s;
    ccjsonv bounds = {{"x", c.hotx * scale}, {"y", c.hoty * scale}, {"w", c.hotw * scale}, {"h", c.hoth * scale}};
    ccjsonv key = {{"frame", 0}, {"bounds", bounds}};
    // The explicit array keeps the single key inside a list, the shape in which ccreadjsonanim
    // looks for it.
    ccjsonv slice = {{"name", "hotspot"}, {"color", "#0000ffff"}, {"keys", ccjsonv::array({key})}};
    s.push_back(slice);
    return s;
}

// A tag's from and to index timeline here and go into the JSON unchanged. They point at the right
// entries only if step i ends up at position i of frames, so what the caller has already put there
// matters.
ccjsonv ccscriptframes(const chrchar& c, const cclayout& l, const std::string& name, ccjsonv& frames) {
    std::vector<ccshow> timeline;
    std::vector<cctag> tags;
    cctimeline(c, 100, timeline, tags);
    ccjsonv out = ccjsonv::array();
    for (const cctag& t : tags) {
        for (int i = t.from; i <= t.to; ++i)
            frames.push_back(
                ccframeentry(l, name + " " + std::to_string(i), timeline[size_t(i)].frame, timeline[size_t(i)].ms));
        out.push_back({{"name", t.name}, {"from", t.from}, {"to", t.to}, {"direction", "forward"}});
    }
    return out;
}
