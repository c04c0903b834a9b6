// The character core as values: bytes and files read alike, faults name
// what was refused, a written character reads back whole.
#include "chr/chrfile.h"
#include "chrfix.h"

// Adds nothing to ChrTest except a suite name of its own. GoogleTest builds a fresh fixture object
// for each TEST_F, so no test may count on fixture members set by an earlier one.
class ChrFile : public ChrTest {};

TEST_F(ChrFile, BytesAndFilesReadAlike) {
    // 15360 bytes are a full K1 character: 30 frames of 16 x 32 pixels, 512 bytes each.
    bytes k1(15360);
    for (size_t i = 0; i < k1.size(); i++) k1[i] = uint8_t(i * 7 + 3);
    k1[0] = 9;
    // One small K2 character with a negative hotspot and one full K1 character go through both
    // readers, and the two results are compared field by field.
    for (const bytes& b : {smallv2(k2header(2, 2, 2, -5, 7, 8, 9, 1)), k1}) {
        write_file(path("t.chr"), b);
        chrchar f, m;
        ASSERT_EQ(chrreadfile(path("t.chr").c_str(), f).fault, chrfault::none);
        ASSERT_EQ(chrreadbytes(b.data(), b.size(), m).fault, chrfault::none);
        EXPECT_EQ(f.frames, m.frames);
        EXPECT_EQ(f.width, m.width);
        EXPECT_EQ(f.hotx, m.hotx);
        EXPECT_EQ(std::memcmp(f.idle, m.idle, sizeof f.idle), 0);
        EXPECT_EQ(std::memcmp(f.ops, m.ops, sizeof f.ops), 0);
        // With a total of 0 the memcmp below would compare nothing and pass on any pixels, so an
        // empty result has to stop the test here.
        ASSERT_GT(f.total(), 0u);
        EXPECT_EQ(std::memcmp(f.pix.get(), m.pix.get(), f.total()), 0);
    }
}

TEST_F(ChrFile, FaultsSayWhatWasRefused) {
    // The header is acceptable by itself, so reading gets as far as the length that follows it,
    // and -4 is what is refused.
    bytes neg = k2header(2, 2, 2, 0, 0, 2, 2, 1);
    put32(neg, -4);
    // Here the header is followed by one byte and then a length of 3000, which is over the 2048 a
    // script record may have.
    bytes rec = k2header(1, 1, 1, 0, 0, 1, 1, 1);
    rec.push_back(5);
    put32(rec, 3000);
    // Only the first two bytes agree with a PNG signature (0x89, 0x50; the third would have to be
    // 0x4E), so the reason names the size and not an image. The 0x89 cannot start a UTF-8
    // character, which keeps the run of 'P' from counting as text.
    bytes png(20000, 0x50);
    png[0] = 0x89;
    // `value` is the number the reader refused, and the reason text quotes it. For a file that is
    // no CHR it is the length of the whole input.
    struct C {
        const char* name;
        bytes b;
        chrfault fault;
        long value;
        const char* reason;
    } cases[] = {
        {"width", k2header(2, 512, 2, 0, 0, 0, 0, 1), chrfault::width, 512,
         "frames 512 pixels wide (the editor takes at most 500)."},
        {"width below", k2header(2, -3, 2, 0, 0, 0, 0, 1), chrfault::width, -3,
         "frames -3 pixels wide (the editor takes 0 to 500)."},
        {"height", k2header(2, 2, 501, 0, 0, 0, 0, 1), chrfault::height, 501,
         "frames 501 pixels high (the editor takes at most 500)."},
        {"frames", k2header(2, 2, 2, 0, 0, 0, 0, 1025), chrfault::frames, 1025,
         "1025 frames (a CHR file holds at most 1024)."},
        {"hotspot", k2header(2, 2, 2, 0, -1000, 0, 0, 1), chrfault::hotspot, -1000,
         "a hotspot value of -1000 (the editor takes -999 to 9999)."},
        {"stream", neg, chrfault::stream, -4, "a pixel stream of -4 bytes (a length cannot be negative)."},
        {"record", rec, chrfault::record, 3000, "a script record of 3000 bytes (the editor takes 0 to 2048)."},
        {"not a CHR", png, chrfault::notchr, 20000,
         "not a CHR file (20000 bytes without a K2 header; a K1 file has at most 15360)."},
    };
    for (auto& c : cases) {
        chrchar r;
        // A mark no reader would leave by chance: both a partial read and a reset to 0 would
        // change it.
        r.frames = 77;
        chrresult e = chrreadbytes(c.b.data(), c.b.size(), r);
        EXPECT_EQ(e.fault, c.fault) << c.name;
        EXPECT_EQ(e.value, c.value) << c.name;
        EXPECT_EQ(chrfaultstatus(e.fault), 1) << c.name;
        EXPECT_EQ(r.frames, 77) << c.name << ": a refusal leaves the value as it was";
        char why[128];
        chrfaultreason(e, why, sizeof why);
        EXPECT_STREQ(why, c.reason) << c.name;
        // a file gives the same fault and value as its bytes
        write_file(path("f.chr"), c.b);
        chrresult fe = chrreadfile(path("f.chr").c_str(), r);
        EXPECT_EQ(fe.fault, c.fault) << c.name;
        EXPECT_EQ(fe.value, c.value) << c.name;
    }
    // A device of endless zeros has no size to name.
    chrchar z;
    // Reading this device never reaches an end, so the reader has to stop by itself once it has
    // seen more than a K1 file can hold. The reason then says "more than 15360" where a file's
    // would give its length.
    chrresult ze = chrreadfile("/dev/zero", z);
    EXPECT_EQ(ze.fault, chrfault::notchr);
    char zwhy[128];
    chrfaultreason(ze, zwhy, sizeof zwhy);
    EXPECT_STREQ(zwhy, "not a CHR file (more than 15360 bytes without a K2 header; a K1 file has at most 15360).");
    // Eight bytes hold seven characters and the terminator, so the reason is cut after "frames "
    // and still ends properly.
    char shortbuf[8];
    chrfaultreason(chrresult{chrfault::width, 512}, shortbuf, sizeof shortbuf);
    EXPECT_STREQ(shortbuf, "frames ");
    chrchar r;
    EXPECT_EQ(chrreadfile(path("none.chr").c_str(), r).fault, chrfault::noopen);
    // Status 2 is for a file that cannot be opened; the refused contents above all give 1.
    EXPECT_EQ(chrfaultstatus(chrfault::noopen), 2);
}

// A K1 file is at most 15360 bytes: a longer file without a K2 header is
// no CHR file, unless K1 is forced, which reads its first 15360 bytes.
TEST_F(ChrFile, NoK1BeyondItsLength) {
    // One byte short, exact, one byte over and far over. The short file still gives 30 frames, and
    // only the bytes it has are compared.
    for (size_t n : {size_t(15359), size_t(15360), size_t(15361), size_t(40000)}) {
        bytes b(n);
        for (size_t i = 0; i < n; i++) b[i] = uint8_t(i * 11 + 5);
        b[0] = 0;
        write_file(path("k.chr"), b);
        chrchar c;
        chrresult e = chrreadfile(path("k.chr").c_str(), c);
        if (n <= 15360) {
            EXPECT_EQ(e.fault, chrfault::none) << n;
            ASSERT_EQ(c.frames, 30);
            EXPECT_EQ(std::memcmp(c.pix.get(), b.data(), n), 0) << n;
        } else {
            EXPECT_EQ(e.fault, chrfault::notchr) << n;
            // The value is the file's full length, such as 40000, and not the limit it went over.
            EXPECT_EQ(e.value, long(n));
            EXPECT_EQ(c.frames, 0) << n << ": nothing read";
        }
        chrchar f;
        ASSERT_EQ(chrreadfile(path("k.chr").c_str(), f, true).fault, chrfault::none) << n;
        // Forced K1 drops what lies behind byte 15360, so the comparison must end there too: the
        // pixels of 30 frames go no further.
        EXPECT_EQ(std::memcmp(f.pix.get(), b.data(), n < 15360 ? n : 15360), 0) << n;
    }
}

TEST_F(ChrFile, WrittenCharacterReadsBackWhole) {
    bytes src = smallv2(k2header(2, 2, 2, -5, 7, 8, 9, 1));
    chrchar c;
    ASSERT_EQ(chrreadbytes(src.data(), src.size(), c).fault, chrfault::none);
    ASSERT_EQ(chrwritefile(path("o.chr").c_str(), chrviewof(c)), 0);
    EXPECT_EQ(read_bytes(path("o.chr")), src);  // the writer's own layout comes back byte for byte
    // K1 holds only 16 x 32 frames: a 2 x 2 character is refused, nothing written
    EXPECT_EQ(chrwritefile(path("k1.chr").c_str(), chrviewof(c), true), 1);
    EXPECT_TRUE(read_bytes(path("k1.chr")).empty());
    bytes k1(15360);
    for (size_t i = 0; i < k1.size(); i++) k1[i] = uint8_t(i * 5 + 3);
    // The same `c` is read into again, so the K1 character takes the place of the 2 x 2 one before
    // it is written.
    ASSERT_EQ(chrreadbytes(k1.data(), k1.size(), c).fault, chrfault::none);
    ASSERT_EQ(chrwritefile(path("k1.chr").c_str(), chrviewof(c), true), 0);
    EXPECT_EQ(read_bytes(path("k1.chr")), k1);
    EXPECT_EQ(chrwritefile(path("no/such/dir.chr").c_str(), chrviewof(c)), 1);
}

// A detected read refuses files of other formats and text, naming what
// they look like, and empty files; bytes that only come close stay K1.
// Forced K1 reads every one of them.
TEST_F(ChrFile, OtherFormatsAndTextAreNoCharacter) {
    // Appends `pad` zero bytes to the string. A plain literal ends at its first zero byte, so the
    // RIFF case, which has zeros inside, passes a std::string with its length of 16.
    auto b = [](const std::string& s, size_t pad = 0) {
        bytes v(s.begin(), s.end());
        v.resize(v.size() + pad, 0);
        return v;
    };
    bytes png = b(std::string("\x89PNG\r\n\x1a\n", 8), 1369);  // a 1377-byte sheet
    // At 20008 bytes this is also too long for K1, yet the expected reason names the image: a
    // known signature goes before the size.
    bytes bigpng = b(std::string("\x89PNG\r\n\x1a\n", 8), 20000);
    // Zero padding normally makes bytes count as pixels, as in "x" with three zeros, but input
    // that starts with a UTF-8 byte order mark is text even with zeros behind it. The ELF literal
    // is split because \x7f would otherwise take the E as another hex digit.
    struct C {
        bytes in;
        const char* reason;  // null: read as K1
    } cases[] = {
        {png, "not a CHR file (a PNG image)."},
        {bigpng, "not a CHR file (a PNG image)."},
        {b("GIF89a", 10), "not a CHR file (a GIF image)."},
        {b("GIF87a"), "not a CHR file (a GIF image)."},
        {b("\xff\xd8\xff\xe0", 10), "not a CHR file (a JPEG image)."},
        {b("BM\x36\x04", 60), "not a CHR file (a BMP image)."},
        {b("\x0a\x05\x01\x08", 124), "not a CHR file (a PCX image)."},
        {b(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)), "not a CHR file (a WebP image)."},
        {b("PK\x03\x04", 26), "not a CHR file (a ZIP archive)."},
        {b("\x1f\x8b\x08", 7), "not a CHR file (a gzip file)."},
        {b("%PDF-1.4\n"), "not a CHR file (a PDF document)."},
        {b("\x7f"
           "ELF\x02\x01",
           58),
         "not a CHR file (an ELF program)."},
        {b("\xef\xbb\xbfhello", 3), "not a CHR file (it looks like text)."},
        {b("#!/bin/sh\n", 1), "not a CHR file (a script)."},
        {b("Buy milk.\r\n\tEggs\n"), "not a CHR file (it looks like text)."},
        {b("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n"), "not a CHR file (it looks like text)."},
        {b(std::string(15360, 'x')), "not a CHR file (it looks like text)."},
        {b(""), "it is empty."},
        // close, but not those: K1 pixels
        {b("x", 3), nullptr},            // a zero byte
        {b("abc\x01"), nullptr},         // a control character
        {b("abc\x80"), nullptr},         // not UTF-8
        {b("ab\xc0\xaf"), nullptr},      // an overlong sequence
        {b("ab\xc2\x85"), nullptr},      // a C1 control
        {b("ab\xed\xa0\x80"), nullptr},  // a surrogate
        {b("ab\xe2\x82"), nullptr},      // cut short
        {b("GIF90a", 4), nullptr},       // no such signature
        {b("BM\x01\x02\x03\x04\x05\x06\x07\x08"), nullptr},
        {b("\x0a\x03\x01\x08", 20), nullptr},  // PCX of another version
        {b("\x89PNG"), nullptr},               // a signature cut short (and not text)
    };
    for (const C& c : cases) {
        // Failures are labelled with at most the first 8 bytes; the min keeps the range inside
        // shorter inputs and the empty one.
        std::string name(c.in.begin(), c.in.begin() + long(std::min<size_t>(c.in.size(), 8)));
        chrchar r;
        chrresult e = chrreadbytes(c.in.data(), c.in.size(), r);
        char why[128] = "";
        chrfaultreason(e, why, sizeof why);
        if (c.reason) {
            EXPECT_STREQ(why, c.reason) << name;
            EXPECT_EQ(chrfaultstatus(e.fault), 1) << name;
            EXPECT_EQ(r.frames, 0) << name << ": nothing read";
        } else {
            EXPECT_EQ(e.fault, chrfault::none) << name << ": " << why;
            // Even an input of four bytes gives the full 30 frames.
            EXPECT_EQ(r.frames, 30) << name;
        }
        write_file(path("x.chr"), c.in);
        chrchar f;
        // Compared with the fault from the bytes, so this holds for accepted and refused inputs
        // alike.
        EXPECT_EQ(chrreadfile(path("x.chr").c_str(), f).fault, e.fault) << name;
        chrchar k1;
        ASSERT_EQ(chrreadfile(path("x.chr").c_str(), k1, true).fault, chrfault::none) << name;
        EXPECT_EQ(k1.frames, 30) << name;
        size_t n = std::min<size_t>(c.in.size(), 15360);
        // The empty input has no bytes to compare, and its data() may be null, which memcmp must
        // not be given even for a length of 0.
        if (n) {
            EXPECT_EQ(std::memcmp(k1.pix.get(), c.in.data(), n), 0) << name;
        }
    }
}
