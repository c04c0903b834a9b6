// Reading CHR files: K1, K2 versions 1 and 2, refusals and bad files.
#include <filesystem>

#include "chr/chrfile.h"
#include "chrfix.h"

// Builds small K1 and K2 files in memory, loads them with loadchr and checks the globals it fills.
// The load helper puts the bytes in the scratch directory and passes on loadchr's result: 0 for
// loaded, 1 for refused, 2 for a path it cannot read as a file. Tests of a refusal take a snapshot
// first and hand it to expectsame afterwards, so a load that fails halfway shows up as a changed
// global. chrtype stays set between loads: 0 lets the first byte decide the format, 1 forces K1.
class LoadChr : public ChrTest {
protected:
    // Everything a refused load must leave alone.
    struct snapshot {
        // Kept as an address, so a refused load may not free or swap the pixel block; the pixel
        // values themselves are not compared.
        uint8_t* data;
        // Filled by position from the braces in snap, so the order here and there must agree:
        // shape, hot spot, then idle left, right, up, down.
        int f, w, h, hx, hy, hw, hh, il, ir, iu, id;
        std::string s[4];
        char* front;
    };
    snapshot snap() const {
        return {cdata,
                cframes,
                cwidth,
                cheight,
                chotx,
                choty,
                chotw,
                choth,
                cfleft,
                cfright,
                cfup,
                cfdown,
                {scriptstr(0), scriptstr(1), scriptstr(2), scriptstr(3)},
                cfront};
    }
    // The tie compares the numbers in one go, so a failure does not name the field; why tells
    // which case it was.
    void expectsame(const snapshot& a, const std::string& why) {
        snapshot b = snap();
        EXPECT_EQ(a.data, b.data) << why;
        EXPECT_EQ(std::tie(a.f, a.w, a.h, a.hx, a.hy, a.hw, a.hh, a.il, a.ir, a.iu, a.id, a.front),
                  std::tie(b.f, b.w, b.h, b.hx, b.hy, b.hw, b.hh, b.il, b.ir, b.iu, b.id, b.front))
            << why;
        for (int s = 0; s < 4; s++) EXPECT_EQ(a.s[s], b.s[s]) << why;
    }
    int load(const bytes& b) {
        write_file(path("t.chr"), b);
        return loadchr(path("t.chr").c_str());
    }
};

TEST_F(LoadChr, Version2) {
    // Mixes both separators: cfront must end up behind the last of either kind, and come from
    // cfname, not from the t.chr being loaded.
    std::snprintf(cfname, sizeof cfname, "%s", "dir/sub\\hero.chr");
    ASSERT_EQ(load(smallv2(k2header(2, 2, 2, -5, 7, 8, 9, 1))), 0);
    EXPECT_EQ(std::tie(cframes, cwidth, cheight, cfrmsize), std::make_tuple(1, 2, 2, 4));
    EXPECT_EQ(std::tie(chotx, choty, chotw, choth), std::make_tuple(-5, 7, 8, 9));
    EXPECT_EQ(std::tie(cfleft, cfright, cfup, cfdown), std::make_tuple(3, 2, 1, 0));
    EXPECT_EQ(cdtused, 4);
    EXPECT_EQ(pixels(), (bytes{1, 2, 3, 4}));
    EXPECT_EQ(scriptstr(0), "F0W5");
    EXPECT_EQ(scriptstr(1), "");
    EXPECT_EQ(scriptstr(2), "F1");
    EXPECT_EQ(scriptstr(3), "W9F0");
    EXPECT_STREQ(cfront, "hero.chr");
    EXPECT_STREQ(cfname, "dir/sub\\hero.chr");
}

TEST_F(LoadChr, Version1) {
    // Version 1 has no stream length: 3 x 1 x 2 frames means six plain pixel bytes directly after
    // the header.
    bytes b = k2header(1, 3, 1, 0, 0, 3, 1, 2);
    b.insert(b.end(), {1, 2, 3, 4, 5, 6});
    for (const char* t : {"F16W10F17W10", "F1X2W3", "F70000", ""}) puttext(b, t);
    // In version 1 the idle frames are texts too, and only the first number counts: "F15W100"
    // gives 15, "W3" gives 3 and a bare "F" gives 0.
    for (const char* t : {"F15W100", "F7", "W3", "F"}) puttext(b, t);
    ASSERT_EQ(load(b), 0);
    EXPECT_EQ(pixels(), (bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(scriptstr(0), "F16W10F17W10");
    EXPECT_EQ(scriptstr(1), "F1W3");
    // Quantities keep their low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(scriptstr(2), "F4464");
    EXPECT_EQ(scriptstr(3), "");
    EXPECT_EQ(std::tie(cfleft, cfright, cfup, cfdown), std::make_tuple(15, 7, 3, 0));
}

TEST_F(LoadChr, RecordLengthZeroAndOneAreEmptyAndTheLastByteIsDropped) {
    bytes b = k2header(2, 1, 1, 0, 0, 0, 0, 1);
    put32(b, 1);
    b.push_back(5);
    for (int k = 0; k < 4; k++) put32(b, 0);
    put32(b, 0);                                      // L = 0
    put32(b, 1), b.push_back(0);                      // L = 1
    put32(b, 3), b.insert(b.end(), {'F', '1', '2'});  // no zero byte: "F1"
    puttext(b, "W4");
    // Leaves an old script in place, so the empty record has to clear it rather than just be
    // skipped.
    setscript(0, "F9");
    ASSERT_EQ(load(b), 0);
    EXPECT_EQ(scriptstr(0), "");
    EXPECT_EQ(scriptstr(1), "");
    EXPECT_EQ(scriptstr(2), "F1");
    EXPECT_EQ(scriptstr(3), "W4");
}

TEST_F(LoadChr, K1RecognitionAndForcing) {
    bytes k1(15360);
    // Bytes 1 and 2 become 7 and 14. Read as a K2 width, low byte first, that is 7 + 14 * 256 =
    // 3591, far above the limit of 500.
    for (size_t i = 0; i < k1.size(); i++) k1[i] = uint8_t(i * 7);
    // None of these is 1 or 2, the K2 version numbers, so each file is recognised as K1 without
    // forcing.
    for (uint8_t first : {0, 3, 255}) {
        k1[0] = first;
        chrtype = 0;
        ASSERT_EQ(load(k1), 0) << int(first);
        EXPECT_EQ(pixels(), k1) << int(first);
    }
    // K1 values
    EXPECT_EQ(std::tie(cframes, cwidth, cheight, chotx, choty, chotw, choth),
              std::make_tuple(30, 16, 32, 0, 16, 16, 16));
    EXPECT_EQ(std::tie(cfleft, cfright, cfup, cfdown), std::make_tuple(15, 10, 5, 0));
    EXPECT_EQ(scriptstr(0), "F16W10F17W10F16W10F15W10F18W10F19W10F18W10F15W10");
    EXPECT_EQ(scriptstr(3), "F1W10F2W10F1W10F0W10F3W10F4W10F3W10F0W10");

    // a K2 file read as K1 when forced: its header bytes become pixels
    bytes k2 = smallv2(k2header(2, 2, 2, 0, 0, 2, 2, 1));
    // Forcing skips recognition, so the version byte 2 at the front no longer matters.
    chrtype = 1;
    ASSERT_EQ(load(k2), 0);
    EXPECT_EQ(cwidth, 16);
    EXPECT_TRUE(std::equal(k2.begin(), k2.end(), cdata));
    EXPECT_EQ(cdata[k2.size()], 0);  // what the file does not hold is 0

    // a K1 file starting with 1 or 2 is taken for K2 unless forced
    k1[0] = 1;
    chrtype = 0;
    snapshot before = snap();
    int rc = load(k1);  // 1, then 0x0700 = 1792 wide: refused
    EXPECT_EQ(rc, 1);
    expectsame(before, "K1 starting with 1");
    chrtype = 1;
    ASSERT_EQ(load(k1), 0);
    EXPECT_EQ(pixels(), k1);
}

// Short K1 files load; an empty one only when K1 is forced.
TEST_F(LoadChr, ShortK1FilesLoad) {
    // With no first byte there is nothing to recognise; forced K1 below takes the same file as one
    // with no pixels stored.
    EXPECT_EQ(load(bytes()), 1);
    EXPECT_EQ(chrlastread.fault, chrfault::empty);
    chrtype = 1;
    EXPECT_EQ(load(bytes()), 0);
    chrtype = 0;
    for (size_t n : {1u, 100u}) {
        bytes b(n, 9);
        if (n) b[0] = 0;
        ASSERT_EQ(load(b), 0) << n;
        EXPECT_EQ(cframes, 30);
        // A short file still makes the full 30 * 16 * 32 = 15360 pixels, with zeros after the
        // bytes it holds.
        bytes want(15360, 0);
        std::copy(b.begin(), b.end(), want.begin());
        EXPECT_EQ(pixels(), want) << n;
    }
}

// Accepted ranges, ends included: width and height 0 to 500, frames 0 to 1024, hot spot values
// -999 to 9999. Each case moves one value to an end or just past it.
TEST_F(LoadChr, RangeLimitsOnBothSides) {
    struct C {
        int w, h, hx, hy, hw, hh, f;
        int rc;
    } cases[] = {
        {500, 1, 0, 0, 0, 0, 1, 0},   {501, 1, 0, 0, 0, 0, 1, 1},   {-1, 1, 0, 0, 0, 0, 1, 1},
        {1, 500, 0, 0, 0, 0, 1, 0},   {1, 501, 0, 0, 0, 0, 1, 1},   {1, -1, 0, 0, 0, 0, 1, 1},
        {0, 0, 0, 0, 0, 0, 1, 0},     {1, 1, 0, 0, 0, 0, 0, 0},     {1, 1, 0, 0, 0, 0, 1024, 0},
        {1, 1, 0, 0, 0, 0, 1025, 1},  {1, 1, 0, 0, 0, 0, -1, 1},    {1, 1, -999, 0, 0, 0, 1, 0},
        {1, 1, -1000, 0, 0, 0, 1, 1}, {1, 1, 9999, 0, 0, 0, 1, 0},  {1, 1, 10000, 0, 0, 0, 1, 1},
        {1, 1, 0, -1000, 0, 0, 1, 1}, {1, 1, 0, 9999, 0, 0, 1, 0},  {1, 1, 0, 0, 10000, 0, 1, 1},
        {1, 1, 0, 0, -999, 0, 1, 0},  {1, 1, 0, 0, 0, -1000, 1, 1}, {1, 1, 0, 0, 0, 9999, 1, 0},
    };
    for (auto& c : cases) {
        // Starts afresh each round, because an accepted case before it has replaced the globals.
        make(3, 4, 2);
        setscript(0, "F1W2");
        snapshot before = snap();
        bytes b = k2header(2, c.w, c.h, c.hx, c.hy, c.hw, c.hh, c.f);
        // An empty stream that also ends the file: the missing pixels, idle frames and scripts do
        // not cause a refusal, so only the header decides.
        put32(b, 0);
        int rc = load(b);
        char why[96];
        std::snprintf(why, sizeof why, "w%d h%d f%d hot %d,%d,%d,%d", c.w, c.h, c.f, c.hx, c.hy, c.hw, c.hh);
        EXPECT_EQ(rc, c.rc) << why;
        if (rc) {
            expectsame(before, why);
        } else {
            EXPECT_EQ(std::tie(cwidth, cheight, cframes, chotx, choty, chotw, choth),
                      std::tie(c.w, c.h, c.f, c.hx, c.hy, c.hw, c.hh))
                << why;
        }
    }
}

TEST_F(LoadChr, MissingFileGives2AndChangesNothing) {
    snapshot before = snap();
    EXPECT_EQ(loadchr(path("none.chr").c_str()), 2);
    expectsame(before, "missing");
    // A directory exists but cannot be read as a file, so it gives 2 like a missing one, not the 1
    // of a refused file.
    std::filesystem::create_directory(path("dir.chr"));
    EXPECT_EQ(loadchr(path("dir.chr").c_str()), 2);
    expectsame(before, "directory");
}

TEST_F(LoadChr, BadRecordsAreRefused) {
    // len is the length the first script record claims and body the number of bytes that really
    // follow, so the two can disagree.
    auto withscript = [](int64_t len, size_t body) {
        bytes b = k2header(2, 1, 1, 0, 0, 0, 0, 1);
        put32(b, 1);
        b.push_back(5);
        for (int k = 0; k < 4; k++) put32(b, 0);
        put32(b, len);
        b.insert(b.end(), body, 'W');
        return b;
    };
    struct C {
        const char* name;
        bytes file;
        int rc;
    } cases[] = {
        {"script length -1", withscript(-1, 10), 1},
        {"script length 2049", withscript(2049, 2049), 1},
        {"script length 2048", withscript(2048, 2048), 0},
        {"script length beyond the file", withscript(2000, 5), 0},
        {"stream length negative",
         [] {
             bytes b = k2header(2, 1, 1, 0, 0, 0, 0, 1);
             put32(b, -5);
             return b;
         }(),
         1},
        {"version 1 idle record -7",
         [] {
             // The fault comes after the pixels and all four scripts have been read, so the
             // unchanged snapshot shows that nothing is stored before the last record is accepted.
             bytes b = k2header(1, 1, 1, 0, 0, 0, 0, 1);
             b.push_back(1);
             for (int k = 0; k < 4; k++) puttext(b, "");
             put32(b, -7);
             return b;
         }(),
         1},
    };
    for (auto& c : cases) {
        make(3, 4, 2);
        // A successful load would empty script 1, so a refused one that had stored its scripts
        // would be noticed.
        setscript(1, "F2");
        snapshot before = snap();
        EXPECT_EQ(load(c.file), c.rc) << c.name;
        if (c.rc) expectsame(before, c.name);
    }
    // a record cut off by the end of the file keeps what it holds
    ASSERT_EQ(load(withscript(2000, 3)), 0);
    // The byte dropped from a record is the last one claimed, here the 2000th. The file ends
    // before it, so all three W stay, each with quantity 0.
    EXPECT_EQ(scriptstr(0), "W0W0W0");
    EXPECT_EQ(scriptstr(1), "");
}

TEST_F(LoadChr, TruncatedFilesLoadWhatTheyHold) {
    bytes full = smallv2(k2header(2, 2, 2, 0, 0, 2, 2, 1));
    // cut at every length: each either loads or is refused, and never reads
    // past what is there (the sanitizer build checks the reads)
    for (size_t n = 1; n < full.size(); n++) {
        bytes b(full.begin(), full.begin() + long(n));
        int rc = load(b);
        EXPECT_TRUE(rc == 0 || rc == 1) << n;
        if (n < 15) continue;
        // header complete: 2x2x1 passes the checks whatever follows
        EXPECT_EQ(rc, 0) << n;
    }
    // stream cut inside: the pixels it has, zeros after
    bytes b = k2header(2, 2, 2, 0, 0, 2, 2, 1);
    put32(b, 100);
    // 8 is a plain pixel; 255 opens a run of 2 whose pixel value is cut off, so the run adds
    // nothing.
    b.insert(b.end(), {8, 255, 2});
    ASSERT_EQ(load(b), 0);
    EXPECT_EQ(pixels(), (bytes{8, 0, 0, 0}));
    EXPECT_EQ(std::tie(cfleft, cfdown), std::make_tuple(0, 0));
    EXPECT_EQ(scriptstr(0), "");
}

TEST_F(LoadChr, StreamLongerThanThePixelsIsDroppedAndTheRestReadInPlace) {
    bytes b = k2header(2, 2, 1, 0, 0, 0, 0, 1);
    put32(b, 9);
    // 255, 200, 7 is a run of 200 sevens, cut to the two pixels there are. The idle frames must
    // then be read after all 9 stream bytes, not where decoding stopped.
    b.insert(b.end(), {255, 200, 7, 1, 2, 3, 255, 255, 4});
    for (int v : {11, 12, 13, 14}) put32(b, v);
    for (const char* t : {"F1", "F2", "F3", "F4"}) puttext(b, t);
    ASSERT_EQ(load(b), 0);
    EXPECT_EQ(pixels(), (bytes{7, 7}));
    EXPECT_EQ(std::tie(cfleft, cfright, cfup, cfdown), std::make_tuple(11, 12, 13, 14));
    EXPECT_EQ(scriptstr(3), "F4");
}

// A file carries only scripts 0 to 3, so 4 and up must keep their contents in either format.
TEST_F(LoadChr, IdleScriptsSurviveALoad) {
    setscript(4, "F15W100");
    setscript(7, "W3");
    ASSERT_EQ(load(smallv2(k2header(2, 2, 2, 0, 0, 2, 2, 1))), 0);
    EXPECT_EQ(scriptstr(4), "F15W100");
    EXPECT_EQ(scriptstr(7), "W3");
    ASSERT_EQ(load(bytes(20, 0)), 0);  // K1
    EXPECT_EQ(scriptstr(4), "F15W100");
}
