// The sheet's JSON as chr reads it: every entry of a hash with repeated
// names, what the character holds kept exactly, and the JSONs no sheet
// needs refused early and cheaply.
#include "ccfix.h"

using namespace cct;

namespace {

chrchar readback(const std::string& p) {
    chrchar c;
    EXPECT_EQ(chrreadfile(p.c_str(), c).fault, chrfault::none);
    return c;
}

std::string script(const chrchar& c, int s) {
    char t[kScriptTextMax];
    size_t n = scripttext(c.ops[s].list, c.qn[s].quan, t, sizeof t);
    return std::string(t, n);
}

std::string rect(int x, int y, int w, int h) {
    return R"({"frame": {"x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "w": )" +
           std::to_string(w) + R"(, "h": )" + std::to_string(h) + "}}";
}

// The peak resident memory of chrconv in KB, measured from a small
// process (a child of this test would count the test's own memory).
long peakkb(const std::string& dir, const std::vector<std::string>& args, int& status) {
    std::vector<std::string> a{"-c",
                               "import resource, subprocess, sys\n"
                               "r = subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL).returncode\n"
                               "print(r, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)",
                               CHRCONV_BIN};
    a.insert(a.end(), args.begin(), args.end());
    auto r = k2test::run("/usr/bin/python3", a, incwd(dir));
    long kb = -1;
    status = -1;
    if (std::sscanf(r.out.c_str(), "%d %ld", &status, &kb) != 2) return -1;
    return kb;
}

}  // namespace

// Sprite-sheet exporters write a hash whose names repeat: every entry is
// a frame, in the order of the file.
TEST(SheetJson, RepeatedNamesKeepEveryFrameInOrder) {
    k2test::TempDir d;
    testchr t = pattern(8, 2, 2, 3);
    for (size_t i = 0; i < t.pix.size(); ++i) t.pix[i] = uint8_t(1 + i / 4);  // frame f all f + 1
    writev2(d / "a.chr", t);
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "a.png", "--columns", "8", "--no-json"}).status, 0);
    const int order[8] = {3, 0, 7, 1, 4, 6, 2, 5};  // a repeated rectangle would be one frame
    std::string j = R"({"frames": {)";
    for (int k = 0; k < 8; ++k)
        j += std::string(k ? ", " : "") + (k % 2 ? R"("run": )" : R"("walk": )") + rect(2 * order[k], 0, 2, 2);
    k2test::write_file(d / "a.json", j + "}}");
    auto r = chrconv(d.path(), {"chr", "a.png", "b.chr"});
    ASSERT_EQ(r.status, 0) << r.err;
    chrchar c = readback(d / "b.chr");
    ASSERT_EQ(c.frames, 8);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(c.pix.get()[size_t(k) * 4], order[k] + 1) << k;
}

// Values the CHR format holds come back exactly; what it cannot hold is
// refused with the reason, never clamped or cut.
TEST(SheetJson, ScriptsAndValuesKeptExactlyOrRefused) {
    k2test::TempDir d;
    writev2(d / "a.chr", pattern(1, 2, 2));
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "a.png", "--no-json"}).status, 0);
    std::string most;  // 199 steps, the most a script holds
    for (int i = 0; i < 199; ++i) most.append(1, i % 2 ? 'W' : 'F').append(std::to_string(65535 - i));
    auto json = [&](const std::string& k2chr) {
        return R"({"frames": [)" + rect(0, 0, 2, 2) + R"(], "meta": {"k2chr": )" + k2chr + "}}";
    };
    auto scripts = [&](const std::string& left) {
        return json(R"({"scripts": {"left": )" + left + R"(, "right": "", "up": "", "down": ""}})");
    };
    k2test::write_file(d / "kept.json",
                       json(R"({"hotspot": {"x": -999, "y": 9999, "w": 0, "h": -1},
                                "idle": {"left": 2147483647, "right": -2147483648, "up": 70000, "down": 0},
                                "scripts": {"left": ")" +
                            most + R"(", "right": "F16 W10 F0065535W0", "up": "\u00e95F1", "down": "X0"}})"));
    auto r = chrconv(d.path(), {"chr", "a.png", "kept.chr", "--json", "kept.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    chrchar c = readback(d / "kept.chr");
    EXPECT_EQ((std::vector<int>{c.hotx, c.hoty, c.hotw, c.hoth}), (std::vector<int>{-999, 9999, 0, -1}));
    EXPECT_EQ((std::vector<int32_t>(c.idle, c.idle + 4)),
              (std::vector<int32_t>{2147483647, -2147483647 - 1, 70000, 0}));
    EXPECT_EQ(script(c, 0), most);
    EXPECT_EQ(script(c, 1), "F16W10F65535W0");
    EXPECT_EQ(script(c, 2),
              "\xe9"
              "5F1");
    EXPECT_EQ(script(c, 3), "X0");

    struct refused {
        std::string left;  // the JSON text of the left script
        int status;
        std::string why;
    };
    const refused cases[] = {
        {R"("F70000W99999")", 4,
         R"(meta.k2chr.scripts.left step "F70000": 70000 is more than the 65535 a step of a CHR script holds)"},
        {R"("F1W99999")", 4,
         R"(meta.k2chr.scripts.left step "W99999": 99999 is more than the 65535 a step of a CHR script holds)"},
        {R"("F1\u0000W5")", 4, "meta.k2chr.scripts.left holds a NUL (U+0000), which ends a CHR script"},
        {"\"" + most + "F1\"", 4, "meta.k2chr.scripts.left holds 200 steps, more than the 199 a CHR script holds"},
        {R"("\u00ff1F0")", 4, "meta.k2chr.scripts.left begins with U+00FF, which a CHR script holds as its end"},
        {R"("F1X2W3")", 2,
         R"(JSON does not fit: meta.k2chr.scripts.left step "F1X2": X is neither a digit nor the F or W that begins a step)"},
        {R"("F-1")", 2,
         R"(JSON does not fit: meta.k2chr.scripts.left step "F-1": - is neither a digit nor the F or W that begins a step)"},
        {R"("F1W")", 2, R"(JSON does not fit: meta.k2chr.scripts.left step "W" has no number)"},
        {R"("F\u0100")", 2, "JSON does not fit: meta.k2chr.scripts.left holds a character above U+00FF"},
    };
    for (const refused& f : cases) {
        SCOPED_TRACE(f.left);
        k2test::write_file(d / "bad.json", scripts(f.left));
        r = chrconv(d.path(), {"chr", "a.png", "bad.chr", "--json", "bad.json"});
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.err, "chrconv: bad.json: " + f.why + "\n");
        EXPECT_FALSE(k2test::file_exists(d / "bad.chr"));
    }
}

// A JSON larger than any sheet's is refused before it is parsed; one of
// many frames stops at the first frame too many, without memory for the
// others; too deep or too many values stop likewise.
TEST(SheetJson, HugeJsonRefusedEarly) {
    k2test::TempDir d;
    writev2(d / "a.chr", pattern(1, 2, 2));
    ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "a.png", "--no-json"}).status, 0);
    const std::string one = rect(0, 0, 2, 2);
    // 10^6 frames: over 64 MB. Sparse: a parse would stop at its zeros.
    k2test::write_file(d / "huge.json", R"({"frames": [)" + one);
    std::filesystem::resize_file(d / "huge.json", 190000000);
    std::string frames = R"({"frames": [)" + one;  // 300,000 frames in 57 MB
    frames.reserve(300000 * (one.size() + 1) + 16);
    for (int i = 1; i < 300000; ++i) frames.append(",").append(one);
    k2test::write_file(d / "many.json", frames + "]}");
    frames = std::string();
    std::string deep =
        R"({"frames": [)" + one + R"(], "meta": {"x": )" + std::string(70, '[') + std::string(70, ']') + "}}";
    k2test::write_file(d / "deep.json", deep);
    std::string values = R"({"frames": [)" + one + R"(], "junk": [0)";
    for (int i = 0; i < 300000; ++i) values += ",0";
    k2test::write_file(d / "values.json", values + "]}");

    struct refused {
        const char* json;
        int status;
        std::string why;
    };
    const refused cases[] = {
        {"huge.json", 2, "a JSON of 190000000 bytes, more than the 64 MB a sheet's description may hold"},
        {"many.json", 4,
         "more than the 1820 frame entries of a sheet of the most frames the editor loads (1024) and an entry for "
         "every step of its scripts"},
        {"deep.json", 2, "JSON nested more than 64 deep, deeper than any sheet's description"},
        {"values.json", 2, "JSON of more than 262144 values, more than any sheet's description holds"},
    };
    for (const refused& f : cases) {
        SCOPED_TRACE(f.json);
        auto r = chrconv(d.path(), {"chr", "a.png", "o.chr", "--json", f.json});
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.err, "chrconv: " + std::string(f.json) + ": " + f.why + "\n");
    }
    // The same from a pipe, whose size is known only once read.
    auto r = k2test::run(
        "/bin/sh", {"-c", "head -c 67108865 /dev/zero | " + std::string(CHRCONV_BIN) + " chr a.png o.chr --json -"},
        incwd(d.path()));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "chrconv: standard input: more than the 64 MB a sheet's description may hold\n");
    // Far less memory than the 57 MB of text, let alone its document.
    int status = 0;
    long kb = peakkb(d.path(), {"chr", "a.png", "o.chr", "--json", "many.json"}, status);
    EXPECT_EQ(status, 4);
    EXPECT_GT(kb, 0);
    EXPECT_LT(kb, 48 * 1024);
    EXPECT_FALSE(k2test::file_exists(d / "o.chr"));
}
