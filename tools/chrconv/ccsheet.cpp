/*
 * Builds a character from a PNG sheet while the PNG is being read, cutting each row into the
 * frames it crosses. begin lays out the frames, from a grid or from the JSON, and settles size,
 * hotspot and scripts; row then copies pixels, and end clears leftovers and maps palette indices
 * that had to wait. room may lend the reader part of the character's own pixel buffer for its raw
 * rows, so frames are written in front of rows still to be read. ccsheetchar drives this through
 * callbacks that hold back exceptions until the reader has returned.
 */
#include "ccsheet.h"
#include <sys/mman.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include "ccgrid.h"
#include "ccjsontags.h"
#include "ccpal.h"

namespace {

// Pixels for the character, zeroed but for the raw bytes at from (raw of
// them), which the reader writes before they are read; large ones in huge
// pages where the system gives them on request, as faulting in small
// pages costs more than filling them.
uint8_t* pixels(size_t n, size_t from = 0, size_t raw = 0) {
    // The block comes from malloc or calloc, so its owner must release it with free. With raw rows
    // the zeroing is done by hand below, which leaves the raw part untouched.
    auto* p = static_cast<uint8_t*>(raw ? std::malloc(n) : std::calloc(n, 1));
    constexpr size_t huge = size_t(2) << 20;
    // Bytes up to the next 2 MiB boundary, 0 when p is on one. Only whole huge pages from there on
    // are advised: with p 16 bytes past a boundary and n of 5 MiB, that is one page. The advice
    // has to come before the memsets, which fault the pages in.
    const size_t skip = (huge - reinterpret_cast<uintptr_t>(p) % huge) % huge;
    if (p && n > skip + huge) madvise(p + skip, (n - skip) / huge * huge, MADV_HUGEPAGE);
    if (p && raw) {
        std::memset(p, 0, from);
        std::memset(p + from + raw, 0, n - from - raw);
    }
    return p;
}

// The frames of a grid of cells, row by row.
std::vector<ccframe> gridframes(const ccpnginfo& img, const chropts& o, const std::string& png) {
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
    // Taken in 64 bits, and held to 1024 below before it is narrowed to int, unless --frames gives
    // the count.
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
        // With 4 columns, frame 6 is in column 2 of row 1. The division is reached only with cells
        // to cut, so cols is not 0 here.
        int x = int(ccgridat(i % cols, o.cellw, o.margin, o.spacing)),
            y = int(ccgridat(i / cols, o.cellh, o.margin, o.spacing));
        f.push_back({x, y, o.cellw, o.cellh, 0, 0, o.cellw, o.cellh});
    }
    return f;
}

// The JSON's frames at their true size (meta.scale undone), each checked
// against the image.
std::vector<ccframe> jsonframes(const ccpnginfo& img, const ccsheetdesc& d, const std::string& json) {
    std::vector<ccframe> f = d.frames;
    const int s = d.scale;
    for (size_t i = 0; i < f.size(); ++i) {
        ccframe& r = f[i];
        // The sums are made in 64 bits so that a huge x or w from the JSON cannot wrap round and
        // pass.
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
        // Only the offsets and the full size shrink to character pixels; x, y, w and h stay in
        // sheet pixels, and putrow divides them itself. At scale 2, ox 4 and fw 16 become 2 and 8,
        // while w 12 stays 12.
        r.ox /= s;
        r.oy /= s;
        r.fw /= s;
        r.fh /= s;
    }
    return f;
}

// Frame 0 gives the size that all others must match, so the test for an empty list has to come
// first.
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
    // With count and size bounded above, the product of positive sizes is at most 1024 x 500 x 500
    // = 256000000.
    if (f.size() * size_t(f[0].fw) * size_t(f[0].fh) > limit)
        ccthrow(cccontent, name, "larger than any character read");
}

}  // namespace

void ccsheetbuilder::begin(const ccpnginfo& head) {
    info = head;
    frames = src.desc ? jsonframes(info, *src.desc, src.json) : gridframes(info, o, src.png);
    std::vector<int> entryframe;  // the JSON's entries: the frame each shows
    if (src.desc) entryframe = ccdistinctframes(frames);
    const std::string& name = src.desc ? src.json : src.png;
    checkshape(frames, name, o.limit);
    scale = src.desc ? src.desc->scale : 1;

    chrchar& r = c;
    r.frames = int(frames.size());
    r.width = frames[0].fw;
    r.height = frames[0].fh;
    // The base gives hotspot, idle data and scripts but never size or frame count. Without one the
    // hotspot spans the whole frame and each script begins with its end mark. The JSON is applied
    // afterwards, so it goes over either start.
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
    if (src.desc && src.desc->k2chr.is_null()) ccapplyjsonanim(src.desc->anim, entryframe, scale, r);
    // Checked after base and JSON have both been applied, so the final values are tested whichever
    // of them set these.
    const int hot[4] = {r.hotx, r.hoty, r.hotw, r.hoth};
    for (int v : hot)
        if (v < -999 || v > 9999)
            ccthrow(cccontent, name, ccfmt("hotspot value %d: outside the -999 to 9999 the editor loads", v));

    // One past the lowest row any frame uses: frames of height 16 at y 0 and y 32 give 48.
    for (const ccframe& f : frames) lastrow = std::max(lastrow, f.y + f.h);
    bytop.resize(frames.size());
    for (size_t k = 0; k < frames.size(); ++k) bytop[k] = k;
    // Sorted by top edge so that row can take up frames with one index that only moves forward.
    std::stable_sort(bytop.begin(), bytop.end(), [&](size_t a, size_t b) { return frames[a].y < frames[b].y; });
    // Indices are kept at once where the whole palette agrees; otherwise
    // the frames are matched once all their pixels are in.
    bool agree = true;
    for (int i = 0; i < 256 && agree; ++i) agree = ccpalagrees(info.pal, src.rgb, i);
    deferred = info.indexed && !o.keepindices && !agree;
}

// Writing begins to reach further into the buffer only where a frame starts, so testing the frame
// tops is enough. With 256 bytes a frame, stride 65 and two rows of four 16 x 16 frames, the first
// row needs a lead of 4 x 256 = 1024, the second 2048 - 16 x 65 = 1008, so lead is 1024.
uint8_t* ccsheetbuilder::room(size_t size, size_t stride) {
    // Row y writes only frames that start at or above it, below the end of
    // each; the raw rows lie lead bytes in, so that row y itself starts
    // after all of that.
    const size_t fs = c.frmsize();
    size_t reach = 0, lead = 0;
    for (size_t k : bytop) {
        reach = std::max(reach, (k + 1) * fs);
        const size_t next = size_t(frames[k].y) * stride;
        if (reach > next) lead = std::max(lead, reach - next);
    }
    const size_t have = c.total() + fs + 1, need = std::max(have, lead + size);
    // Null, here or when memory is short, is no error yet: c.pix stays empty and allocate later
    // asks for the plain size.
    if (need - have > kSheetRoom) return nullptr;
    uint8_t* p = pixels(need, lead, size);
    if (!p) return nullptr;
    // c.pix owns the block; the pointer handed to the reader only borrows from it.
    c.pix.reset(p);
    inplace = true;
    return p + lead;
}

// Does nothing once there is a buffer, so row and end can both call it, whether or not room was
// used.
void ccsheetbuilder::allocate() {
    if (c.pix) return;
    c.pix.reset(pixels(c.total() + c.frmsize() + 1));
    if (!c.pix) ccthrow(cccontent, src.desc ? src.json : src.png, "not enough memory for the character");
}

// The caller makes sure that row y lies within frame k.
void ccsheetbuilder::putrow(size_t k, int y, const uint8_t* px) {
    const ccframe& r = frames[k];
    const int s = scale, rw = r.w / s;
    // At scale 2 a frame at y 8 uses rows 8, 10, 12 and so on; the repeats between them are
    // skipped.
    if ((y - r.y) % s) return;
    const size_t fs = c.frmsize();
    uint8_t* frame = c.pix.get() + k * fs;
    // The room's raw rows lie under a trimmed frame until it is cleared.
    if (inplace && y == r.y && (rw != c.width || r.h / s != c.height)) std::memset(frame, 0, fs);
    // With oy 2, r.y 8 and scale 2, sheet row 12 goes to frame row 2 + 4 / 2 = 4.
    uint8_t* out = frame + size_t(r.oy + (y - r.y) / s) * size_t(c.width) + size_t(r.ox);
    if (info.indexed) {
        const uint8_t* in = px + size_t(r.x);
        if (s == 1)
            std::memcpy(out, in, size_t(rw));
        else
            for (int x = 0; x < rw; ++x) out[x] = in[size_t(x) * size_t(s)];
        return;
    }
    for (int x = 0; x < rw; ++x) {
        const size_t sx = size_t(r.x) + size_t(x) * size_t(s);
        const uint8_t* p = px + sx * 4;
        int i = map.index(p);
        if (i < 0)
            ccthrow(cccontent, src.png,
                    ccfmt("pixel (%zu, %d) has colour #%02x%02x%02x, which is not in the palette "
                          "(--nearest takes the nearest)",
                          sx, y, p[0], p[1], p[2]));
        out[x] = uint8_t(i);
    }
}

// Rows must come with rising y, as neither nexttop nor the dropped frames ever go back.
void ccsheetbuilder::row(int y, const uint8_t* px) {
    allocate();
    while (nexttop < bytop.size() && frames[bytop[nexttop]].y <= y) active.push_back(bytop[nexttop++]);
    // Frames still open are moved to the front of active in place, and those whose last row has
    // passed fall out.
    size_t keep = 0;
    for (size_t k : active) {
        if (y >= frames[k].y + frames[k].h) continue;
        putrow(k, y, px);
        active[keep++] = k;
    }
    active.resize(keep);
    // done counts finished frames from frame 0 up and stops at the first unfinished one, even if
    // later frames are complete.
    rowsin = y + 1;
    while (done < frames.size() && frames[done].y + frames[done].h <= rowsin) ++done;
}

void ccsheetbuilder::end() {
    allocate();
    // What the room's raw rows left behind the frames.
    if (inplace) std::memset(c.pix.get() + c.total(), 0, c.frmsize() + 1);
    if (deferred) {
        // One block of pixels for each frame, covering only its trimmed part, so the border around
        // it stays 0 and is not mapped.
        std::vector<ccindexrows> rows;
        for (size_t k = 0; k < frames.size(); ++k) {
            const ccframe& r = frames[k];
            rows.push_back({c.pix.get() + k * c.frmsize() + size_t(r.oy) * size_t(c.width) + size_t(r.ox), r.w / scale,
                            r.h / scale, size_t(c.width)});
        }
        ccbadindex bad;
        if (ccmapindexed(info.pal, src.rgb, o.nearest, false, rows.data(), rows.size(), bad) == ccindexed::refused) {
            // The blocks were added in frame order, so bad.rows is the frame's number. Its
            // position is turned back into sheet pixels for the message: x 32, scale 2 and bad.x 5
            // give 42.
            const ccframe& r = frames[bad.rows];
            const int sx = r.x + bad.x * scale, sy = r.y + bad.y * scale;
            if (bad.nocolour)
                ccthrow(cccontent, src.png,
                        ccfmt("pixel (%d, %d) has index %d, which the PNG's palette does not hold "
                              "(--keep-indices takes the indices as they are)",
                              sx, sy, bad.index));
            ccthrow(cccontent, src.png,
                    ccfmt("pixel (%d, %d) has colour #%02x%02x%02x, which is not in the palette "
                          "(--nearest takes the nearest, --keep-indices the indices as they are)",
                          sx, sy, bad.rgb[0], bad.rgb[1], bad.rgb[2]));
        }
    }
    ended = true;
}

namespace {

// Carries the builder into the reader's callbacks and the first failure back out, so that no
// exception has to pass through the reader.
struct direct {
    ccsheetbuilder& b;
    std::exception_ptr failure;
};

bool directhead(void* ctx, const ccpnginfo& info, int* want) {
    auto* d = static_cast<direct*>(ctx);
    try {
        d->b.begin(info);
        *want = d->b.rowsneeded();
        return true;
    } catch (...) {
        d->failure = std::current_exception();
        return false;
    }
}
// Needs no catch like its neighbours, since room reports failure by returning null.
uint8_t* directroom(void* ctx, size_t size, size_t stride) { return static_cast<direct*>(ctx)->b.room(size, stride); }
bool directrow(void* ctx, int y, const uint8_t* px) {
    auto* d = static_cast<direct*>(ctx);
    try {
        d->b.row(y, px);
        return true;
    } catch (...) {
        d->failure = std::current_exception();
        return false;
    }
}

}  // namespace

void ccsheetchar(std::FILE* f, const uint8_t* p, size_t n, const ccsheetsrc& src, const chropts& o, chrchar& c) {
    ccsheetbuilder b(src, o);
    direct d{b, nullptr};
    std::string why;
    int st = ccreadpng(f, p, n, o.limit, ccpngrows{directhead, directroom, directrow, &d}, why);
    // Comes before the test of st, so that the builder's own status and message win over whatever
    // the reader says about being stopped.
    if (d.failure) std::rethrow_exception(d.failure);
    if (st > 0) ccthrow(st, src.png, why);
    b.end();
    // c is assigned only after every check, so a failure leaves the caller's character as it was.
    c = std::move(b.character());
}
