#include "ccsheet.h"
#include <cstdlib>
#include <cstring>
#include "ccgrid.h"
#include "ccpal.h"

namespace {

// The frames of a grid of cells, row by row.
std::vector<ccframe> gridframes(const ccimage& img, const chropts& o, const std::string& png) {
    const int cols = ccgridcount(img.width, o.cellw, o.margin, o.spacing);
    const int rows = ccgridcount(img.height, o.cellh, o.margin, o.spacing);
    if (cols < 0 || rows < 0) {
        if (o.margin || o.spacing)
            ccthrow(ccinput, png,
                    ccfmt("--frame %dx%d with --margin %d and --spacing %d does not fit the %d x %d sheet", o.cellw,
                          o.cellh, o.margin, o.spacing, img.width, img.height));
        ccthrow(ccinput, png,
                ccfmt("--frame %dx%d does not divide the %d x %d sheet", o.cellw, o.cellh, img.width, img.height));
    }
    const int64_t cells = int64_t(cols) * rows;
    if (o.frames > cells)
        ccthrow(
            ccinput, png,
            ccfmt("--frames %d: the sheet holds %lld cells of %dx%d", o.frames, (long long)cells, o.cellw, o.cellh));
    if (cells > 1024 && o.frames == 0)
        ccthrow(cccontent, png, ccfmt("%lld frames: more than the 1024 the editor loads", (long long)cells));
    const int n = o.frames ? o.frames : int(cells);
    std::vector<ccframe> f;
    for (int i = 0; i < n; ++i) {
        int x = int(ccgridat(i % cols, o.cellw, o.margin, o.spacing)),
            y = int(ccgridat(i / cols, o.cellh, o.margin, o.spacing));
        f.push_back({x, y, o.cellw, o.cellh, 0, 0, o.cellw, o.cellh});
    }
    return f;
}

// The JSON's frames at their true size (meta.scale undone), each checked
// against the image.
std::vector<ccframe> jsonframes(const ccimage& img, const ccsheetdesc& d, const std::string& json) {
    std::vector<ccframe> f = d.frames;
    const int s = d.scale;
    for (size_t i = 0; i < f.size(); ++i) {
        ccframe& r = f[i];
        if (r.x < 0 || r.y < 0 || int64_t(r.x) + r.w > img.width || int64_t(r.y) + r.h > img.height)
            ccthrow(ccinput, json,
                    ccfmt("JSON does not fit the image: frame %zu (%d, %d, %d x %d) lies outside the %d x %d sheet", i,
                          r.x, r.y, r.w, r.h, img.width, img.height));
        const int parts[6] = {r.x, r.y, r.w, r.h, r.ox, r.oy};
        bool whole = r.fw % s == 0 && r.fh % s == 0;
        for (int v : parts) whole = whole && v % s == 0;
        if (!whole)
            ccthrow(ccinput, json,
                    ccfmt("JSON does not fit the image: frame %zu is not made of %dx%d pixels (meta.scale %d)", i, s, s,
                          s));
        r.ox /= s;
        r.oy /= s;
        r.fw /= s;
        r.fh /= s;
    }
    return f;
}

void checkshape(const std::vector<ccframe>& f, const std::string& name, size_t limit) {
    if (f.empty()) ccthrow(cccontent, name, "no frames");
    if (f.size() > 1024) ccthrow(cccontent, name, ccfmt("%zu frames: more than the 1024 the editor loads", f.size()));
    for (size_t i = 1; i < f.size(); ++i)
        if (f[i].fw != f[0].fw || f[i].fh != f[0].fh)
            ccthrow(cccontent, name,
                    ccfmt("frames of different sizes: frame 0 is %dx%d, frame %zu is %dx%d", f[0].fw, f[0].fh, i,
                          f[i].fw, f[i].fh));
    if (f[0].fw > 500 || f[0].fh > 500)
        ccthrow(cccontent, name, ccfmt("frames of %dx%d: over the 500 x 500 the editor loads", f[0].fw, f[0].fh));
    if (f[0].fw == 0 || f[0].fh == 0)
        ccthrow(cccontent, name, ccfmt("a character without pixels: frames of %dx%d", f[0].fw, f[0].fh));
    if (f.size() * size_t(f[0].fw) * size_t(f[0].fh) > limit)
        ccthrow(cccontent, name, "larger than any character read");
}

// Frame k of f into dst (the frame's pixels, zeros where a trimmed frame
// leaves them).
void fillframe(const ccsheetsrc& src, ccpixmap& map, const ccframe& r, int s, int width, uint8_t* dst) {
    const ccimage& img = *src.img;
    const size_t iw = size_t(img.width);
    const int rw = r.w / s, rh = r.h / s;
    for (int y = 0; y < rh; ++y) {
        uint8_t* out = dst + size_t(r.oy + y) * size_t(width) + size_t(r.ox);
        const size_t sy = size_t(r.y) + size_t(y) * size_t(s);
        if (img.indexed) {
            const uint8_t* in = img.px.data() + sy * iw + size_t(r.x);
            if (s == 1)
                std::memcpy(out, in, size_t(rw));
            else
                for (int x = 0; x < rw; ++x) out[x] = in[size_t(x) * size_t(s)];
            continue;
        }
        for (int x = 0; x < rw; ++x) {
            const size_t sx = size_t(r.x) + size_t(x) * size_t(s);
            const uint8_t* p = img.px.data() + (sy * iw + sx) * 4;
            int i = map.index(p);
            if (i < 0)
                ccthrow(cccontent, src.png,
                        ccfmt("pixel (%zu, %zu) has colour #%02x%02x%02x, which is not in the palette "
                              "(--nearest takes the nearest)",
                              sx, sy, p[0], p[1], p[2]));
            out[x] = uint8_t(i);
        }
    }
}

}  // namespace

void ccsheetbuilder::begin() {
    const ccimage& img = *src.img;
    frames = src.desc ? jsonframes(img, *src.desc, src.json) : gridframes(img, o, src.png);
    const std::string& name = src.desc ? src.json : src.png;
    checkshape(frames, name, o.limit);
    scale = src.desc ? src.desc->scale : 1;

    chrchar& r = c;
    r.frames = int(frames.size());
    r.width = frames[0].fw;
    r.height = frames[0].fh;
    r.pix.reset(static_cast<uint8_t*>(std::calloc(r.total() + r.frmsize() + 1, 1)));
    if (!r.pix) ccthrow(cccontent, name, "not enough memory for the character");
    if (src.base) {
        r.hotx = src.base->hotx;
        r.hoty = src.base->hoty;
        r.hotw = src.base->hotw;
        r.hoth = src.base->hoth;
        std::memcpy(r.idle, src.base->idle, sizeof r.idle);
        std::memcpy(r.ops, src.base->ops, sizeof r.ops);
        std::memcpy(r.qn, src.base->qn, sizeof r.qn);
    } else {
        r.hotw = r.width;
        r.hoth = r.height;
        for (scriptop& op : r.ops) op.list[0] = 255;
    }
    if (src.desc && !src.desc->k2chr.is_null()) ccapplyk2chr(src.desc->k2chr, r, src.json);
    const int hot[4] = {r.hotx, r.hoty, r.hotw, r.hoth};
    for (int v : hot)
        if (v < -999 || v > 9999)
            ccthrow(cccontent, name, ccfmt("hotspot value %d: outside the -999 to 9999 the editor loads", v));
}

size_t ccsheetbuilder::fill(int rows) {
    for (; next < frames.size() && frames[next].y + frames[next].h <= rows; ++next)
        fillframe(src, map, frames[next], scale, c.width, c.pix.get() + next * c.frmsize());
    return next * c.frmsize();
}

void ccsheetchar(const ccsheetsrc& src, const chropts& o, chrchar& c) {
    ccsheetbuilder b(src, o);
    b.begin();
    b.fill(src.img->height);
    c = std::move(b.character());
}
