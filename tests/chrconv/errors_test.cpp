// Bad inputs and outputs that cannot be written: each its status and its
// one-line message naming the file, and nothing written.
#include <nlohmann/json.hpp>
#include "ccfix.h"

using namespace cct;

namespace {

// The CRC that PNG chunks carry, worked bit by bit from the low end: start with all ones, fold
// each byte in, and invert at the end. For no bytes at all it gives 0.
uint32_t crc32of(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// A PNG signature and an IHDR of w x h (8-bit RGB), then an empty IDAT
// and nothing more.
bytes headeronly(uint32_t w, uint32_t h) {
    // The 8 signature bytes, then the chunk length 13 in four bytes, high byte first, and the
    // chunk type.
    bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG numbers go high byte first: 100000 is 00 01 86 A0.
    for (uint32_t v : {w, h})
        for (int k = 3; k >= 0; --k) b.push_back(uint8_t(v >> (8 * k)));
    // Depth 8, colour type 2 (RGB), then compression, filter and interlace methods, all 0.
    for (uint8_t v : {8, 2, 0, 0, 0}) b.push_back(v);
    // The CRC covers the type and the data but not the length: 4 + 13 = 17 bytes from offset 8 + 4
    // = 12. It has to be right, or a reader could reject the file for its checksum before it looks
    // at the size.
    uint32_t crc = crc32of(b.data() + 12, 17);
    for (int k = 3; k >= 0; --k) b.push_back(uint8_t(crc >> (8 * k)));
    const uint8_t idat[4] = {'I', 'D', 'A', 'T'};
    // Four zero bytes are the length of the empty IDAT, so its CRC below covers the type alone.
    b.insert(b.end(), 4, 0);
    b.insert(b.end(), idat, idat + 4);
    crc = crc32of(idat, 4);
    for (int k = 3; k >= 0; --k) b.push_back(uint8_t(crc >> (8 * k)));
    return b;
}

// Leaves the outer object open: the caller adds "}" or first a meta member. All n frames share one
// rectangle, and n = 0 gives an empty list.
std::string frames(int n, int w, int h, int x0 = 0) {
    std::string s = R"({"frames": [)";
    for (int i = 0; i < n; ++i)
        s += std::string(i ? "," : "") + R"({"frame": {"x": )" + std::to_string(x0) + R"(, "y": 0, "w": )" +
             std::to_string(w) + R"(, "h": )" + std::to_string(h) + "}}";
    return s + "]";
}

struct badcase {
    const char* what;
    std::vector<std::string> args;
    int status;
    // A message that ends in a space is matched as a beginning only; any other must be the full
    // line.
    std::string message;  // the whole line after "chrconv: "
};

}  // namespace

// googletest builds a new fixture for each test, so each one gets its own directory with these
// files made afresh, and nothing a test writes reaches the next.
class Errors : public ::testing::Test {
protected:
    k2test::TempDir d;
    void SetUp() override {
        // A good 4x2 sheet of two 2x2 frames and its JSON, and files to
        // break: every case below starts from these.
        testchr t = pattern(2, 2, 2);
        writev2(d / "good.chr", t);
        // Also makes good.json beside the sheet, which the damaged and truncated cases name. If
        // this fails, SetUp ends and googletest does not run the test body.
        ASSERT_EQ(chrconv(d.path(), {"png", "good.chr", "good.png"}).status, 0);
        bytes png = readbytes(d / "good.png");
        bytes damaged = png;
        // From the end, a PNG has 12 bytes of IEND and before them the 4-byte CRC of the chunk
        // ahead, so 20 back is still chunk data. XOR with a nonzero value is sure to change the
        // byte, and with it the checksum.
        damaged[damaged.size() - 20] ^= 0x55;  // inside the image data
        writebytes(d / "damaged.png", damaged);
        writebytes(d / "truncated.png", bytes(png.begin(), png.begin() + ptrdiff_t(png.size() / 2)));
        writebytes(d / "empty.png", {});
        writebytes(d / "zero.png", headeronly(0, 5));
        // Claims ten thousand million pixels in a file of a few dozen bytes, so the refusal must
        // come from the header.
        writebytes(d / "huge.png", headeronly(100000, 100000));
        // The text is 12 characters long, which is why the parse error is expected at column 13.
        k2test::write_file(d / "noparse.json", "{\"frames\": [");
        // Starts at x = 3 and is 2 wide, so it ends at 5 on a sheet of 4.
        k2test::write_file(d / "outside.json", frames(1, 2, 2, 3) + "}");
        // 1025 frames are 1025 rectangles: repeated ones are one frame.
        std::string many = R"({"frames": [)";
        for (int i = 0; i < 1025; ++i)
            many +=
                std::string(i ? "," : "") + R"({"frame": {"x": )" + std::to_string(i) + R"(, "y": 0, "w": 1, "h": 1}})";
        k2test::write_file(d / "many.json", many + "]}");
        // As wide as the rectangles in many.json need, so none lies outside. It has no pixel data,
        // so the frame count must be refused before pixels are read.
        writebytes(d / "line.png", headeronly(1025, 1));
        k2test::write_file(d / "none.json", frames(0, 1, 1) + "}");
        k2test::write_file(d / "sizes.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 2, "h": 2}},
                                                           {"frame": {"x": 2, "y": 0, "w": 2, "h": 1}}]})");
        // One above 9999, the highest hotspot value accepted.
        k2test::write_file(
            d / "hot.json",
            frames(1, 2, 2) + R"(, "meta": {"k2chr": {"hotspot": {"x": 10000, "y": 0, "w": 1, "h": 1}}}})");
        k2test::write_file(
            d / "text.json",
            frames(1, 2, 2) +
                R"(, "meta": {"k2chr": {"scripts": {"left": "F\u0100", "right": "", "up": "", "down": ""}}}})");
        // The frame is 2 x 2 and 2 is no multiple of 3, so it cannot have been enlarged three
        // times.
        k2test::write_file(d / "scale.json", frames(1, 2, 2) + R"(, "meta": {"scale": "3"}})");
        k2test::write_file(d / "noframe.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 2}}]})");
        k2test::write_file(d / "wide.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 501, "h": 1}}]})");
        k2test::write_file(d / "flat.json", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 0, "h": 2}}]})");
        testchr wide = pattern(1, 501, 1);
        // Version 1 bytes built by hand, since v1bytes applies no limit: 501 is one over the 500
        // allowed.
        writebytes(d / "wide.chr", v1bytes(wide));
        // Zero frames of 4 x 4: the header has a size, but there are no pixels.
        writebytes(d / "nopix.chr", v1bytes(testchr{0, 4, 4, {0, 0, 0, 0}, {}, {}, {}}));
        rgbaimg();
    }
    void rgbaimg() {
        bytes px(4 * 2 * 4, 255);  // white, then one pixel of a colour no palette entry has
        // Bytes 4 to 6 are red, green and blue of pixel (1, 0), the place the message names.
        // Widened 6-bit values go 0, 4, 8, so the default palette cannot hold 1, 2 or 3.
        px[4] = 1;
        px[5] = 2;
        px[6] = 3;
        writepng(d / "rgba.png", 4, 2, px);
        // Exactly the size of the frame in wide.json, so the frame fits its sheet and the 500
        // limit is what stops it.
        writepng(d / "wide.png", 501, 1, bytes(501 * 4, 255));
        // Cut into 1 x 1 cells this gives 1025 frames, one over the limit, this time through
        // --frame and not through a JSON.
        writepng(d / "cells.png", 1025, 1, bytes(1025 * 4, 255));
    }
};

TEST_F(Errors, BadInputTable) {
    // Status 2 is for input that cannot be opened, does not parse or does not fit together, 3 for
    // output that cannot be written, and 4 for input that was understood but goes past a limit or
    // cannot be converted. With no sheet and no JSON, as in "no png", the sheet is the one
    // reported.
    const badcase cases[] = {
        {"damaged", {"chr", "damaged.png", "o.chr", "--json", "good.json"}, 2, "damaged.png: not a readable PNG: "},
        {"truncated",
         {"chr", "truncated.png", "o.chr", "--json", "good.json"},
         2,
         "truncated.png: not a readable PNG: "},
        {"empty file", {"chr", "empty.png", "o.chr", "--frame", "1x1"}, 2, "empty.png: not a readable PNG: "},
        {"0 wide", {"chr", "zero.png", "o.chr", "--frame", "1x1"}, 2, "zero.png: not a readable PNG: "},
        {"huge",
         {"chr", "huge.png", "o.chr", "--frame", "1x1"},
         4,
         "huge.png: 100000 x 100000 pixels is larger than any sheet read"},
        {"no png", {"chr", "missing.png", "o.chr"}, 2, "missing.png: cannot be opened: No such file or directory"},
        {"no json",
         {"chr", "good.png", "o.chr", "--json", "missing.json"},
         2,
         "missing.json: cannot be opened: No such file or directory"},
        {"no json beside",
         {"chr", "rgba.png", "o.chr"},
         2,
         "rgba.json: cannot be opened: No such file or directory (name the JSON with --json, or cut a grid with "
         "--frame WxH)"},
        {"json parse",
         {"chr", "good.png", "o.chr", "--json", "noparse.json"},
         2,
         "noparse.json: JSON does not parse: parse error at line 1, column 13: syntax error while parsing value - "
         "unexpected end of input; expected '[', '{', or a literal"},
        {"outside",
         {"chr", "good.png", "o.chr", "--json", "outside.json"},
         2,
         "outside.json: JSON does not fit the image: frame 0 (3, 0, 2 x 2) lies outside the 4 x 2 sheet"},
        {"no rectangle",
         {"chr", "good.png", "o.chr", "--json", "noframe.json"},
         2,
         "noframe.json: JSON does not fit: frame 0 frame has no whole number \"h\""},
        {"scale",
         {"chr", "good.png", "o.chr", "--json", "scale.json"},
         2,
         "scale.json: JSON does not fit the image: frame 0 is not made of 3x3 pixels (meta.scale 3)"},
        {"text",
         {"chr", "good.png", "o.chr", "--json", "text.json"},
         2,
         "text.json: JSON does not fit: meta.k2chr.scripts.left holds a character above U+00FF"},
        {"colour",
         {"chr", "rgba.png", "o.chr", "--frame", "2x2"},
         4,
         "rgba.png: pixel (1, 0) has colour #010203, which is not in the palette (--nearest takes the nearest)"},
        {"grid",
         {"chr", "good.png", "o.chr", "--frame", "3x2"},
         2,
         "good.png: --frame 3x2 does not divide the 4 x 2 sheet"},
        {"grid count",
         {"chr", "good.png", "o.chr", "--frame", "1x1", "--frames", "9"},
         2,
         "good.png: --frames 9: the sheet holds 8 cells of 1x1"},
        {"many frames",
         {"chr", "line.png", "o.chr", "--json", "many.json"},
         4,
         "many.json: 1025 frames: more than the 1024 the editor loads"},
        {"many cells",
         {"chr", "cells.png", "o.chr", "--frame", "1x1"},
         4,
         "cells.png: 1025 frames: more than the 1024 the editor loads"},
        {"no frames", {"chr", "good.png", "o.chr", "--json", "none.json"}, 4, "none.json: no frames"},
        {"sizes",
         {"chr", "good.png", "o.chr", "--json", "sizes.json"},
         4,
         "sizes.json: frames of different sizes: frame 0 is 2x2, frame 1 is 2x1"},
        {"too wide",
         {"chr", "wide.png", "o.chr", "--json", "wide.json"},
         4,
         "wide.json: frames of 501x1: over the 500 x 500 the editor loads"},
        {"no pixels",
         {"chr", "good.png", "o.chr", "--json", "flat.json"},
         4,
         "flat.json: a character without pixels: frames of 0x2"},
        {"hotspot",
         {"chr", "good.png", "o.chr", "--json", "hot.json"},
         4,
         "hot.json: hotspot value 10000: outside the -999 to 9999 the editor loads"},
        {"bad chr",
         {"png", "wide.chr", "o.png"},
         2,
         "wide.chr: not an acceptable CHR file: frames 501 pixels wide (the editor takes at most 500)"},
        {"bad base",
         {"chr", "good.png", "o.chr", "--base", "wide.chr"},
         2,
         "wide.chr: not an acceptable CHR file: frames 501 pixels wide (the editor takes at most 500)"},
        {"no chr", {"gif", "missing.chr", "o.gif"}, 2, "missing.chr: cannot be opened: No such file or directory"},
        {"dir chr", {"info", "."}, 2, ".: cannot be opened: it is a directory"},
        {"chr pixels",
         {"png", "nopix.chr", "o.png"},
         4,
         "nopix.chr: a character without pixels (0 frames of 4 x 4), which no image can hold"},
        {"gif pixels",
         {"gif", "nopix.chr", "o.gif"},
         4,
         "nopix.chr: a character without pixels (0 frames of 4 x 4), which no image can hold"},
        {"no dir", {"png", "good.chr", "nodir/o.png"}, 3, "nodir/o.png: cannot be written: No such file or directory"},
        {"no dir chr",
         {"chr", "good.png", "nodir/o.chr"},
         3,
         "nodir/o.chr: cannot be written: No such file or directory"},
    };
    // Taken once, after SetUp. Since each case must leave this same list, the cases do not depend
    // on their order, and a half-written or temporary file shows up at once.
    const std::vector<std::string> before = listdir(d.path());
    for (const badcase& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = chrconv(d.path(), c.args);
        EXPECT_EQ(r.status, c.status);
        std::string line = "chrconv: " + c.message;
        if (line.back() == ' ') {  // libpng's own words follow
            // Compares the first line.size() characters; a shorter r.err counts as different and
            // does not throw.
            EXPECT_EQ(r.err.compare(0, line.size(), line), 0) << r.err;
        } else {
            EXPECT_EQ(r.err, line + "\n");
        }
        // Matters most for the cases matched by their beginning: whatever libpng adds must stay on
        // the one line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(listdir(d.path()), before);
    }
}

namespace {

// Runs script in a shell of its own mount namespace with a small tmpfs
// at dir/m; false when this machine gives no such namespace (not root).
bool inmount(const std::string& dir, const std::string& opts, const std::string& script, k2test::RunResult& r) {
    // Does not fail when m is already there, so one test can call this many times.
    std::filesystem::create_directory(dir + "/m");
    // The mount exists only inside this shell's namespace and goes when the shell ends, so each
    // call starts with an empty m. A failed mount gives 99, and the closing exit 0 hides the
    // script's own result. A status of 0 thus says that the mount worked; scripts must echo the
    // status they want checked.
    r = k2test::run("/usr/bin/unshare",
                    {"-m", "sh", "-c", "mount -t tmpfs -o " + opts + " tmpfs m || exit 99; " + script + "; exit 0"},
                    incwd(dir));
    return r.status == 0;
}

std::string C() { return std::string(CHRCONV_BIN); }

}  // namespace

TEST_F(Errors, FullDiskAndReadOnlyDirectory) {
    // 2 frames of 500 x 500 noise: a PNG far over 64 KB. Old files in the
    // way stay as they were, and no temporary file is left.
    testchr big = pattern(2, 500, 500);
    // Overwrites the pattern's runs, which would compress well, with the top byte of a generator.
    // Half a million such bytes stay far above 64 KB in the PNG and in the CHR.
    uint32_t seed = 5;
    for (uint8_t& v : big.pix) {
        seed = seed * 1664525u + 1013904223u;
        v = uint8_t(seed >> 24);
    }
    writev2(d / "big.chr", big);
    // 1024 frames of 1 x 1: a small PNG and a JSON of some 300 KB.
    writev2(d / "many.chr", pattern(1024, 1, 1));
    // Old files for the program to replace, made inside the new mount before it runs.
    const std::string keep = "printf old > m/a.png; printf oldj > m/a.json; ";
    // The echo comes first, while $? still belongs to the command before it. ls -A lists dot files
    // too, so a hidden temporary file would be seen. The two old texts joined, old and oldj, make
    // oldoldj.
    const std::string look = "; echo \" status=$?\"; ls -A m; [ \"$(cat m/a.png m/a.json)\" = oldoldj ] && echo kept";
    k2test::RunResult r;
    // Only this first call may skip. Once it has worked, a later failure to mount is a real one,
    // and the calls below use ASSERT.
    if (!inmount(d.path(), "size=64k", keep + C() + " png big.chr m/a.png" + look, r))
        GTEST_SKIP() << "no mount namespace here: " << r.err;
    // ls sorts by name, so a.json stands before a.png.
    EXPECT_EQ(r.out, " status=3\na.json\na.png\nkept\n");
    EXPECT_EQ(r.err, "chrconv: m/a.png: cannot be written: No space left on device\n");

    // The PNG fits, its JSON does not: neither replaces its old file.
    ASSERT_TRUE(inmount(d.path(), "size=64k", keep + C() + " png many.chr m/a.png" + look, r));
    EXPECT_EQ(r.out, " status=3\na.json\na.png\nkept\n");
    EXPECT_EQ(r.err, "chrconv: m/a.json: cannot be written: No space left on device\n");

    // A CHR that does not fit.
    ASSERT_TRUE(inmount(d.path(), "size=64k",
                        C() + " png big.chr big.png --no-json && " + C() +
                            " chr big.png m/a.chr --frame 500x500; echo \" status=$?\"; ls -A m",
                        r));
    // Nothing follows the status: m is empty, with no part of a.chr left in it.
    EXPECT_EQ(r.out, " status=3\n");
    EXPECT_EQ(r.err, "chrconv: m/a.chr: cannot be written: No space left on device\n");

    // A directory that may not be written, one file and many.
    ASSERT_TRUE(
        inmount(d.path(), "size=1m", keep + "mount -o remount,ro m && " + C() + " png good.chr m/a.png" + look, r));
    EXPECT_EQ(r.out, " status=3\na.json\na.png\nkept\n");
    EXPECT_EQ(r.err, "chrconv: m/a.png: cannot be written: Read-only file system\n");
    ASSERT_TRUE(inmount(
        d.path(), "size=1m",
        "mount -o remount,ro m && " + C() + " chr good.png missing.png --out-dir m/out; echo \" status=$?\"; ls -A m",
        r));
    EXPECT_EQ(r.out, " status=3\n");
    // One line for the directory and none for missing.png: when the output directory cannot be
    // made, the inputs are not tried.
    EXPECT_EQ(r.err, "chrconv: m/out: cannot be made: Read-only file system\n");
    // Here m/out is made before the mount turns read-only, so the run gets past the directory and
    // fails file by file.
    ASSERT_TRUE(inmount(d.path(), "size=1m",
                        "mkdir m/out && mount -o remount,ro m && " + C() +
                            " chr good.png missing.png --out-dir m/out; echo \" status=$?\"; ls -A m/out",
                        r));
    // The worse of two failures: 3 for the output of good.png, 2 for the input that is missing.
    EXPECT_EQ(r.out, " status=3\n");
    EXPECT_EQ(r.err,
              "chrconv: m/out/good.CHR: cannot be written: Read-only file system\n"
              "chrconv: missing.png: cannot be opened: No such file or directory\n");
}

TEST_F(Errors, StandardOutputFull) {
    // Every write to /dev/full fails as on a full disk. With buffered output the failure may show
    // only at the final flush, so the program has to check that as well to end with 3.
    auto r = k2test::run("/bin/sh", {"-c", C() + " info good.chr > /dev/full"}, incwd(d.path()));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "chrconv: standard output: cannot be written: No space left on device\n");
}
