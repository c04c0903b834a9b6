#include "ccjson.h"
#include <cstring>
#include "ccjsontags.h"
#include "ccscript.h"
#include "chrconv.h"

cclayout cclayoutof(const chrchar& c, int columns, int scale) {
    cclayout l;
    l.columns = columns > 0 ? columns : (c.frames < 16 ? c.frames : 16);
    l.rows = (c.frames + l.columns - 1) / l.columns;
    l.scale = scale;
    l.fw = c.width * scale;
    l.fh = c.height * scale;
    return l;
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
    meta["version"] = std::strchr(ccversion, ' ') + 1;
    meta["image"] = image;
    meta["format"] = "I8";
    meta["size"] = {{"w", l.sheetw()}, {"h", l.sheeth()}};
    meta["scale"] = std::to_string(l.scale);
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
        if (fr.ox < 0 || fr.oy < 0 || int64_t(fr.ox) + fr.w > fr.fw || int64_t(fr.oy) + fr.h > fr.fh)
            bad(file, where + ": the trimmed rectangle does not lie inside its sourceSize");
    }
    return fr;
}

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
        if (!end || *end) v = 0;
    }
    if (v < 1 || v > 4096) bad(file, "meta.scale is not a whole number from 1");
    return int(v);
}

}  // namespace

ccsheetdesc ccreadsheetjson(const std::string& text, const std::string& file) {
    ccjsonv j;
    try {
        j = ccjsonv::parse(text);
    } catch (const ccjsonv::exception& e) {  // a syntax error, or a number out of range
        std::string m = e.what();
        size_t close = m.find("] ");
        ccthrow(ccinput, file, "JSON does not parse: " + (close == std::string::npos ? m : m.substr(close + 2)));
    }
    if (!j.is_object()) bad(file, "not an object");
    ccsheetdesc d;
    auto fr = j.find("frames");
    if (fr == j.end() || !(fr->is_array() || fr->is_object())) bad(file, "no \"frames\" array or object");
    size_t i = 0;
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
            d.k2chr = *k;
        }
    }
    d.anim = ccreadjsonanim(j, file);
    return d;
}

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
            scriptop op{};
            scriptqn qn{};
            if (!ccparsetext(t->get_ref<const std::string&>(), op, qn))
                bad(file, std::string("meta.k2chr.scripts.") + ccscriptnames[s] + " holds a character above U+00FF");
            c.ops[s] = op;
            c.qn[s] = qn;
        }
    }
}
