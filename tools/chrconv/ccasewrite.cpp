// Writing .aseprite files.
#include <zlib.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include "ccanim.h"
#include "ccase.h"
#include "cccores.h"
#include "ccjson.h"

namespace {

// Little-endian bytes of a file being built.
struct asebuf {
    std::vector<uint8_t> b;
    void u8(unsigned v) { b.push_back(uint8_t(v)); }
    void u16(unsigned v) {
        u8(v & 255);
        u8(v >> 8 & 255);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    void str(const std::string& s) {
        u16(unsigned(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    // Overwrites four bytes that are already in b; used for sizes known only once what follows has
    // been written.
    void put32at(size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
    }
    // A chunk: its size is filled in by end().
    size_t begin(unsigned type) {
        size_t at = b.size();
        u32(0);
        u16(type);
        return at;
    }
    // at is what begin returned. The size counts from there, so it includes its own four bytes and
    // the two of the type.
    void end(size_t at) { put32at(at, uint32_t(b.size() - at)); }
};

// The cel header of layer 0 at (0, 0), full opacity, of a type.
void celhead(asebuf& f, unsigned type) {
    f.u16(0);
    f.u16(0);
    f.u16(0);
    f.u8(255);
    f.u16(type);
    f.u16(0);
    f.zeros(5);
}

// Each frame's pixels as a zlib stream, on the idle cores.
std::vector<std::vector<uint8_t>> compressframes(const chrchar& c) {
    // Sized beforehand so that each job fills only its own entry and the vector never moves.
    std::vector<std::vector<uint8_t>> z(size_t(c.frames));
    std::atomic<bool> failed{false};
    ccshare(z.size(), [&](size_t i) {
        const size_t n = c.frmsize();
        uLongf len = compressBound(uLong(n));
        std::vector<uint8_t>& out = z[i];
        try {
            out.resize(len);
        } catch (const std::bad_alloc&) {
            // No exception may leave the job, so a shared flag carries the failure to the calling
            // thread, which throws.
            failed = true;
            return;
        }
        if (compress2(out.data(), &len, c.pix.get() + i * n, uLong(n), 6) != Z_OK) failed = true;
        // compress2 has set len to the bytes really used, so the unused part of the worst-case
        // size is cut off.
        out.resize(len);
    });
    if (failed) throw std::bad_alloc();
    return z;
}

}  // namespace

std::vector<uint8_t> ccasebytes(const chrchar& c, const uint8_t* rgb, const std::string& in) {
    ccrefuseempty(c, in);
    std::vector<ccshow> timeline;
    std::vector<cctag> tags;
    // The loop below relies on entry i showing picture i for the first c.frames entries; later
    // entries show a picture again.
    cctimeline(c, 100, timeline, tags);
    std::vector<std::vector<uint8_t>> z = compressframes(c);

    asebuf f;
    f.u32(0);  // file size, at the end
    f.u16(0xA5E0);
    f.u16(unsigned(timeline.size()));
    f.u16(unsigned(c.width));
    f.u16(unsigned(c.height));
    f.u16(8);
    f.u32(1);  // layer opacity is valid
    f.u16(100);
    f.u32(0);
    f.u32(0);
    f.u8(0);  // transparent index
    f.zeros(3);
    f.u16(256);
    f.u8(1);
    f.u8(1);
    f.u16(0);
    f.u16(0);
    f.u16(16);
    f.u16(16);
    f.zeros(84);

    for (size_t i = 0; i < timeline.size(); ++i) {
        const size_t frame = f.b.size();
        // The frame header is left blank and filled in at the end of the loop, when the frame's
        // size and number of chunks are known.
        f.zeros(16);
        unsigned chunks = 0;
        if (i == 0) {
            size_t at = f.begin(0x2019);
            f.u32(256);
            f.u32(0);
            f.u32(255);
            f.zeros(8);
            for (int k = 0; k < 256; ++k) {
                f.u16(0);
                for (int j = 0; j < 3; ++j) f.u8(rgb[3 * k + j]);
                f.u8(255);
            }
            f.end(at);
            // The same 256 colours in the older form. asereader ignores them because the 0x2019
            // chunk came first.
            at = f.begin(0x0004);
            f.u16(1);
            f.u8(0);
            f.u8(0);  // 256
            f.b.insert(f.b.end(), rgb, rgb + 768);
            f.end(at);
            // The layer chunk must not come before this one, or the text would no longer be taken
            // as the sprite's.
            at = f.begin(0x2020);  // the sprite's: after its palette
            f.u32(1);
            ccjsonv u;
            u["k2chr"] = cck2chr(c);
            f.str(u.dump());
            f.end(at);
            at = f.begin(0x2004);
            f.u16(3);  // visible, editable
            f.u16(0);
            f.u16(0);
            f.u16(0);
            f.u16(0);
            f.u16(0);
            f.u8(255);
            f.zeros(3);
            f.str("frames");
            f.end(at);
            // The two palettes, the user data and the layer; this must match the chunks written
            // above.
            chunks += 4;
        }
        if (i < size_t(c.frames)) {
            size_t at = f.begin(0x2005);
            celhead(f, 2);
            f.u16(unsigned(c.width));
            f.u16(unsigned(c.height));
            f.b.insert(f.b.end(), z[i].begin(), z[i].end());
            // The swap frees the compressed frame at once, so the data is not held twice until the
            // end.
            std::vector<uint8_t>().swap(z[i]);
            f.end(at);
        } else {
            size_t at = f.begin(0x2005);
            celhead(f, 1);
            // A picture's number is also the number of the frame that holds its pixels, and that
            // frame is an earlier one, as a link needs.
            f.u16(unsigned(timeline[i].frame));
            f.end(at);
        }
        ++chunks;
        if (i == 0 && !tags.empty()) {
            size_t at = f.begin(0x2018);
            f.u16(unsigned(tags.size()));
            f.zeros(8);
            for (const cctag& t : tags) {
                f.u16(unsigned(t.from));
                f.u16(unsigned(t.to));
                f.u8(unsigned(t.dir));
                f.u16(unsigned(t.repeat));
                f.zeros(6);
                f.zeros(3);
                f.u8(0);
                f.str(t.name);
            }
            f.end(at);
            ++chunks;
        }
        // A hotspot without a positive width and height gets no slice; finish then looks for it in
        // the user data.
        if (i == 0 && c.hotw > 0 && c.hoth > 0) {
            size_t at = f.begin(0x2022);
            f.u32(1);
            f.u32(0);
            f.u32(0);
            f.str("hotspot");
            f.u32(0);
            // A negative place survives the cast: -5 is stored as 0xFFFFFFFB and s32 reads it back
            // as -5.
            f.u32(uint32_t(c.hotx));
            f.u32(uint32_t(c.hoty));
            f.u32(uint32_t(c.hotw));
            f.u32(uint32_t(c.hoth));
            f.end(at);
            ++chunks;
        }
        f.put32at(frame, uint32_t(f.b.size() - frame));
        f.b[frame + 4] = 0xFA;
        f.b[frame + 5] = 0xF1;
        // The old 16-bit count stops at 0xFFFF, while the 32-bit one at offset 12 has the full
        // number.
        f.b[frame + 6] = uint8_t(std::min(chunks, 0xFFFFu));
        f.b[frame + 7] = uint8_t(std::min(chunks, 0xFFFFu) >> 8);
        f.b[frame + 8] = uint8_t(timeline[i].ms);
        f.b[frame + 9] = uint8_t(timeline[i].ms >> 8);
        f.put32at(frame + 12, chunks);
    }
    f.put32at(0, uint32_t(f.b.size()));
    return std::move(f.b);
}
