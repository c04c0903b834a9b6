// Reading .aseprite files into characters.
#include <sys/stat.h>
#include <zlib.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include "ccanim.h"
#include "ccase.h"
#include "ccasecolour.h"
#include "cccores.h"
#include "ccjson.h"

namespace {

// A bounds-checked little-endian cursor over bytes.
struct asein {
    const uint8_t* p;
    size_t n, at = 0;
    // Once a read fails, ok stays false and later reads return 0 without moving, so a caller can
    // read several fields in a row and test ok once.
    bool ok = true;
    // If at were past n, n - at would wrap round to a huge number, hence the second test.
    // Comparing k with what is left also avoids an overflow in at + k.
    bool has(size_t k) const { return ok && n - at >= k && at <= n; }
    unsigned u8() {
        if (!has(1)) return ok = false, 0;
        return p[at++];
    }
    unsigned u16() {
        // The low byte is read in a statement of its own because C++ does not fix the order in
        // which the operands of | are evaluated.
        unsigned a = u8();
        return a | u8() << 8;
    }
    uint32_t u32() {
        uint32_t a = u16();
        return a | uint32_t(u16()) << 16;
    }
    // The cast to 16 bits brings the sign back: the bytes FD FF give -3.
    int s16() { return int16_t(uint16_t(u16())); }
    int32_t s32() { return int32_t(u32()); }
    void skip(size_t k) {
        if (!has(k))
            ok = false;
        else
            at += k;
    }
    std::string str() {
        size_t k = u16();
        if (!has(k)) return ok = false, std::string();
        std::string s(reinterpret_cast<const char*>(p + at), k);
        at += k;
        return s;
    }
};

// level is the depth of nesting and parent the index in layers of the enclosing group, or -1 at
// the top. A parent comes earlier than its children, so a walk up the parents ends.
struct aselayer {
    unsigned flags, type, level, blend, opacity;
    int parent;
    std::string name;
};

// A cel's image, cut to the sprite: its place on the sprite and its
// pixels there (depth / 8 bytes each).
struct asecel {
    int x = 0, y = 0, w = 0, h = 0;
    int z = 0;
    unsigned opacity = 255;
    std::vector<uint8_t> px;
    uint8_t* home = nullptr;  // else its pixels are those of the picture it alone makes
    const uint8_t* pixels() const { return home ? home : px.data(); }
    // Where its pixels are in the file, decoded once the file is read: the
    // data, the whole image's size, and where the part on the sprite begins.
    const uint8_t* data = nullptr;
    // The bytes from data to the end of its chunk. data points into the buffer given to read,
    // which must stay in place until finish has decoded the cels.
    size_t len = 0;
    int fullw = 0, fullh = 0, x0 = 0, y0 = 0, frame = 0;
    bool zipped = false;
};

// Runs job(0) .. job(n - 1) on the idle cores; the exception of the
// lowest index that threw, if any, is rethrown.
void parallel(size_t n, const std::function<void(size_t)>& job) {
    // Each job writes only its own slot, so no lock is needed, and no exception leaves the job on
    // a worker thread.
    std::vector<std::exception_ptr> failed(n);
    ccshare(n, [&](size_t i) {
        try {
            job(i);
        } catch (...) {
            failed[i] = std::current_exception();
        }
    });
    // Going through the slots by index makes the reported error independent of which thread failed
    // first.
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}
// A cel of the frame being read: its image and whether it is a link.
struct framecel {
    int layer;
    int id;  // the image: an index in the reader's cels
    bool link;
    int z;
};

class asereader {
public:
    asereader(const ccaseopts& o, const std::string& name) : o(o), name(name) {}
    // Works in two passes: the frames are parsed in order, which only notes where pixels are and
    // which cels make up each picture, then finish decodes and draws everything.
    void read(const uint8_t* p, size_t n, chrchar& c, ccaseinfo* info);

private:
    [[noreturn]] void damaged(const std::string& what) const {
        ccthrow(ccinput, name, "not a readable .aseprite file: " + what);
    }
    [[noreturn]] void refuse(const std::string& what) const { ccthrow(cccontent, name, what); }
    void header(asein& in);
    void frame(asein& in, int f);
    void chunk(asein& in, unsigned type, int f);
    void palette(asein& in);
    void oldpalette(asein& in, bool six);
    void layer(asein& in);
    void readcel(asein& in, size_t end, int f);
    void readimage(asein& in, size_t end, asecel& cel, bool zipped, int f);
    void decode(asecel& cel) const;
    void paint(size_t i);
    void tags(asein& in);
    void slice(asein& in);
    void composite(int f);
    bool shown(int layer) const;
    void checkdraw(int layer, const asecel& cel, int f) const;
    void draw(const asecel& cel, const aselayer& l, uint8_t* out, std::vector<uint8_t>* op0) const;
    void finish(chrchar& c);

    ccaseopts o;
    std::string name;
    int width = 0, height = 0, depth = 0, frames = 0, speed = 0;
    unsigned hflags = 0, transparent = 0;
    uint8_t pal[1024] = {};  // RGBA
    bool newpal = false;     // a current palette chunk was read
    int palcount = 256;      // its entries
    std::vector<aselayer> layers;
    std::vector<asecel> cels;
    std::map<std::pair<int, int>, int> celat;  // (layer, frame) -> cel
    std::vector<framecel> now;                 // the cels of this frame
    size_t stored = 0;                         // pixels held by cels
    // Pictures: the character's frames in order of first use: the cels each
    // draws in order, and the first frame that shows it. Drawn into pix
    // once the file is read (indexed: the sprite's indices until finish
    // decides whether they stay).
    std::vector<std::vector<framecel>> picdraw;
    std::vector<int> picframe;
    chrpixels pix;
    std::vector<std::vector<uint8_t>> opaque0;  // indexed: where a drawn 0 is
    std::map<std::vector<int>, int> picof;      // the visible cels -> picture
    std::vector<ccshow> timeline;               // what each frame shows, and how long
    std::vector<cctag> tagl;
    bool hasslice = false;
    int hot[4] = {};
    // spriteowner is true while a user data chunk would belong to the sprite itself, that is,
    // after a palette chunk of frame 0 and before a chunk that can own user data.
    bool spriteowner = false, hasuser = false;
    std::string user;
};

void asereader::header(asein& in) {
    in.u32();
    // Testing ok as well catches a file too short to hold the magic number, even an empty one.
    if (in.u16() != 0xA5E0 || !in.ok) damaged("no .aseprite header (the magic number 0xA5E0)");
    frames = int(in.u16());
    width = int(in.u16());
    height = int(in.u16());
    depth = int(in.u16());
    hflags = in.u32();
    speed = int(in.u16());
    in.skip(8);
    transparent = in.u8();
    // 29 bytes are behind the cursor here; these 99 complete the 128-byte header, so the first
    // frame starts right after it.
    in.skip(3 + 2 + 2 + 8 + 84);
    if (!in.ok) damaged("the file ends inside its header");
    if (depth != 8 && depth != 16 && depth != 32) damaged(ccfmt("a colour depth of %d bits", depth));
    if (width > 500 || height > 500)
        refuse(ccfmt("frames of %dx%d: over the 500 x 500 the editor loads", width, height));
    if (width == 0 || height == 0) refuse(ccfmt("a character without pixels: frames of %dx%d", width, height));
    if (frames == 0) refuse("no frames");
    // Until a palette chunk says otherwise each entry is opaque black.
    for (int i = 0; i < 256; ++i) pal[4 * i + 3] = 255;
}

void asereader::palette(asein& in) {
    const uint32_t total = in.u32(), first = in.u32(), last = in.u32();
    in.skip(8);
    // With last at most 255, last + 1 cannot overflow and the writes into pal stay inside its 1024
    // bytes.
    if (first > last || last > 255) damaged(ccfmt("a palette chunk sets entries %u to %u", first, last));
    // The first current palette chunk discards the defaults and whatever old chunks set, so
    // entries it leaves out are fully transparent. Later ones change only the entries they name.
    if (!newpal) std::memset(pal, 0, sizeof pal);
    newpal = true;
    // The larger of the stated size and the last entry set: a total of 16 with last = 31 gives 32
    // entries.
    palcount = int(std::min<uint32_t>(256, std::max(total, last + 1)));
    for (uint32_t i = first; i <= last && in.ok; ++i) {
        unsigned flags = in.u16();
        for (int k = 0; k < 4; ++k) pal[4 * size_t(i) + size_t(k)] = uint8_t(in.u8());
        // An entry's name is not kept, but it must be read to reach the next entry.
        if (flags & 1) in.str();
    }
}

void asereader::oldpalette(asein& in, bool six) {
    // Both kinds of chunk may be in one file. The current kind wins in either order: it clears
    // earlier old entries, and old chunks after it are ignored.
    if (newpal) return;
    unsigned packets = in.u16(), at = 0;
    palcount = 0;
    for (unsigned k = 0; k < packets && in.ok; ++k) {
        // Each packet first skips entries, counted from where the packet before it stopped, so at
        // carries over between packets.
        at += in.u8();
        unsigned count = in.u8();
        // A full palette of 256 does not fit in the byte, so 0 stands for it.
        if (count == 0) count = 256;
        for (unsigned i = 0; i < count && in.ok; ++i, ++at) {
            uint8_t v[3];
            for (uint8_t& x : v) {
                unsigned b = in.u8();
                // Six-bit values are stretched to the full byte: 63 becomes 252 + 3 = 255, 32
                // becomes 128 + 2 = 130 and 0 stays 0.
                x = uint8_t(six ? 4 * (b & 63) + (b & 63) / 16 : b);
            }
            // This has to come before the copy, which would otherwise write past pal.
            if (at > 255) damaged("an old palette chunk sets more than 256 entries");
            std::memcpy(pal + 4 * size_t(at), v, 3);
            palcount = std::max(palcount, int(at) + 1);
            pal[4 * size_t(at) + 3] = 255;
        }
    }
}

void asereader::layer(asein& in) {
    aselayer l;
    l.flags = in.u16();
    l.type = in.u16();
    l.level = in.u16();
    in.skip(4);
    l.blend = in.u16();
    l.opacity = in.u8();
    in.skip(3);
    l.name = in.str();
    l.parent = -1;
    // The parent is the nearest earlier layer of a lower level. With levels 0, 1, 1 the third
    // layer skips its sibling and gets layer 0.
    for (size_t k = layers.size(); k-- > 0;)
        if (layers[k].level < l.level) {
            l.parent = int(k);
            break;
        }
    // A level may not jump: level 2 straight after level 0 finds a parent of level 0 instead of 1
    // and is refused, as is a parent that is not a group (type 1).
    if (l.level > 0 &&
        (l.parent < 0 || layers[size_t(l.parent)].level != l.level - 1 || layers[size_t(l.parent)].type != 1))
        damaged(ccfmt("layer %zu (\"%s\") is not inside a group", layers.size(), l.name.c_str()));
    layers.push_back(l);
}

void asereader::readimage(asein& in, size_t end, asecel& cel, bool zipped, int f) {
    const int w = int(in.u16()), h = int(in.u16());
    if (!in.ok) damaged(ccfmt("frame %d: a cel ends early", f));
    // The part on the sprite.
    const int x0 = std::max(0, -cel.x), x1 = std::min(w, width - cel.x);
    // Both axes are clipped alike. A cel 10 wide at x = -3 on a wide sprite gives x0 = 3, x1 = 10
    // and 7 visible columns, and its x becomes 0. A cel wholly outside gets a size of 0, not a
    // negative one.
    const int y0 = std::max(0, -cel.y), y1 = std::min(h, height - cel.y);
    const int vw = std::max(0, x1 - x0), vh = std::max(0, y1 - y0);
    // Only visible pixels count, summed over the cels stored so far, and the limit is tested
    // before decode allocates anything. Links add nothing.
    stored += size_t(vw) * size_t(vh);
    if (stored > o.limit) refuse("larger than any character read: its cels hold too many pixels");
    cel.data = in.p + in.at;
    cel.len = end - in.at;
    // The product needs 64 bits, as both sides can reach 65535. decode reads raw pixels without
    // further bounds checks and relies on this test; compressed data can be judged only by
    // inflating it.
    if (!zipped && uint64_t(w) * uint64_t(h) * uint64_t(depth / 8) > cel.len)
        damaged(ccfmt("frame %d: a raw cel ends early", f));
    cel.fullw = w;
    cel.fullh = h;
    cel.x0 = x0;
    cel.y0 = y0;
    cel.frame = f;
    cel.zipped = zipped;
    cel.x += x0;
    cel.y += y0;
    cel.w = vw;
    cel.h = vh;
}

// Runs on several threads at once, so it may change nothing but its own cel and that cel's pixels.
void asereader::decode(asecel& cel) const {
    const size_t bpp = size_t(depth / 8), row = size_t(cel.fullw) * bpp, vrow = size_t(cel.w) * bpp;
    if (!cel.home) cel.px.assign(vrow * size_t(cel.h), 0);
    uint8_t* dst = cel.home ? cel.home : cel.px.data();
    // Copies the visible part of row y of the whole image to its place and ignores rows that are
    // off the sprite.
    auto keep = [&](int y, const uint8_t* src) {
        if (y >= cel.y0 && y < cel.y0 + cel.h && vrow > 0)
            std::memcpy(dst + size_t(y - cel.y0) * vrow, src + size_t(cel.x0) * bpp, vrow);
    };
    if (!cel.zipped) {
        for (int y = 0; y < cel.fullh; ++y) keep(y, cel.data + size_t(y) * row);
        return;
    }
    // An image with no width or no height has nothing to inflate, so its data is not looked at.
    if (row == 0 || cel.fullh == 0) return;
    z_stream z{};
    // The failure is passed on as lack of memory, which ccreadase turns into a message with the
    // file's name.
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
    z.next_in = const_cast<uint8_t*>(cel.data);
    z.avail_in = uInt(std::min<size_t>(cel.len, 0xFFFFFFFFu));
    int st = Z_OK;
    bool whole = false;
    if (vrow == row && cel.h == cel.fullh) {
        // All of it on the sprite: straight into place.
        z.next_out = dst;
        z.avail_out = uInt(vrow * size_t(cel.h));
        while (z.avail_out > 0 && st == Z_OK) st = inflate(&z, Z_NO_FLUSH);
        whole = z.avail_out == 0 && (st == Z_OK || st == Z_STREAM_END);
    } else {
        // A clipped image is inflated one full row at a time, as a zlib stream can't be entered in
        // the middle; the hidden rows are inflated too and dropped by keep.
        std::vector<uint8_t> buf(row);
        for (int y = 0; y < cel.fullh && st == Z_OK; ++y) {
            z.next_out = buf.data();
            z.avail_out = uInt(row);
            while (z.avail_out > 0 && st == Z_OK) st = inflate(&z, Z_NO_FLUSH);
            if (z.avail_out > 0) break;
            keep(y, buf.data());
            // A stream that ends exactly at a row's end leaves avail_out at 0 and would pass as
            // whole although rows are still due, so it is marked as an error.
            if (st == Z_STREAM_END && y + 1 < cel.fullh) st = Z_DATA_ERROR;
        }
        whole = (st == Z_OK || st == Z_STREAM_END) && z.avail_out == 0;
    }
    // The zlib state is released before damaged throws.
    inflateEnd(&z);
    if (!whole)
        damaged(
            ccfmt("frame %d: a compressed cel does not inflate to its %dx%d pixels", cel.frame, cel.fullw, cel.fullh));
}

void asereader::readcel(asein& in, size_t end, int f) {
    const int l = int(in.u16());
    asecel ce;
    ce.x = in.s16();
    ce.y = in.s16();
    ce.opacity = in.u8();
    const unsigned type = in.u16();
    ce.z = in.s16();
    in.skip(5);
    if (!in.ok) damaged(ccfmt("frame %d: a cel ends early", f));
    if (size_t(l) >= layers.size()) damaged(ccfmt("frame %d: a cel of layer %d, which does not exist", f, l));
    // At most one cel per layer and frame, so celat can name a cel by that pair.
    if (celat.count({l, f})) damaged(ccfmt("frame %d: two cels of layer %d", f, l));
    int id;
    bool link = false;
    // The z used for ordering belongs to this frame's cel, even for a link, while place and
    // opacity come from the image linked to.
    const int z = ce.z;
    if (type == 1) {
        const int k = int(in.u16());
        auto it = celat.find({l, k});
        // Only an earlier frame can be linked to, so the image is already in cels and links cannot
        // form a loop.
        if (!in.ok || k >= f || it == celat.end())
            damaged(ccfmt("frame %d: a cel of layer %d links to frame %d, which has no cel there before it", f, l, k));
        id = it->second;
        link = true;
    } else if (type == 0 || type == 2) {
        readimage(in, end, ce, type == 2, f);
        id = int(cels.size());
        cels.push_back(std::move(ce));
    } else if (type == 3) {
        refuse(ccfmt("frame %d: a tilemap cel (layer %d), and tilemaps are not read", f, l));
    } else {
        damaged(ccfmt("frame %d: a cel of unknown type %u", f, type));
    }
    // Links are entered as well, so a link to a link finds the same image: if frame 1 links to 0
    // and frame 2 to 1, all three share one id.
    celat[{l, f}] = id;
    now.push_back({l, id, link, z});
}

void asereader::tags(asein& in) {
    const unsigned n = in.u16();
    in.skip(8);
    for (unsigned k = 0; k < n && in.ok; ++k) {
        cctag t;
        t.from = int(in.u16());
        t.to = int(in.u16());
        t.dir = int(in.u8());
        t.repeat = int(in.u16());
        in.skip(6 + 3 + 1);
        t.name = in.str();
        if (!in.ok) break;
        // Later steps can index the timeline by from and to, as both are held inside the frames
        // here.
        if (t.from > t.to || t.to >= frames)
            damaged(ccfmt("tag \"%s\" runs over frames %d to %d of %d", t.name.c_str(), t.from, t.to, frames));
        if (t.dir > 3) damaged(ccfmt("tag \"%s\" has the unknown direction %d", t.name.c_str(), t.dir));
        tagl.push_back(t);
    }
}

void asereader::slice(asein& in) {
    const uint32_t keys = in.u32(), flags = in.u32();
    in.u32();
    const std::string n = in.str();
    bool found = false;
    int best[4] = {};
    for (uint32_t k = 0; k < keys && in.ok; ++k) {
        const uint32_t frame = in.u32();
        int v[4];
        v[0] = in.s32();
        v[1] = in.s32();
        const uint32_t w = in.u32(), h = in.u32();
        // Without the clamp a width of 0xFFFFFFFF would turn into -1 and pass the range check in
        // finish; as 0x7FFFFFFF it is refused there.
        v[2] = int(std::min<uint32_t>(w, 0x7FFFFFFF));
        v[3] = int(std::min<uint32_t>(h, 0x7FFFFFFF));
        // These optional parts are skipped so that the next key is read from the right place.
        if (flags & 1) in.skip(16);
        if (flags & 2) in.skip(8);
        // The key in force at frame 0, else the first.
        if (!found || frame == 0) std::memcpy(best, v, sizeof best);
        found = true;
    }
    // The first slice with this name decides; later ones of the same name are ignored.
    if (n == "hotspot" && found && in.ok && !hasslice) {
        hasslice = true;
        std::memcpy(hot, best, sizeof hot);
    }
}

void asereader::chunk(asein& in, unsigned type, int f) {
    // The cursor was cut to this one chunk, so its end is also where a cel's pixel data ends.
    const size_t end = in.n;
    switch (type) {
    case 0x0004:
    case 0x0011:
        oldpalette(in, type == 0x0011);
        spriteowner = f == 0;
        break;
    case 0x2019:
        palette(in);
        spriteowner = f == 0;
        break;
    case 0x2004:
        layer(in);
        spriteowner = false;
        break;
    case 0x2005:
        readcel(in, end, f);
        spriteowner = false;
        break;
    case 0x2018:
        tags(in);
        spriteowner = false;
        break;
    case 0x2022:
        slice(in);
        spriteowner = false;
        break;
    case 0x2020: {
        const uint32_t flags = in.u32();
        // Bit 0 says that a text follows. Only the first text that belongs to the sprite is kept.
        if ((flags & 1) && spriteowner && !hasuser) {
            user = in.str();
            hasuser = in.ok;
        }
        spriteowner = false;
        break;
    }
    case 0x2023: spriteowner = false; break;
    default: break;  // colour profile, cel extra, external files, mask, path
    }
    // The readers above just stop when the data runs out; this one test reports it for them.
    if (!in.ok) damaged(ccfmt("frame %d: chunk 0x%04x ends early", f, type));
}

void asereader::frame(asein& in, int f) {
    const size_t start = in.at;
    const uint32_t len = in.u32();
    const unsigned magic = in.u16(), old = in.u16(), dur = in.u16();
    in.skip(2);
    const uint32_t count = in.u32();
    if (!in.ok) damaged(ccfmt("the file ends inside frame %d's header", f));
    if (magic != 0xF1FA) damaged(ccfmt("frame %d has no frame header (the magic number 0xF1FA)", f));
    // Subtracting start, rather than adding len to it, keeps the comparison from overflowing. The
    // 16 bytes are the frame header itself.
    if (len < 16 || len > in.n - start) damaged(ccfmt("frame %d runs past the end of the file", f));
    const size_t end = start + len;
    // The 32-bit count takes precedence; 0 there means that the older 16-bit field holds the
    // count.
    const uint32_t chunks = count ? count : old;
    now.clear();
    for (uint32_t k = 0; k < chunks; ++k) {
        // A separate cursor peeks at the chunk's size and type and cannot read past the frame.
        asein h{in.p, end, in.at};
        const uint32_t size = h.u32();
        const unsigned type = h.u16();
        // The size includes these 6 bytes. A smaller one would put the body's start behind its
        // end, and a size of 0 would never advance.
        if (!h.ok || size < 6 || size > end - in.at) damaged(ccfmt("frame %d: chunk %u runs past its frame", f, k));
        asein body{in.p, in.at + size, in.at + 6};
        chunk(body, type, f);
        // Moves by the stated size, not by what was read, so unknown chunks and unread tails are
        // stepped over.
        in.at += size;
    }
    in.at = end;
    // A duration of 0 falls back to the header's speed, then to 100. composite replaces the -1
    // with a picture, so the entry must be added first.
    timeline.push_back({-1, dur ? int(dur) : speed ? speed : 100});
    composite(f);
}

bool asereader::shown(int l) const {
    // One hidden group anywhere above hides the layer, whatever the layer's own flag says.
    for (int k = l; k >= 0; k = layers[size_t(k)].parent)
        if (!(layers[size_t(k)].flags & 1)) return false;
    return !(layers[size_t(l)].flags & 64) && layers[size_t(l)].type != 1;  // no reference layers, no groups
}

// draw applies no layer or cel opacity and no blend mode, so whatever would need them is refused
// here. Only visible cels come this far: a hidden layer with another blend mode does no harm.
void asereader::checkdraw(int l, const asecel& cel, int f) const {
    const aselayer& a = layers[size_t(l)];
    if (a.type == 2) refuse(ccfmt("layer %d (\"%s\") is a tilemap, and tilemaps are not read", l, a.name.c_str()));
    if (a.blend != 0)
        refuse(ccfmt("layer %d (\"%s\") has blend mode %u; only normal (0) is read", l, a.name.c_str(), a.blend));
    if ((hflags & 1) && a.opacity != 255)
        refuse(ccfmt("layer %d (\"%s\") has opacity %u; only full (255) is read", l, a.name.c_str(), a.opacity));
    for (int g = a.parent; g >= 0 && (hflags & 2); g = layers[size_t(g)].parent) {
        const aselayer& p = layers[size_t(g)];
        if (p.blend != 0 || p.opacity != 255)
            refuse(ccfmt("group %d (\"%s\") has blend mode %u and opacity %u; only normal at full is read", g,
                         p.name.c_str(), p.blend, p.opacity));
    }
    if (cel.opacity != 255)
        refuse(ccfmt("frame %d: a cel of layer %d has opacity %u; only full (255) is read", f, l, cel.opacity));
}

void asereader::draw(const asecel& cel, const aselayer& l, uint8_t* out, std::vector<uint8_t>* op0) const {
    const bool back = (l.flags & 8) != 0;
    for (int y = 0; y < cel.h; ++y) {
        const size_t at = size_t(cel.y + y) * size_t(width) + size_t(cel.x);
        if (depth == 8) {
            const uint8_t* s = cel.pixels() + size_t(y) * size_t(cel.w);
            uint8_t* d = out + at;
            // On a background layer even the transparent index is drawn. In both cases of this
            // branch a 0 may be a real colour, which the picture alone cannot tell from an empty
            // pixel.
            if (back || transparent != 0) {
                for (int x = 0; x < cel.w; ++x) {
                    if (s[x] == transparent && !back) continue;
                    d[x] = s[x];
                    if (s[x] == 0 && op0->empty()) op0->assign(size_t(width) * size_t(height), 0);
                    // Once the marks exist each drawn pixel updates its own, so a 0 later covered
                    // by index 7 is no longer marked.
                    if (!op0->empty()) (*op0)[at + size_t(x)] = s[x] == 0;
                }
            } else {
                for (int x = 0; x < cel.w; ++x) d[x] = s[x] ? s[x] : d[x];
            }
            continue;
        }
        for (int x = 0; x < cel.w; ++x) {
            uint8_t src[4];
            if (depth == 16) {
                const uint8_t* s = cel.pixels() + (size_t(y) * size_t(cel.w) + size_t(x)) * 2;
                src[0] = src[1] = src[2] = s[0];
                src[3] = s[1];
            } else {
                std::memcpy(src, cel.pixels() + (size_t(y) * size_t(cel.w) + size_t(x)) * 4, 4);
            }
            uint8_t* d = out + (at + size_t(x)) * 4;
            const unsigned a = src[3], da = d[3];
            // An opaque source hides what is below and an empty target has nothing to mix, so the
            // pixel is copied exactly, free of rounding.
            if (a == 255 || da == 0) {
                std::memcpy(d, src, 4);
                continue;
            }
            const unsigned ao = a + da * (255 - a) / 255;
            for (int k = 0; k < 3; ++k) {
                // Each colour is weighted by its alpha and rounded. 200 at alpha 128 over an
                // opaque 100 gives ao = 255 and (9766500 + 32512) / 65025 = 150.
                const unsigned num = src[k] * a * 255 + d[k] * da * (255 - a), den = ao * 255;
                d[k] = uint8_t(den ? (num + den / 2) / den : 0);
            }
            d[3] = uint8_t(ao);
        }
    }
}

void asereader::composite(int f) {
    std::vector<framecel> order;
    for (const framecel& c : now)
        if (shown(c.layer)) order.push_back(c);
    // A cel's z moves it by that many layers. Layer 0 with z = 2 and layer 2 with z = 0 both get
    // 2; the lower z is drawn first, so layer 0 ends on top.
    std::stable_sort(order.begin(), order.end(), [](const framecel& a, const framecel& b) {
        const int ka = a.layer + a.z, kb = b.layer + b.z;
        return ka != kb ? ka < kb : a.z < b.z;
    });
    std::vector<int> key;
    // A picture is shared only if all the visible cels are links. A frame that shows nothing has
    // none, so it gets a picture of its own even after another empty frame.
    bool links = !order.empty();
    for (const framecel& c : order) {
        key.push_back(c.layer);
        key.push_back(c.id);
        links = links && c.link;
    }
    if (links) {
        auto it = picof.find(key);
        if (it != picof.end()) {
            timeline.back().frame = it->second;
            return;
        }
    }
    if (picdraw.size() >= size_t(kChrMaxFrames))
        refuse(ccfmt("more than the %d pictures the editor loads (frame %d shows one more)", kChrMaxFrames, f));
    const size_t px = size_t(width) * size_t(height);
    // Tested before the picture is added, so finish never allocates for more pictures than the
    // limit allows.
    if ((picdraw.size() + 1) * px > o.limit) refuse("larger than any character read");
    for (const framecel& c : order) checkdraw(c.layer, cels[size_t(c.id)], f);
    const int index = int(picdraw.size());
    picdraw.push_back(std::move(order));
    picframe.push_back(f);
    picof.emplace(key, index);
    timeline.back().frame = index;
}

// Draws picture i into its place, once its cels are decoded.
void asereader::paint(size_t i) {
    const size_t px = size_t(width) * size_t(height);
    uint8_t* pic = pix.get() + i * px;
    std::vector<uint8_t> col;
    uint8_t* out = pic;
    if (depth != 8) {
        col.assign(px * 4, 0);
        out = col.data();
    }
    // Returning here also means that nothing writes to this picture while other threads read the
    // cel from it.
    if (picdraw[i].size() == 1 && cels[size_t(picdraw[i][0].id)].home == pic) return;  // decoded in place
    std::vector<uint8_t> op0;  // where a drawn 0 is, once there is one
    for (const framecel& c : picdraw[i]) draw(cels[size_t(c.id)], layers[size_t(c.layer)], out, &op0);
    if (depth == 8) {
        bool any0 = false;
        for (size_t k = 0; k < op0.size() && !any0; ++k) any0 = op0[k] != 0;
        // Stays empty when each drawn 0 was covered again, and then all the zeros in the picture
        // count as empty.
        if (any0) opaque0[i] = std::move(op0);
    } else {
        ccasematch(col.data(), px, o.rgb, o.nearest, pic, name, ccfmt("frame %d", picframe[i]), width);
    }
}

void asereader::finish(chrchar& c) {
    const size_t px = size_t(width) * size_t(height);
    const size_t npics = picdraw.size();
    if (npics == 0) refuse("no frames");
    // Zeroed memory matters: pixels that no cel touches must be index 0.
    pix.reset(static_cast<uint8_t*>(std::calloc(npics * px + px + 1, 1)));
    if (!pix) throw std::bad_alloc();
    // A picture that is one indexed cel covering the sprite, drawn as it is
    // (0 transparent, not a background layer), is where that cel is
    // decoded; pictures that use the cel later draw it from there.
    for (size_t i = 0; i < npics && depth == 8 && transparent == 0; ++i) {
        if (picdraw[i].size() != 1) continue;
        asecel& cel = cels[size_t(picdraw[i][0].id)];
        if (!cel.home && cel.w == width && cel.h == height && !(layers[size_t(picdraw[i][0].layer)].flags & 8))
            cel.home = pix.get() + i * px;
    }
    // The cels' pixels, then the pictures, on several threads.
    parallel(cels.size(), [&](size_t i) {
        if (cels[i].data) decode(cels[i]);
    });
    opaque0.assign(npics, {});
    // Starts only when all the cels are decoded, as a picture may draw from a cel whose pixels lie
    // in another picture.
    parallel(npics, [&](size_t i) { paint(i); });
    // Whatever c held is dropped only now, so a failure in decoding or drawing leaves the caller's
    // character as it was.
    c = chrchar{};
    c.frames = int(npics);
    c.width = width;
    c.height = height;
    c.pix = std::move(pix);
    if (depth == 8) {
        ccimagepal ip;
        ip.count = palcount;
        std::memcpy(ip.rgba, pal, sizeof pal);
        // Changes the pixels in place, so it must follow all the drawing: cels decoded into
        // pictures would otherwise be drawn with changed indices.
        ccaseindexed(c, ip, opaque0, o.rgb, o.nearest, o.keep, picframe, name);
    }

    // The sprite's user data: the exact scripts, the idle frames and a
    // hotspot that no slice could hold.
    chrchar u;
    bool hasu = false, uhot = false;
    if (hasuser) {
        ccjsonv j = ccjsonv::parse(user, nullptr, false);
        // User data of any other shape is passed over without an error.
        if (j.is_object() && j.contains("k2chr") && j["k2chr"].is_object()) {
            const ccjsonv& k = j["k2chr"];
            try {
                ccapplyk2chr(k, u, name);
            } catch (ccfail& e) {
                // The words go in after the file name and the two characters that follow it at the
                // start of the message.
                e.msg.insert(name.size() + 2, "its user data: ");
                throw;
            }
            hasu = k.contains("scripts");
            uhot = k.contains("hotspot");
            std::memcpy(c.idle, u.idle, sizeof c.idle);
        }
    }
    // A slice wins. The user data's hotspot counts only if its width or height is not positive, as
    // ccasebytes writes a slice for the others; if that slice is gone, the whole sprite is the
    // hotspot.
    if (hasslice) {
        c.hotx = hot[0];
        c.hoty = hot[1];
        c.hotw = hot[2];
        c.hoth = hot[3];
    } else if (uhot && (u.hotw <= 0 || u.hoth <= 0)) {
        c.hotx = u.hotx;
        c.hoty = u.hoty;
        c.hotw = u.hotw;
        c.hoth = u.hoth;
    } else {
        c.hotw = width;
        c.hoth = height;
    }
    for (int v : {c.hotx, c.hoty, c.hotw, c.hoth})
        if (v < -999 || v > 9999) refuse(ccfmt("hotspot value %d: outside the -999 to 9999 the editor loads", v));
    cctagscripts(tagl, timeline, hasu ? &u : nullptr, c);
}

void asereader::read(const uint8_t* p, size_t n, chrchar& c, ccaseinfo* info) {
    asein in{p, n};
    header(in);
    // Frames must be read in order, because links look back and the layers are expected before the
    // cels that use them.
    for (int f = 0; f < frames; ++f) frame(in, f);
    finish(c);
    if (info) {
        info->depth = depth;
        info->timeline = frames;
        info->layers = int(layers.size());
    }
}

}  // namespace

void ccreadase(const uint8_t* p, size_t n, const ccaseopts& o, const std::string& name, chrchar& c, ccaseinfo* info) {
    asereader r(o, name);
    try {
        r.read(p, n, c, info);
    } catch (const std::bad_alloc&) {
        ccthrow(cccontent, name, "not enough memory for the character");
    }
}

bool ccisase(const std::string& path) {
    // The text from the last dot on, or nothing if there is no dot. A dot in a folder's name does
    // no harm: ".d/walk" matches neither ending.
    std::string e = path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.'));
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    for (char& ch : e) ch = char(std::tolower(uint8_t(ch)));
    return e == ".aseprite" || e == ".ase";
}

void ccreadasefile(const std::string& path, const ccaseopts& o, chrchar& c, ccaseinfo* info) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    struct stat st;
    // On some systems fopen succeeds on a directory and only reading fails, so the type is asked
    // for. When f is null nothing here runs, and errno still holds fopen's reason.
    if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        ccthrow(ccinput, path, "cannot be opened: it is a directory");
    }
    if (!f) ccthrow(ccinput, path, "cannot be opened: " + ccerrno(errno));
    std::vector<uint8_t> b;
    char buf[1 << 16];
    size_t k;
    while ((k = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + k);
    // Must be asked before fclose, after which f may not be used.
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) ccthrow(ccinput, path, "cannot be read");
    ccreadase(b.data(), b.size(), o, path, c, info);
}
