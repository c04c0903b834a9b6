// chrconv gif: one movement script as an animated GIF, as the editor's
// preview plays it.
#include <gif_lib.h>
#include <cstring>
#include <vector>
#include "ccout.h"
#include "ccpal.h"
#include "ccscript.h"
#include "chrconv.h"

namespace {

// The GIF library's output callback: UserData is the safefile given to EGifOpen, and returning 0
// instead of n after a failed write makes the library report an error to its caller.
int onwrite(GifFileType* g, const GifByteType* p, int n) {
    auto* s = static_cast<safefile*>(g->UserData);
    safewrite(*s, p, size_t(n));
    return s->ok ? n : 0;
}

// The script gif plays: the one asked for, else the first that shows a
// frame. Throws ccfail (4) when it shows nothing.
int choosescript(const chrchar& c, int asked, const std::string& in) {
    if (asked >= 0) {
        if (!ccshowsframe(c.ops[asked], c.qn[asked], c.frames))
            ccthrow(cccontent, in, std::string("the ") + ccscriptnames[asked] + " script shows no frame");
        return asked;
    }
    for (int s = 0; s < 4; ++s)
        if (ccshowsframe(c.ops[s], c.qn[s], c.frames)) return s;
    ccthrow(cccontent, in, "no script shows a frame");
}

// Owns the encoder handle, so that an exception or early exit still closes it, and keeps the
// library's error code for the final message.
struct gifwriter {
    GifFileType* g = nullptr;
    int err = 0;
    ~gifwriter() {
        if (g) EGifCloseFile(g, &err);
    }
    bool ok(int r) {
        // The code is copied at once because it lives in g, which is gone after the close.
        if (r != GIF_OK && g) err = g->Error;
        return r == GIF_OK;
    }
};

}  // namespace

void cmdgif(const std::string& in, const std::string& out, const gifopts& o) {
    chrchar c;
    readchr(in, c);
    ccrefuseempty(c, in);
    const int script = choosescript(c, o.script, in);
    uint8_t rgb[768];
    ccloadpalette(o.palette, rgb);
    const int s = o.scale, w = c.width * s, h = c.height * s;

    // Declared before gw, so destroyed after it: when gw's destructor closes the encoder, that may
    // still write to file through onwrite.
    ccoutputs outs;
    safefile& file = outs.open(out);
    gifwriter gw;
    gw.g = EGifOpen(&file, onwrite, &gw.err);
    if (!gw.g) outs.fail(file, GifErrorString(gw.err));
    // Selects GIF89a, the version that defines the extension blocks used below.
    EGifSetGifVersion(gw.g, true);

    GifColorType colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = GifColorType{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (!map) outs.fail(file, "out of memory");
    bool ok = gw.ok(EGifPutScreenDesc(gw.g, w, h, 8, 0, map));
    // The screen descriptor call has made its own copy of the map.
    GifFreeMapObject(map);

    // Loop for ever.
    const GifByteType app[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[3] = {1, 0, 0};
    ok = ok && gw.ok(EGifPutExtensionLeader(gw.g, APPLICATION_EXT_FUNC_CODE)) &&
         gw.ok(EGifPutExtensionBlock(gw.g, sizeof app, app)) && gw.ok(EGifPutExtensionBlock(gw.g, sizeof loop, loop)) &&
         gw.ok(EGifPutExtensionTrailer(gw.g));

    std::vector<GifPixelType> line(static_cast<size_t>(w));
    bool raised = false;
    for (const ccstep& st : ccshown(c.ops[script], c.qn[script])) {
        if (!ok) break;
        GraphicsControlBlock gcb{};
        // Each frame replaces the last, also where it is transparent.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        // The file stores a delay in 16 bits, so 70000 is capped at 65535 rather than wrapping.
        gcb.DelayTime = int(st.delay > 65535 ? 65535 : st.delay);
        if (gcb.DelayTime < 2 && !o.exactdelays) {
            gcb.DelayTime = 2;  // viewers play 0 and 1 as a tenth of a second
            raised = true;
        }
        gcb.TransparentColor = o.opaque ? NO_TRANSPARENT_COLOR : 0;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        ok = gw.ok(EGifPutExtension(gw.g, GRAPHICS_EXT_FUNC_CODE, int(n), ext)) &&
             gw.ok(EGifPutImageDesc(gw.g, 0, 0, w, h, false, nullptr));
        // A frame the character does not have shows nothing, as in the preview.
        const uint8_t* frame = st.frame < c.frames ? c.pix.get() + size_t(st.frame) * c.frmsize() : nullptr;
        for (int y = 0; y < h && ok; ++y) {
            if (!frame) {
                // Index 0 is the transparent one, or with opaque set it shows as the palette's
                // first colour.
                std::memset(line.data(), 0, line.size());
            } else {
                // Integer division repeats pixels: at scale 3, output rows 6 to 8 all read source
                // row 2, and columns likewise.
                const uint8_t* src = frame + size_t(y / s) * size_t(c.width);
                for (int x = 0; x < w; ++x) line[size_t(x)] = src[x / s];
            }
            ok = gw.ok(EGifPutLine(gw.g, line.data(), w));
        }
    }
    // Taken out of gw first, so that its destructor does not close the encoder a second time.
    GifFileType* g = gw.g;
    gw.g = nullptr;
    int err = 0;
    // Closing writes the GIF's end marker and can itself fail, so it comes before the commit; an
    // earlier error keeps its place in the message.
    if (EGifCloseFile(g, &err) != GIF_OK) {
        ok = false;
        if (!gw.err) gw.err = err;
    }
    if (!ok || !file.ok) outs.fail(file, file.ok && gw.err ? GifErrorString(gw.err) : "");
    outs.commit();
    // Said once, however many delays were raised, and only after the output is committed.
    if (raised)
        std::fprintf(stderr, "chrconv: %s: delays under 2 hundredths written as 2 (--exact-delays keeps them)\n",
                     out.c_str());
}
