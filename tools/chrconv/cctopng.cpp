// chrconv png: a character as an 8-bit indexed PNG sheet and its JSON.
#include <cstring>
#include "ccjson.h"
#include "ccout.h"
#include "ccpal.h"
#include "ccpng.h"
#include "chrconv.h"

namespace {

// Context for sheetrow, handed through ccwritepng as a void pointer. It borrows the character,
// which must outlive the write.
struct sheetrows {
    const chrchar* c;
    cclayout l;
};

// Row y of the sheet: for each column the frame's row, each pixel
// repeated scale times; cells behind the last frame are index 0.
void sheetrow(const void* ctx, int y, uint8_t* row) {
    const sheetrows& r = *static_cast<const sheetrows*>(ctx);
    const chrchar& c = *r.c;
    const int s = r.l.scale, step = r.l.fh + r.l.spacing, inner = y - r.l.margin;
    const bool gaps = r.l.margin || r.l.spacing;
    if (gaps) std::memset(row, 0, size_t(r.l.sheetw()));
    if (inner < 0 || inner % step >= r.l.fh || inner / step >= r.l.rows) return;  // a margin or a spacing
    const int cellrow = inner / step, fy = (inner % step) / s;
    for (int col = 0; col < r.l.columns; ++col) {
        uint8_t* out = row + size_t(r.l.cellx(col));
        int f = cellrow * r.l.columns + col;
        if (f >= c.frames) {
            std::memset(out, 0, size_t(r.l.fw));
            continue;
        }
        const uint8_t* src = c.pix.get() + size_t(f) * c.frmsize() + size_t(fy) * size_t(c.width);
        if (s == 1) {
            std::memcpy(out, src, size_t(c.width));
        } else {
            for (int x = 0; x < c.width; ++x) std::memset(out + size_t(x) * s, src[x], size_t(s));
        }
    }
}

}  // namespace

void ccrefuseempty(const chrchar& c, const std::string& in) {
    if (c.frames <= 0 || c.width <= 0 || c.height <= 0)
        ccthrow(cccontent, ccinname(in),
                ccfmt("a character without pixels (%d frames of %d x %d), which no image can hold", c.frames, c.width,
                      c.height));
}

void cmdpng(const std::string& in, const std::string& out, const pngopts& o) {
    chrchar c;
    readchr(in, c);
    ccrefuseempty(c, in);
    uint8_t rgb[768];
    ccloadpalette(o.palette, rgb);
    cclayout l = cclayoutof(c, o.columns, o.scale);
    l.margin = o.margin;
    l.spacing = o.spacing;
    std::string why = ccsheetrefused(l, o.columns == 0);
    if (!why.empty()) ccthrow(cccontent, ccinname(in), why);

    std::string jsonpath = ccsheetjsonpath(out, o);
    std::string json;
    // The frames' names come from the character's file, else the sheet's.
    const std::string name = in != "-" ? ccstem(in) : out != "-" ? ccstem(out) : "sheet";
    if (!o.nojson) json = ccsheetjson(c, l, name, out != "-" ? ccbasename(out) : "", o.scriptframes);

    // Both outputs are opened before either is written.
    ccoutputs outs;
    safefile& png = outs.open(out);
    safefile* js = o.nojson ? nullptr : &outs.open(jsonpath);
    sheetrows rows{&c, l};
    if (!ccwritepng(png, l.sheetw(), l.sheeth(), rgb, !o.opaque, sheetrow, &rows, why) || !png.ok) outs.fail(png, why);
    if (js) {
        safewrite(*js, json.data(), json.size());
        if (!js->ok) outs.fail(*js);
    }
    outs.commit();
}
