// Writing CHR files: the exact K2 layout, K1, round trips and failed writes.
#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include "chrfix.h"

class SaveChr : public ChrTest {
protected:
    bytes save(char type = 0) {
        EXPECT_EQ(savechr(path("s.chr").c_str(), type), 0);
        return read_bytes(path("s.chr"));
    }
    int entries() const {  // files in the scratch directory
        int n = 0;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
        return n;
    }
};

TEST_F(SaveChr, WorkedExampleByteForByte) {
    make(1, 2, 1, [](size_t) -> uint8_t { return 7; });
    chotw = 2;
    choth = 1;
    setscript(0, "F0W10");
    const bytes want = {
        0x02, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02,
        0x00, 0x00, 0x00, 0x07, 0x07, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
        0,    0,    0,    0,    0,    0x06, 0x00, 0x00, 0x00, 0x46, 0x30, 0x57, 0x31, 0x30, 0x00, 1,
        0,    0,    0,    0,    1,    0,    0,    0,    0,    1,    0,    0,    0,    0,
    };
    ASSERT_EQ(want.size(), 62u);
    EXPECT_EQ(save(), want);
}

TEST_F(SaveChr, HeaderFieldsAreTheLow16Bits) {
    make(2, 3, 1);
    chotx = -5;
    choty = 70000;  // no range check on writing
    cfleft = -2;
    bytes b = save();
    EXPECT_EQ(b[5], 0xFB);
    EXPECT_EQ(b[6], 0xFF);
    EXPECT_EQ(b[7] | b[8] << 8, 70000 & 0xFFFF);
    size_t c = b[15] | b[16] << 8;
    EXPECT_EQ(b[19 + c], 0xFE);  // idle left, 32 bits
    EXPECT_EQ(b[22 + c], 0xFF);
}

TEST_F(SaveChr, EmptyCharacterGetsOneCode) {
    make(0, 5, 5);
    cdata[0] = 42;
    bytes b = save();
    EXPECT_EQ(b[15], 1);
    EXPECT_EQ(b[19], 42);
    ASSERT_EQ(loadchr(path("s.chr").c_str()), 0);
    EXPECT_EQ(cframes, 0);
    EXPECT_EQ(cwidth, 5);
}

TEST_F(SaveChr, K1IsThePixelsOnly) {
    make(20, 16, 32, [](size_t i) -> uint8_t { return uint8_t(i); });
    bytes px = pixels();
    bytes b = save(1);
    EXPECT_EQ(b.size(), 10240u);
    EXPECT_EQ(b, px);
    // a K1 file starting with 1 is taken for K2 unless forced
    make(30, 16, 32, [](size_t i) -> uint8_t { return uint8_t(i % 5 + 1); });
    px = pixels();
    save(1);
    chrtype = 0;
    EXPECT_EQ(loadchr(path("s.chr").c_str()), 1);
    chrtype = 1;
    ASSERT_EQ(loadchr(path("s.chr").c_str()), 0);
    EXPECT_EQ(pixels(), px);
}

// K1 holds 16 x 32 frames, at most 30: anything else is refused and
// nothing is written, not even over an old file.
TEST_F(SaveChr, K1OnlyOfWhatK1CanHold) {
    struct C {
        int frames, w, h;
        bool ok;
    } const cases[] = {
        {30, 16, 32, true},  {0, 16, 32, true},   {31, 16, 32, false}, {30, 32, 48, false},
        {30, 16, 31, false}, {30, 17, 32, false}, {1, 32, 16, false},
    };
    const bytes old(100, 0x5A);
    for (const C& c : cases) {
        make(c.frames, c.w, c.h, [](size_t i) -> uint8_t { return uint8_t(i % 251 + 3); });
        bytes px = pixels();
        write_file(path("s.chr"), old);
        EXPECT_EQ(savechr(path("s.chr").c_str(), 1), c.ok ? 0 : 1) << c.frames << " x " << c.w << " x " << c.h;
        EXPECT_EQ(read_bytes(path("s.chr")), c.ok ? px : old) << c.frames << " x " << c.w << " x " << c.h;
        EXPECT_EQ(savechr(path("n.chr").c_str(), 1), c.ok ? 0 : 1);
        EXPECT_EQ(access(path("n.chr").c_str(), F_OK) == 0, c.ok) << "a refused save creates nothing";
        unlink(path("n.chr").c_str());
    }
    // 30 frames come back as they went
    make(30, 16, 32, [](size_t i) -> uint8_t { return uint8_t(i % 200 + 3); });
    bytes px = pixels();
    save(1);
    make(1, 1, 1);
    ASSERT_EQ(loadchr(path("s.chr").c_str()), 0);
    EXPECT_EQ(pixels(), px);
}

TEST_F(SaveChr, Version1ComesBackAsVersion2) {
    bytes v1 = k2header(1, 3, 2, -4, 5, 6, 7, 2);
    for (int i = 0; i < 12; i++) v1.push_back(uint8_t(i < 6 ? 255 : 9));
    for (const char* t : {"F16W10F17W10", "", "W5", "F1W2F3"}) puttext(v1, t);
    for (const char* t : {"F15W100", "F7", "F3", "F0"}) puttext(v1, t);
    write_file(path("v1.chr"), v1);
    ASSERT_EQ(loadchr(path("v1.chr").c_str()), 0);
    bytes v2 = save();
    EXPECT_EQ(v2[0], 2);
    EXPECT_TRUE(std::equal(v1.begin() + 1, v1.begin() + 15, v2.begin() + 1));  // same header
    bytes px = pixels();

    make(1, 1, 1);
    for (int s = 0; s < 4; s++) setscript(s, "");
    ASSERT_EQ(loadchr(path("s.chr").c_str()), 0);
    EXPECT_EQ(pixels(), px);
    EXPECT_EQ(std::tie(chotx, choty, chotw, choth), std::make_tuple(-4, 5, 6, 7));
    EXPECT_EQ(std::tie(cfleft, cfright, cfup, cfdown), std::make_tuple(15, 7, 3, 0));
    EXPECT_EQ(scriptstr(0), "F16W10F17W10");
    EXPECT_EQ(scriptstr(1), "");
    EXPECT_EQ(scriptstr(2), "W5");
    EXPECT_EQ(scriptstr(3), "F1W2F3");
    EXPECT_EQ(save(), v2);  // and again, identical
}

TEST_F(SaveChr, FullScriptRoundTrip) {
    make(2, 8, 8, [](size_t i) -> uint8_t { return uint8_t(i * 37 % 256); });
    for (int i = 0; i < 199; i++) {
        scrops[2].list[i] = i % 2 ? 'W' : 'F';
        squant[2].quan[i] = uint16_t(65535 - i);
    }
    scrops[2].list[199] = 255;
    std::string want = scriptstr(2);
    save();
    setscript(2, "");
    ASSERT_EQ(loadchr(path("s.chr").c_str()), 0);
    EXPECT_EQ(scriptstr(2), want);
}

TEST_F(SaveChr, TooManyFramesIsWrittenThenRefused) {
    make(1025, 1, 1, [](size_t i) -> uint8_t { return uint8_t(i); });
    bytes b = save();
    EXPECT_EQ(b[13] | b[14] << 8, 1025);
    EXPECT_EQ(loadchr(path("s.chr").c_str()), 1);
    make(1, 1, 1);
    chotw = 10000;
    save();
    EXPECT_EQ(loadchr(path("s.chr").c_str()), 1);
}

TEST_F(SaveChr, CannotCreate) {
    EXPECT_EQ(savechr(path("no/such/dir.chr").c_str(), 0), 1);
    EXPECT_EQ(savechr("", 0), 1);
    EXPECT_EQ(savechr(dir.c_str(), 0), 1);  // a directory
    EXPECT_EQ(entries(), 0);
}

TEST_F(SaveChr, ReplacesTheFileAndKeepsItsPermissions) {
    write_file(path("s.chr"), bytes(100000, 1));
    ASSERT_EQ(chmod(path("s.chr").c_str(), 0640), 0);
    bytes b = save();
    EXPECT_LT(b.size(), 100u);
    struct stat st;
    ASSERT_EQ(stat(path("s.chr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1);
}

// A link is written through: the file it points to gets the character and
// the link stays a link.
TEST_F(SaveChr, WritesThroughASymbolicLink) {
    ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
    write_file(path("real/hero.chr"), bytes(100, 1));
    ASSERT_EQ(symlink("real/hero.chr", path("link.chr").c_str()), 0);
    make(1, 2, 1);
    ASSERT_EQ(savechr(path("link.chr").c_str(), 0), 0);
    struct stat st;
    ASSERT_EQ(lstat(path("link.chr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    bytes b = read_bytes(path("real/hero.chr"));
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], 2);  // now a K2 file
}

// A file its owner made read-only is refused, as opening it for writing
// would be, and stays as it was. Root may write anything, so the save runs
// as another user.
TEST_F(SaveChr, ReadOnlyFileIsRefused) {
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    write_file(path("ro.chr"), bytes(100, 1));
    ASSERT_EQ(chmod(path("ro.chr").c_str(), 0444), 0);
    make(1, 2, 1);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
            std::_Exit(savechr(path("ro.chr").c_str(), 0) == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_bytes(path("ro.chr")), bytes(100, 1));
    EXPECT_EQ(entries(), 1);
}

// Saving under a file-size limit: the save reports 1 and the old file is
// left byte for byte, with no temporary file behind; a limit that fits
// lets the save through.
TEST_F(SaveChr, FailedWritesLeaveTheOldFile) {
    // random pixels: a stream of about 12 KB (K2), and 15360 bytes of K1
    const bytes old(5000, 0x5A);
    for (char type : {char(0), char(1)}) {
        auto noise = [](size_t i) -> uint8_t { return uint8_t((i * 2654435761u) >> 13); };
        if (type == 1)
            make(30, 16, 32, noise);
        else
            make(3, 64, 64, noise);
        setscript(0, "F1W10F2W10");
        bytes full = save(type);
        size_t n = full.size();
        for (size_t limit : {size_t(0), size_t(10), size_t(15), size_t(4095), size_t(4096), size_t(4097), n - 1, n}) {
            write_file(path("s.chr"), old);
            std::string target = path("s.chr");
            EXPECT_EXIT(
                {
                    k2test::limitfilesize(limit);
                    std::_Exit(savechr(target.c_str(), type));
                },
                ::testing::ExitedWithCode(limit >= n ? 0 : 1), "")
                << "type " << int(type) << " limit " << limit;
            EXPECT_EQ(read_bytes(path("s.chr")), limit >= n ? full : old) << "type " << int(type) << " limit " << limit;
            EXPECT_EQ(entries(), 1) << "type " << int(type) << " limit " << limit;
        }
    }
}
