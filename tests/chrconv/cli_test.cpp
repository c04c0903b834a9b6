// The command line: usage errors, help, and many files at once.
#include "ccfix.h"

using namespace cct;

namespace {

// Without a newline find gives npos, and the whole string comes back.
std::string firstline(const std::string& s) { return s.substr(0, s.find('\n')); }

// c0.chr, c1.png, ...
std::string cn(int i, const char* ext = "") { return std::string(1, 'c').append(std::to_string(i)).append(ext); }

}  // namespace

TEST(Cli, UsageErrorsSayWhatThenTheUsage) {
    k2test::TempDir d;
    // The one file made here. Some cases name a.png or j, which do not exist, and still expect a
    // usage error: the command line must be judged before any file is opened.
    writev2(d / "a.chr", pattern(2, 2, 2));
    struct usecase {
        std::vector<std::string> args;
        std::string line;  // the first line; the usage follows
        std::string usage;
    };
    // Expected where no known command was given; the strings below it belong to the command named.
    // They are compared whole, so a new option in the program's usage needs its place here too.
    const std::string general =
        "usage: chrconv png|gif|chr|ase|palette|info ARGS... (chrconv --help; chrconv COMMAND --help)";
    const std::string png =
        "usage: chrconv png IN.CHR OUT.png [--json FILE | --no-json] [--columns N] [--scale N] [--margin M] "
        "[--spacing S] [--palette FILE] [--opaque] [--script-frames] [--force]";
    const std::string gif =
        "usage: chrconv gif IN.CHR OUT.gif [--script left|right|up|down] [--scale N] "
        "[--palette FILE] [--opaque] [--exact-delays] [--force]";
    const std::string chr =
        "usage: chrconv chr IN.png OUT.CHR [--json FILE | --frame WxH [--frames N] [--margin M] [--spacing S]] "
        "[--base OLD.CHR] [--palette FILE] [--nearest] [--keep-indices] [--force]";
    // Scale 0 lies just below the range, and columns x shows that a word that is no number gets
    // the same kind of range message.
    const usecase cases[] = {
        {{}, "chrconv: no command", general},
        {{"jpg", "a.chr", "a.jpg"}, "chrconv: unknown command jpg", general},
        {{"png", "a.chr", "a.png", "--bogus"}, "chrconv: The following argument was not expected: --bogus", png},
        {{"png", "a.chr", "a.png", "--scale", "0"}, "chrconv: --scale: Value 0 not in range 1 to 16", png},
        {{"png", "a.chr", "a.png", "--columns", "x"}, "chrconv: --columns: Value x not in range 1 to 1024", png},
        {{"png", "a.chr", "a.png", "--json", "j", "--no-json"}, "chrconv: --json excludes --no-json", png},
        {{"png", "a.chr"}, "chrconv: png takes an input and an output", png},
        {{"png", "a.chr", "b.chr", "c.png"},
         "chrconv: png takes an input and an output (many inputs need --out-dir DIR)",
         png},
        {{"png", "a.chr", "-"},
         "chrconv: the PNG goes to standard output: name its JSON with --json FILE, or give --no-json",
         png},
        {{"chr", "-", "a.chr"},
         "chrconv: the sheet comes from standard input: name its JSON with --json FILE, or cut a grid with "
         "--frame WxH",
         chr},
        {{"chr", "-", "a.chr", "--json", "-"}, "chrconv: standard input cannot be both the sheet and its JSON", chr},
        {{"png", "--out-dir", "o", "a.chr", "-"}, "chrconv: - (standard input) cannot be one of many inputs", png},
        {{"png", "--out-dir", "o", "a.chr", "--json", "j"},
         "chrconv: --json FILE names one file: with --out-dir each JSON is beside its sheet",
         png},
        {{"gif", "a.chr", "a.gif", "--script", "sideways"},
         "chrconv: --script: sideways not in {left,right,up,down}",
         gif},
        {{"gif"}, "chrconv: gif needs its files", gif},
        {{"chr", "a.png", "a.chr", "--frame", "16"},
         "chrconv: --frame takes WxH, two whole numbers from 1 (16x32): 16",
         chr},
        {{"chr", "a.png", "a.chr", "--frame", "0x5"},
         "chrconv: --frame takes WxH, two whole numbers from 1 (16x32): 0x5",
         chr},
        {{"chr", "a.png", "a.chr", "--frames", "3"}, "chrconv: --frames requires --frame", chr},
        {{"chr", "a.png", "a.chr", "--json", "j", "--frame", "2x2"}, "chrconv: --json excludes --frame", chr},
        {{"info", "a.chr", "b.chr"}, "chrconv: info takes one file", "usage: chrconv info IN.CHR|IN.aseprite [--json]"},
    };
    for (const usecase& c : cases) {
        auto r = chrconv(d.path(), c.args);
        // The cases have no names, so the trace shows which message a failed check belongs to.
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(firstline(r.err), c.line);
        // The second line. If there were no newline, npos + 1 would be 0 and the first line would
        // be compared again, which fails the check but throws nothing.
        EXPECT_EQ(firstline(r.err.substr(r.err.find('\n') + 1)), c.usage);
        // Usage errors keep standard output empty, so a pipe is not fed usage text in place of an
        // image.
        EXPECT_TRUE(r.out.empty());
    }
    // Checked once for the whole table: no case may leave a file or make the directory o.
    EXPECT_EQ(listdir(d.path()), std::vector<std::string>{"a.chr"});
}

TEST(Cli, HelpAndVersion) {
    k2test::TempDir d;
    auto r = chrconv(d.path(), {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "chrconv 0.1\n");
    // Help that is asked for goes to standard output with status 0, unlike the usage after an
    // error. The checks look for names alone, so the wording is free to change.
    r = chrconv(d.path(), {"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* cmd : {"png", "gif", "chr", "info"}) EXPECT_NE(r.out.find(cmd), std::string::npos) << cmd;
    r = chrconv(d.path(), {"chr", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--json", "--frame", "--frames", "--base", "--palette", "--nearest", "--out-dir"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
    EXPECT_TRUE(r.err.empty());
}

TEST(Cli, ManyFilesAtOnce) {
    k2test::TempDir d;
    for (int i = 0; i < 5; ++i) writev2(d / cn(i, ".chr"), pattern(3, 4, 2, unsigned(i)));
    // Version 2, then the width low byte first: 0x01F5 is 501. The file ends there, yet the
    // message expected below is about the width, so the width must be refused before more is read.
    writebytes(d / "bad.chr", {2, 0xF5, 0x01});  // width 501
    testchr nopix;
    // No frames and no pixels: the file can be written and read as a CHR, and the trouble starts
    // when an image is wanted from it.
    nopix.frames = 0;
    writev2(d / "empty.chr", nopix);
    // Neither out nor out/sheets exists yet, so the program must make both. The way back below
    // gives no scale, so the doubled size has to be undone from the JSON beside each sheet.
    std::vector<std::string> args{"png", "--out-dir", "out/sheets", "--scale", "2"};
    // The two failing inputs stand between good ones, so a run that stopped at the first failure
    // would leave sheets missing.
    for (const char* f : {"c0.chr", "bad.chr", "c1.chr", "c2.chr", "empty.chr", "c3.chr", "c4.chr"}) args.push_back(f);
    auto r = chrconv(d.path(), args);
    // The worst status; a line for each failed input, in the order given;
    // no progress line when standard error is no terminal.
    EXPECT_EQ(r.status, 4);
    // On its own, input like bad.chr gives status 2 and input like empty.chr gives 4, hence 4 for
    // the run.
    EXPECT_EQ(r.err,
              "chrconv: bad.chr: not an acceptable CHR file: frames 501 pixels wide (the editor takes at most 500)\n"
              "chrconv: empty.chr: a character without pixels (0 frames of 1 x 1), which no image can hold\n");
    // Built in the sorted order listdir returns: .json before .png for each number. This holds for
    // one digit; c10 would sort before c2.
    std::vector<std::string> want;
    for (int i = 0; i < 5; ++i)
        for (const char* ext : {".json", ".png"}) want.push_back(cn(i, ext));
    EXPECT_EQ(listdir(d / "out/sheets"), want);

    // And back, into the directory that is there now; each the quick save.
    args = {"chr", "--out-dir", "out"};
    for (int i = 0; i < 5; ++i) args.push_back("out/sheets/" + cn(i, ".png"));
    r = chrconv(d.path(), args);
    // ASSERT, because the loop below reads the files this run should have written.
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 5; ++i) {
        std::string n = cn(i);
        // Compared with a save of the original, not with its own bytes. The plain == inside
        // EXPECT_TRUE keeps a failure from printing both files byte by byte.
        EXPECT_TRUE(readbytes(d / ("out/" + n + ".CHR")) == quicksave(d / (n + ".chr"))) << n;
    }

    // GIFs too; two inputs of one name would write one file: refused first.
    r = chrconv(d.path(), {"gif", "--out-dir", "gifs", "c0.chr", "out/c0.CHR"});
    // Both inputs have the stem c0 though their directories and extensions differ. Such a clash
    // counts as a usage error, status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "chrconv: c0.chr and out/c0.CHR would both be written to gifs/c0.gif\n");
    // The clash must be found before the output directory is made.
    EXPECT_FALSE(k2test::file_exists(d / "gifs"));
}

TEST(Cli, ProgressLineOnATerminal) {
    k2test::TempDir d;
    for (int i = 0; i < 3; ++i) writev2(d / cn(i, ".chr"), pattern(2, 2, 2, unsigned(i)));
    // script(1) gives the program a terminal; its output is the terminal's.
    auto r = k2test::run("/usr/bin/script",
                         {"-qec", std::string(CHRCONV_BIN) + " png --out-dir o c0.chr c1.chr c2.chr", "/dev/null"},
                         incwd(d.path()));
    // Output and errors are both shown, since under script the program's messages arrive in r.out.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Return to the first column, clear to the end of the line, then count and percentage, padded
    // to three places as the 0% line shows. The match ends at the c that starts each file name, so
    // it does not matter which file is named.
    EXPECT_NE(r.out.find("\r\033[K3/3 100% c"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\r\033[K0/3   0% c"), std::string::npos) << r.out;
    // Return, escape, bracket and K are the last 4 characters.
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "\r\033[K");  // the line is cleared at the end
    // A sheet and its JSON for each of the three characters.
    EXPECT_EQ(listdir(d / "o").size(), 6u);
}
