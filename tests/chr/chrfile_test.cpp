// The character core as values: bytes and files read alike, faults name
// what was refused, a written character reads back whole.
#include "chr/chrfile.h"
#include "chrfix.h"

class ChrFile : public ChrTest {};

TEST_F(ChrFile, BytesAndFilesReadAlike) {
    bytes k1(15360);
    for (size_t i = 0; i < k1.size(); i++) k1[i] = uint8_t(i * 7 + 3);
    k1[0] = 9;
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
        ASSERT_GT(f.total(), 0u);
        EXPECT_EQ(std::memcmp(f.pix.get(), m.pix.get(), f.total()), 0);
    }
}

TEST_F(ChrFile, FaultsSayWhatWasRefused) {
    bytes neg = k2header(2, 2, 2, 0, 0, 2, 2, 1);
    put32(neg, -4);
    bytes rec = k2header(1, 1, 1, 0, 0, 1, 1, 1);
    rec.push_back(5);
    put32(rec, 3000);
    struct C {
        const char* name;
        bytes b;
        chrfault fault;
        long value;
    } cases[] = {
        {"width", k2header(2, 512, 2, 0, 0, 0, 0, 1), chrfault::width, 512},
        {"height", k2header(2, 2, 501, 0, 0, 0, 0, 1), chrfault::height, 501},
        {"frames", k2header(2, 2, 2, 0, 0, 0, 0, 1025), chrfault::frames, 1025},
        {"hotspot", k2header(2, 2, 2, 0, -1000, 0, 0, 1), chrfault::hotspot, -1000},
        {"stream", neg, chrfault::stream, -4},
        {"record", rec, chrfault::record, 3000},
    };
    for (auto& c : cases) {
        chrchar r;
        r.frames = 77;
        chrresult e = chrreadbytes(c.b.data(), c.b.size(), r);
        EXPECT_EQ(e.fault, c.fault) << c.name;
        EXPECT_EQ(e.value, c.value) << c.name;
        EXPECT_EQ(chrfaultstatus(e.fault), 1) << c.name;
        EXPECT_EQ(r.frames, 77) << c.name << ": a refusal leaves the value as it was";
    }
    chrchar r;
    EXPECT_EQ(chrreadfile(path("none.chr").c_str(), r).fault, chrfault::noopen);
    EXPECT_EQ(chrfaultstatus(chrfault::noopen), 2);
}

TEST_F(ChrFile, WrittenCharacterReadsBackWhole) {
    bytes src = smallv2(k2header(2, 2, 2, -5, 7, 8, 9, 1));
    chrchar c;
    ASSERT_EQ(chrreadbytes(src.data(), src.size(), c).fault, chrfault::none);
    ASSERT_EQ(chrwritefile(path("o.chr").c_str(), chrviewof(c)), 0);
    EXPECT_EQ(read_bytes(path("o.chr")), src);  // the writer's own layout comes back byte for byte
    ASSERT_EQ(chrwritefile(path("k1.chr").c_str(), chrviewof(c), true), 0);
    EXPECT_EQ(read_bytes(path("k1.chr")), bytes({1, 2, 3, 4}));
    EXPECT_EQ(chrwritefile(path("no/such/dir.chr").c_str(), chrviewof(c)), 1);
}
