/*
 * Writes the JSON description of a character's sheet and reads such descriptions back. For
 * writing, a cclayout places the frames, and ccsheetjson lists an entry for each and stores
 * hotspot, idle frames and scripts under meta.k2chr. For reading, builder makes a document from
 * the parser's events under fixed limits, and describe checks it and fills a ccsheetdesc. The
 * k2chr object is carried along as it is until ccapplyk2chr checks it and writes it into a
 * chrchar.
 */
#include "ccjson.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "ccjsontags.h"
#include "ccscript.h"
#include "chrconv.h"

namespace {

// The column count whose sheet has the shortest longer side; of those the
// smallest sheet, and of those the widest.
int squarest(int frames, int64_t framew, int64_t frameh) {
    int best = 1;
    int64_t side = INT64_MAX, area = INT64_MAX;
    for (int c = 1; c <= frames; ++c) {
        const int64_t w = c * framew, h = (frames + c - 1) / c * frameh, s = std::max(w, h);
        // The <= lets a later, wider count win a tie. For 5 frames of 10 x 10, 2 columns give 20 x
        // 30 and 3 give 30 x 20: same longer side, same area, so 3 is kept; 4 columns give a side
        // of 40 and lose.
        if (s < side || (s == side && w * h <= area)) {
            best = c;
            side = s;
            area = w * h;
        }
    }
    return best;
}

}  // namespace

// Sizes in l are in sheet pixels, already scaled. A columns of 0 or less asks for the squarest
// layout, which has at least one column, so the division below never meets a zero. Rows round up:
// 7 frames in 3 columns give (7 + 2) / 3 = 3.
cclayout cclayoutof(const chrchar& c, int columns, int scale) {
    cclayout l;
    l.scale = scale;
    l.fw = c.width * scale;
    l.fh = c.height * scale;
    l.columns = columns > 0 ? columns : squarest(c.frames, l.fw, l.fh);
    l.rows = (c.frames + l.columns - 1) / l.columns;
    return l;
}

std::string ccsheetrefused(const cclayout& l, bool defaulted) {
    const int64_t w = l.sheetw64(), h = l.sheeth64();
    // Taken from the default options of chr, so the limit for writing follows the one for reading.
    const size_t readable = chropts{}.limit;
    if (uint64_t(w) * uint64_t(h) > readable)
        return ccfmt("a sheet of %lld x %lld pixels, more than the %zu pixels chr reads back", (long long)w,
                     (long long)h, readable);
    // The side limit binds a layout chosen by squarest alone; the pixel limit above holds for a
    // column count the user gave too.
    if (defaulted && std::max(w, h) > ccsheetside)
        return ccfmt(
            "a sheet of %lld x %lld pixels at its squarest, over the %d a side that image readers take "
            "(--columns N writes it all the same)",
            (long long)w, (long long)h, ccsheetside);
    return "";
}

ccjsonv cck2chr(const chrchar& c) {
    ccjsonv k;
    k["hotspot"] = {{"x", c.hotx}, {"y", c.hoty}, {"w", c.hotw}, {"h", c.hoth}};
    ccjsonv idle, scripts;
    for (int s = 0; s < 4; ++s) {
        idle[ccscriptnames[s]] = c.idle[s];
        scripts[ccscriptnames[s]] = cctextof(c.ops[s], c.qn[s]);
    }
    k["idle"] = idle;
    k["scripts"] = scripts;
    return k;
}

namespace {

// How long frame i shows: the waits behind it in the first script that
// shows it, 10 ms a unit; 100 ms when none does.
std::vector<int64_t> durations(const chrchar& c) {
    // -1 marks a frame no script has shown yet, so the first step to show it decides, with the
    // scripts taken in order 0 to 3. A delay of 12 gives 120 ms; a delay of 0 stays 0 and does not
    // become 100.
    std::vector<int64_t> ms(size_t(c.frames), -1);
    for (int s = 0; s < 4; ++s)
        for (const ccstep& st : ccshown(c.ops[s], c.qn[s]))
            if (st.frame < c.frames && ms[size_t(st.frame)] < 0) ms[size_t(st.frame)] = int64_t(st.delay) * 10;
    for (int64_t& m : ms)
        if (m < 0) m = 100;
    return ms;
}

// Scripts whose frames are from, from + 1, ..., to.
ccjsonv frametags(const chrchar& c) {
    ccjsonv tags = ccjsonv::array();
    for (int s = 0; s < 4; ++s) {
        std::vector<int> f = ccframesof(c.ops[s], c.qn[s]);
        // In an unbroken run the last frame is the highest, so testing it alone keeps a tag inside
        // the sheet. Frames 4, 5, 6 give a tag from 4 to 6, frames 4, 6 give none, and a single
        // frame counts as a run.
        if (f.empty() || f.back() >= c.frames) continue;
        bool run = true;
        for (size_t i = 1; i < f.size() && run; ++i) run = f[i] == f[i - 1] + 1;
        if (run)
            tags.push_back(
                {{"name", ccscriptnames[s]}, {"from", f.front()}, {"to", f.back()}, {"direction", "forward"}});
    }
    return tags;
}

}  // namespace

ccjsonv ccframeentry(const cclayout& l, const std::string& filename, int frame, int64_t ms) {
    // Frames fill the sheet row by row: with 4 columns, frame 6 goes to column 2 of row 1, both
    // counted from 0.
    const int64_t x = l.cellx(frame % l.columns), y = l.celly(frame / l.columns);
    return {{"filename", filename},
            {"frame", {{"x", x}, {"y", y}, {"w", l.fw}, {"h", l.fh}}},
            {"rotated", false},
            {"trimmed", false},
            {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", l.fw}, {"h", l.fh}}},
            {"sourceSize", {{"w", l.fw}, {"h", l.fh}}},
            {"duration", ms}};
}

std::string ccsheetjson(const chrchar& c, const cclayout& l, const std::string& name, const std::string& image,
                        bool scriptframes) {
    ccjsonv frames = ccjsonv::array();
    std::vector<int64_t> ms = durations(c);
    for (int i = 0; i < c.frames; ++i)
        frames.push_back(ccframeentry(l, name + " " + std::to_string(i), i, ms[size_t(i)]));
    ccjsonv meta;
    meta["app"] = "chrconv";
    // The part of ccversion after its space, "0.1". The space has to stay in that string, or
    // strchr returns null.
    meta["version"] = std::strchr(ccversion, ' ') + 1;
    meta["image"] = image;
    meta["format"] = "I8";
    meta["size"] = {{"w", l.sheetw()}, {"h", l.sheeth()}};
    meta["scale"] = std::to_string(l.scale);
    // frames is passed to ccscriptframes here and copied into j further down; the copy has to come
    // later for changes made to it by this call to reach the output.
    meta["frameTags"] = scriptframes ? ccscriptframes(c, l, name, frames) : frametags(c);
    meta["slices"] = cchotslices(c, l.scale);
    meta["k2chr"] = cck2chr(c);
    ccjsonv j;
    j["frames"] = frames;
    j["meta"] = meta;
    return j.dump(1) + "\n";
}

namespace {

[[noreturn]] void bad(const std::string& file, const std::string& what) {
    ccthrow(ccinput, file, "JSON does not fit: " + what);
}

int intof(const ccjsonv& o, const char* key, const std::string& where, const std::string& file) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) bad(file, where + " has no whole number \"" + key + "\"");
    // The parser stores numbers without a minus sign as unsigned, so each kind is compared in its
    // own type. Read as int64_t, 18446744073709551615 would turn into -1 and pass.
    if (it->is_number_unsigned() ? it->get<uint64_t>() > 0x7fffffffu
                                 : (it->get<int64_t>() > 0x7fffffff || it->get<int64_t>() < -0x7fffffffLL - 1))
        bad(file, where + ": \"" + key + "\" is out of range");
    return int(it->get<int64_t>());
}

const ccjsonv& objectof(const ccjsonv& o, const char* key, const std::string& where, const std::string& file) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_object()) bad(file, where + " has no object \"" + key + "\"");
    return *it;
}

// x, y, w and h are the rectangle in the sheet; ox, oy, fw and fh say where it lies in the whole
// frame and how large that is. An untrimmed frame is its own rectangle. A trimmed one of 10 x 12
// at 3, 2 in a 16 x 16 source fits, as 13 and 14 stay within 16.
ccframe frameof(const ccjsonv& f, const std::string& where, const std::string& file) {
    if (!f.is_object()) bad(file, where + " is not an object");
    const ccjsonv& r = objectof(f, "frame", where, file);
    ccframe fr{};
    fr.x = intof(r, "x", where + " frame", file);
    fr.y = intof(r, "y", where + " frame", file);
    fr.w = intof(r, "w", where + " frame", file);
    fr.h = intof(r, "h", where + " frame", file);
    if (fr.w < 0 || fr.h < 0) bad(file, where + " has a negative size");
    auto rot = f.find("rotated");
    if (rot != f.end() && rot->is_boolean() && rot->get<bool>()) bad(file, where + " is rotated, which is not read");
    fr.fw = fr.w;
    fr.fh = fr.h;
    auto trim = f.find("trimmed");
    if (trim != f.end() && trim->is_boolean() && trim->get<bool>()) {
        const ccjsonv& ss = objectof(f, "spriteSourceSize", where, file);
        const ccjsonv& so = objectof(f, "sourceSize", where, file);
        fr.ox = intof(ss, "x", where + " spriteSourceSize", file);
        fr.oy = intof(ss, "y", where + " spriteSourceSize", file);
        fr.fw = intof(so, "w", where + " sourceSize", file);
        fr.fh = intof(so, "h", where + " sourceSize", file);
        // Added as int64_t, since two values near the top of int would overflow.
        if (fr.ox < 0 || fr.oy < 0 || int64_t(fr.ox) + fr.w > fr.fw || int64_t(fr.oy) + fr.h > fr.fh)
            bad(file, where + ": the trimmed rectangle does not lie inside its sourceSize");
    }
    return fr;
}

// Accepts a number or a string such as "2", the form ccsheetjson writes; a missing scale is 1.
// Whatever cannot be read leaves v at 0, which the range check turns into an error.
int scaleof(const ccjsonv& meta, const std::string& file) {
    auto it = meta.find("scale");
    if (it == meta.end()) return 1;
    long v = 0;
    if (it->is_number_integer()) {
        v = long(it->get<int64_t>());
    } else if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        char* end = nullptr;
        v = s.empty() ? 0 : std::strtol(s.c_str(), &end, 10);
        // end is still null for an empty string, and points at the rest when digits do not fill
        // the whole text, as in "2x" or "1.5".
        if (!end || *end) v = 0;
    }
    if (v < 1 || v > 4096) bad(file, "meta.scale is not a whole number from 1");
    return int(v);
}

}  // namespace

namespace {

// Builds the document through the parser's SAX interface, which lets it
// keep every entry of a hash-form "frames" object, repeated names too (a
// plain parse keeps one of them), and stop early: at the first frame over
// the most a character holds, a nesting deeper than any sheet's JSON, or
// more values than any sheet's JSON needs.
class builder : public nlohmann::json_sax<ccjsonv> {
public:
    builder() {}
    builder(const builder&) = delete;
    builder& operator=(const builder&) = delete;
    ccjsonv root;
    int status = 0;   // why the build stopped, when it did
    std::string why;  // and in words

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t v, const string_t&) override { return add(v); }
    bool string(string_t& v) override { return add(std::move(v)); }
    bool binary(binary_t& v) override { return add(ccjsonv::binary(std::move(v))); }
    bool start_object(std::size_t) override { return open(ccjsonv::object()); }
    bool start_array(std::size_t) override { return open(ccjsonv::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        name = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        // "[json.exception.parse_error.101] parse error at ...": without the id
        std::string m = e.what();
        size_t close = m.find("] ");
        return stop(ccinput, "JSON does not parse: " + (close == std::string::npos ? m : m.substr(close + 2)));
    }

private:
    struct level {
        // Points into the tree under root. It stays valid because only the innermost open
        // container grows: when its storage moves, the children that move with it are already
        // closed.
        ccjsonv* v;
        bool frames;  // the top-level "frames"
    };
    std::vector<level> stack;  // the open arrays and objects, outermost first
    // Has to be used before a nested object's keys overwrite it, so place and open read it at
    // once.
    std::string name;          // the key of the next member
    size_t values = 0;

    bool stop(int st, const std::string& w) {
        // The first reason is kept. Returning false makes the parser stop.
        if (!status) {
            status = st;
            why = w;
        }
        return false;
    }
    // Places v in the open container (or as the root); null when stopped.
    ccjsonv* place(ccjsonv&& v) {
        // Counts containers as well as plain values, wherever they are nested.
        if (++values > ccjsonmaxvalues) {
            stop(ccinput,
                 ccfmt("JSON of more than %zu values, more than any sheet's description holds", ccjsonmaxvalues));
            return nullptr;
        }
        if (stack.empty()) {
            root = std::move(v);
            return &root;
        }
        level& top = stack.back();
        // Tested before adding, so "frames" never holds more than ccjsonmaxentries, whether it is
        // an array or an object.
        if (top.frames && top.v->size() == size_t(ccjsonmaxentries)) {
            stop(cccontent, ccfmt("more than the %d frame entries of a sheet of the most frames the editor loads "
                                  "(%d) and an entry for every step of its scripts",
                                  ccjsonmaxentries, kChrMaxFrames));
            return nullptr;
        }
        if (top.v->is_array()) {
            top.v->push_back(std::move(v));
            return &top.v->back();
        }
        ccjsonv::object_t& o = top.v->get_ref<ccjsonv::object_t&>();
        if (top.frames) {  // every entry, in file order
            // Appending through the base container skips the object's search for an equal key, so
            // two entries named "a" stay two frames.
            auto& all = static_cast<ccjsonv::object_t::Container&>(o);
            all.emplace_back(name, std::move(v));
            return &all.back().second;
        }
        ccjsonv& slot = o[name];  // elsewhere the last of a repeated name
        slot = std::move(v);
        return &slot;
    }
    bool add(ccjsonv&& v) { return place(std::move(v)) != nullptr; }
    bool open(ccjsonv&& v) {
        if (stack.size() >= size_t(ccjsonmaxdepth))
            return stop(ccinput,
                        ccfmt("JSON nested more than %d deep, deeper than any sheet's description", ccjsonmaxdepth));
        // A stack of one means the new container sits directly in the root, so a "frames" inside
        // meta gets no special treatment. It is worked out before place, while the stack still
        // describes the parent.
        const bool frames = stack.size() == 1 && name == "frames" && stack[0].v->is_object();
        ccjsonv* p = place(std::move(v));
        if (!p) return false;
        stack.push_back({p, frames});
        return true;
    }
    bool close() {
        stack.pop_back();
        return true;
    }
};

}  // namespace

namespace {

ccsheetdesc describe(const builder& b, bool parsed, const std::string& file) {
    // A stop by builder brings its own status; without one, a failed parse counts as ccinput.
    if (!parsed || b.status) ccthrow(b.status ? b.status : ccinput, file, b.why);
    const ccjsonv& j = b.root;
    if (!j.is_object()) bad(file, "not an object");
    ccsheetdesc d;
    auto fr = j.find("frames");
    if (fr == j.end() || !(fr->is_array() || fr->is_object())) bad(file, "no \"frames\" array or object");
    size_t i = 0;
    // Works for both forms, in file order; the messages name a frame by its index in an array and
    // by its key in an object.
    for (auto it = fr->begin(); it != fr->end(); ++it, ++i) {
        std::string where = fr->is_array() ? "frame " + std::to_string(i) : "frame \"" + it.key() + "\"";
        d.frames.push_back(frameof(*it, where, file));
    }
    auto meta = j.find("meta");
    if (meta != j.end()) {
        if (!meta->is_object()) bad(file, "\"meta\" is not an object");
        d.scale = scaleof(*meta, file);
        auto k = meta->find("k2chr");
        if (k != meta->end()) {
            if (!k->is_object()) bad(file, "meta.k2chr is not an object");
            // Only copied here; its members are checked when ccapplyk2chr runs.
            d.k2chr = *k;
        }
    }
    d.anim = ccreadjsonanim(j, file);
    return d;
}

}  // namespace

// The length is known here, so an oversized text is refused before any parsing.
ccsheetdesc ccreadsheetjson(const std::string& text, const std::string& file) {
    if (text.size() > ccjsonmaxbytes) ccthrow(ccinput, file, ccjsontoobig(text.size()));
    builder b;
    bool parsed = ccjsonv::sax_parse(text, &b);
    return describe(b, parsed, file);
}

ccsheetdesc ccreadsheetjson(std::FILE* f, const std::string& file) {
    builder b;
    bool parsed = ccjsonv::sax_parse(f, &b);
    // Comes before describe, because a read that breaks off looks to the parser like cut-off JSON
    // and would be reported as a parse error.
    if (std::ferror(f)) ccthrow(ccinput, file, "cannot be read");
    return describe(b, parsed, file);
}

std::string ccjsontoobig(uint64_t bytes) {
    return ccfmt("a JSON of %llu bytes, more than the %zu MB a sheet's description may hold", (unsigned long long)bytes,
                 ccjsonmaxbytes >> 20);
}

// Each of hotspot, idle and scripts may be missing and then leaves c as it was, but one that is
// there must be complete: all four hotspot numbers, or an entry for each of the four scripts.
// Members are written one after another, so c may be partly changed when this throws.
void ccapplyk2chr(const ccjsonv& k, chrchar& c, const std::string& file) {
    auto hs = k.find("hotspot");
    if (hs != k.end()) {
        const ccjsonv& h = objectof(k, "hotspot", "meta.k2chr", file);
        c.hotx = intof(h, "x", "meta.k2chr.hotspot", file);
        c.hoty = intof(h, "y", "meta.k2chr.hotspot", file);
        c.hotw = intof(h, "w", "meta.k2chr.hotspot", file);
        c.hoth = intof(h, "h", "meta.k2chr.hotspot", file);
    }
    if (k.find("idle") != k.end()) {
        const ccjsonv& idle = objectof(k, "idle", "meta.k2chr", file);
        for (int s = 0; s < 4; ++s) c.idle[s] = intof(idle, ccscriptnames[s], "meta.k2chr.idle", file);
    }
    if (k.find("scripts") != k.end()) {
        const ccjsonv& sc = objectof(k, "scripts", "meta.k2chr", file);
        for (int s = 0; s < 4; ++s) {
            auto t = sc.find(ccscriptnames[s]);
            if (t == sc.end() || !t->is_string())
                bad(file, std::string("meta.k2chr.scripts has no text \"") + ccscriptnames[s] + "\"");
            // Parsed into locals, so a text that is refused leaves this script of c untouched.
            scriptop op{};
            scriptqn qn{};
            ccfail f = ccparsetext(t->get_ref<const std::string&>(), op, qn);
            // Text that does not parse is reported as JSON that does not fit; other failures keep
            // the status ccparsetext gave them.
            if (f.status == ccinput) bad(file, std::string("meta.k2chr.scripts.") + ccscriptnames[s] + " " + f.msg);
            if (f.status) ccthrow(f.status, file, std::string("meta.k2chr.scripts.") + ccscriptnames[s] + " " + f.msg);
            c.ops[s] = op;
            c.qn[s] = qn;
        }
    }
}
