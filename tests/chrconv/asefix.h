// .aseprite files made by hand for the tests, chunk by chunk, from the
// format's description: independent of chrconv's own writer.
#pragma once
#include <zlib.h>
#include <cstdint>
#include <string>
#include <vector>

namespace asefix {

using bytes = std::vector<uint8_t>;

// Builds sprite files in memory, from single little-endian fields up to a whole file. The append
// calls of le return the object itself, so a builder chains its fields in file order and then
// hands the bytes to chunk, which puts size and type in front. Pixel data passes through stored or
// deflated first when a cel is compressed. A file holds finished chunks per frame, and build joins
// them behind their headers without looking inside, so a test sets up a bad reference or order
// simply by choosing its chunks.
struct le {
    bytes b;
    le& u8(unsigned v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    le& u16(unsigned v) { return u8(v & 255).u8(v >> 8 & 255); }
    le& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    le& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // The length goes first in 16 bits and no terminator follows, so s must stay under 65536
    // bytes.
    le& str(const std::string& s) {
        u16(unsigned(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    le& raw(const bytes& x) {
        b.insert(b.end(), x.begin(), x.end());
        return *this;
    }
};

// The size counts its own four bytes and the two of the type: a body of 3 bytes gives 9.
inline bytes chunk(unsigned type, const bytes& body) {
    le c;
    c.u32(uint32_t(body.size() + 6)).u16(type).raw(body);
    return c.b;
}

// A zlib stream of stored blocks, made by hand (header 78 01, blocks of
// at most 65535 bytes, Adler-32 big-endian).
inline bytes stored(const bytes& data) {
    bytes z{0x78, 0x01};
    size_t at = 0;
    // The body runs once even for empty data, since the stream needs a final block. 70000 bytes
    // make a block of 65535 marked 0, then one of 4465 marked 1.
    do {
        size_t n = std::min<size_t>(65535, data.size() - at);
        z.push_back(at + n == data.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        // Deflate wants the length again with its bits inverted: 4 is written 04 00 FB FF.
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), data.begin() + long(at), data.begin() + long(at + n));
        at += n;
    } while (at < data.size());
    // For {1, 2, 3} a goes 2, 4, 7 and b goes 2, 6, 13, so the stream ends in 00 0D 00 07.
    uint32_t a = 1, b = 0;
    for (uint8_t v : data) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    uint32_t ad = b << 16 | a;
    for (int k = 3; k >= 0; --k) z.push_back(uint8_t(ad >> (8 * k)));
    return z;
}

// The same through zlib at its best compression.
inline bytes deflated(const bytes& data) {
    uLongf n = compressBound(uLong(data.size()));
    bytes z(n);
    // n goes in as the room available and comes back as the length used, which the resize then
    // trims to.
    compress2(z.data(), &n, data.data(), uLong(data.size()), 9);
    z.resize(n);
    return z;
}

// Palette 0x2019 from index first: RGBA entries; name on the first one.
inline bytes palette(unsigned first, const std::vector<uint32_t>& rgba, unsigned total = 256) {
    le c;
    // The last index is inclusive, 255 for 256 entries from 0, so rgba must not be empty.
    c.u32(total).u32(first).u32(first + unsigned(rgba.size()) - 1).zeros(8);
    for (size_t i = 0; i < rgba.size(); ++i) {
        c.u16(i == 0 ? 1 : 0).u8(rgba[i] >> 24).u8(rgba[i] >> 16 & 255).u8(rgba[i] >> 8 & 255).u8(rgba[i] & 255);
        if (i == 0) c.str("first");
    }
    return chunk(0x2019, c.b);
}

// Old palette 0x0004 (8-bit) or 0x0011 (6-bit): packets of (skip, RGB...).
struct packet {
    unsigned skip;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
};
inline bytes oldpalette(const std::vector<packet>& ps, bool six) {
    le c;
    c.u16(unsigned(ps.size()));
    for (const packet& p : ps) {
        // A count of 256 does not fit the byte and is written as 0.
        c.u8(p.skip).u8(p.rgb.size() == 256 ? 0 : unsigned(p.rgb.size()));
        for (uint32_t v : p.rgb) c.u8(v >> 16).u8(v >> 8 & 255).u8(v & 255);
    }
    return chunk(six ? 0x0011 : 0x0004, c.b);
}

inline bytes layer(const std::string& name, unsigned flags = 3, unsigned type = 0, unsigned level = 0,
                   unsigned blend = 0, unsigned opacity = 255) {
    le c;
    c.u16(flags).u16(type).u16(level).u16(0).u16(0).u16(blend).u8(opacity).zeros(3).str(name);
    // Only a tilemap layer has this further field, its tileset index, after the name.
    if (type == 2) c.u32(0);
    return chunk(0x2004, c.b);
}

inline le celhead(unsigned layer, int x, int y, unsigned type, unsigned opacity, int z) {
    le c;
    // Negative places and z-indices become 16-bit two's complement: -1 is written FF FF. With the
    // five zeros the head is 16 bytes, and what the cel type needs follows it.
    c.u16(layer).u16(unsigned(x) & 0xFFFF).u16(unsigned(y) & 0xFFFF).u8(opacity).u16(type).u16(unsigned(z) & 0xFFFF);
    c.zeros(5);
    return c;
}

// An image cel: raw (type 0), or compressed (type 2) as stored blocks or
// through zlib. px holds w * h pixels of the sprite's depth.
enum celkind { raw = 0, storedzip = 1, zlibzip = 2 };
inline bytes cel(unsigned layer, int x, int y, int w, int h, const bytes& px, celkind k = zlibzip,
                 unsigned opacity = 255, int z = 0) {
    // The celkind values are not the file's cel types: storedzip is 1, but type 1 in the file is a
    // link, so both compressed kinds map to 2.
    le c = celhead(layer, x, y, k == raw ? 0 : 2, opacity, z);
    c.u16(unsigned(w)).u16(unsigned(h));
    c.raw(k == raw ? px : k == storedzip ? stored(px) : deflated(px));
    return chunk(0x2005, c.b);
}

// The link names just a frame; the cel meant is the one on the same layer there. The frame may lie
// ahead, which the refusal tests use.
inline bytes linked(unsigned layer, unsigned frame, int z = 0) {
    le c = celhead(layer, 0, 0, 1, 255, z);
    c.u16(frame);
    return chunk(0x2005, c.b);
}

inline bytes tilemapcel(unsigned layer) {
    le c = celhead(layer, 0, 0, 3, 255, 0);
    c.u16(1).u16(1).u16(32).u32(0x1FFFFFFF).u32(0x20000000).u32(0x40000000).u32(0x80000000).zeros(10);
    c.raw(stored({1, 0, 0, 0}));
    return chunk(0x2005, c.b);
}

// Both ends are inclusive. dir 0 plays forward, 1 backward, 2 there and back, 3 the same starting
// from the end.
struct tag {
    unsigned from, to, dir, repeat;
    std::string name;
};
inline bytes tags(const std::vector<tag>& ts) {
    le c;
    c.u16(unsigned(ts.size())).zeros(8);
    for (const tag& t : ts)
        c.u16(t.from).u16(t.to).u8(t.dir).u16(t.repeat).zeros(6).u8(255).u8(0).u8(0).u8(0).str(t.name);
    return chunk(0x2018, c.b);
}

// A slice of one key at frame 0 (flags 1 nine-patch, 2 pivot), and more
// keys after it when later is set.
inline bytes slice(const std::string& name, int x, int y, unsigned w, unsigned h, unsigned flags = 0,
                   bool later = false) {
    le c;
    c.u32(later ? 2 : 1).u32(flags).u32(0).str(name);
    // The flags hold for the whole slice, so each key must carry the same optional fields.
    auto key = [&](unsigned frame, int kx) {
        c.u32(frame).u32(uint32_t(kx)).u32(uint32_t(y)).u32(w).u32(h);
        if (flags & 1) c.u32(1).u32(1).u32(1).u32(1);
        if (flags & 2) c.u32(2).u32(3);
    };
    key(0, x);
    // The shift by 100 makes a reader that takes the wrong key show up in the hotspot.
    if (later) key(1, x + 100);
    return chunk(0x2022, c.b);
}

// User data: text (flag 1), a colour (2), properties (4) of every kind.
inline bytes userdata(const std::string* text, bool colour = false, bool props = false) {
    le c;
    // The parts must follow in the order of their bits.
    c.u32((text ? 1 : 0) | (colour ? 2 : 0) | (props ? 4 : 0));
    if (text) c.str(*text);
    if (colour) c.u8(1).u8(2).u8(3).u8(4);
    if (props) {
        le m;
        m.u32(1).u32(0).u32(4);  // one map, key 0, four properties
        m.str("flag").u16(0x01).u8(1);
        m.str("name").u16(0x0D).str("x");
        m.str("list").u16(0x11).u32(2).u16(0x06).u32(7).u32(8);
        m.str("rect").u16(0x10).u32(1).u32(2).u32(3).u32(4);
        le p;
        // The size includes its own four bytes, so the map is built first and measured.
        p.u32(uint32_t(m.b.size() + 4)).raw(m.b);
        c.raw(p.b);
    }
    return chunk(0x2020, c.b);
}

// The chunks nothing of a character lives in.
inline bytes colourprofile() {
    le c;
    c.u16(2).u16(1).u32(0x10000).zeros(8).u32(4).u32(0xDEADBEEF);
    return chunk(0x2007, c.b);
}
inline bytes celextra() {
    le c;
    c.u32(1).u32(0).u32(0).u32(0x10000).u32(0x10000).zeros(16);
    return chunk(0x2006, c.b);
}
inline bytes externalfiles() {
    le c;
    c.u32(1).zeros(8).u32(7).u8(2).zeros(7).str("us/Ext");
    return chunk(0x2008, c.b);
}
inline bytes mask() {
    le c;
    // Rows are padded to whole bytes: 9 bits take 2 bytes, and 2 rows take 4.
    c.u16(0).u16(0).u16(9).u16(2).zeros(8).str("m").raw({0xFF, 0x80, 0xFF, 0x80});
    return chunk(0x2016, c.b);
}
inline bytes path() { return chunk(0x2017, {1, 2, 3}); }
inline bytes tileset() {
    le c;
    c.u32(0).u32(2).u32(1).u16(2).u16(2).u16(1).zeros(14).str("tiles");
    bytes z = stored({0, 0, 0, 0});
    c.u32(uint32_t(z.size())).raw(z);
    return chunk(0x2023, c.b);
}
inline bytes unknown() { return chunk(0x7777, {9, 9, 9, 9, 9}); }

struct file {
    int w = 4, h = 4, depth = 8;
    // Bit 1 makes layer opacity count and bit 2 group opacity; without them the values are
    // ignored.
    unsigned flags = 1;
    unsigned speed = 100;
    unsigned transparent = 0;
    struct frame {
        std::vector<bytes> chunks;
        unsigned ms = 100;
        bool oldcount = false;  // only the old chunk count
    };
    std::vector<frame> frames;

    bytes build() const {
        le f;
        f.u32(0).u16(0xA5E0).u16(unsigned(frames.size())).u16(unsigned(w)).u16(unsigned(h)).u16(unsigned(depth));
        f.u32(flags).u16(speed).u32(0).u32(0).u8(transparent).zeros(3).u16(256).u8(1).u8(1);
        // The 84 zeros fill the header to 128 bytes, where the first frame starts.
        f.u16(0).u16(0).u16(16).u16(16).zeros(84);
        for (const frame& fr : frames) {
            le body;
            for (const bytes& c : fr.chunks) body.raw(c);
            const unsigned n = unsigned(fr.chunks.size());
            // The frame size includes this 16-byte header. A 0 in the second count sends the
            // reader back to the first.
            f.u32(uint32_t(body.b.size() + 16)).u16(0xF1FA).u16(n).u16(fr.ms).zeros(2).u32(fr.oldcount ? 0 : n);
            f.raw(body.b);
        }
        // The total is known only now and replaces the four zeros written first: 434 bytes give B2
        // 01 00 00.
        for (int k = 0; k < 4; ++k) f.b[size_t(k)] = uint8_t(f.b.size() >> (8 * k));
        return f.b;
    }
};

}  // namespace asefix
