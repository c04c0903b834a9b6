// Where the outputs go: never over an input, never two in one file, not
// under another format's name unless forced; "-" for standard input and
// output; a PNG and its JSON both or neither.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <chrono>
#include <map>
#include <thread>
#include "ccfix.h"

using namespace cct;

namespace {

// Every name in dir with what it holds (a link: where it leads), its
// contents told by their size and a hash.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> m;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (e.is_symlink()) {
            m[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            m[name] = "dir";
        } else {
            std::string data = k2test::read_file(e.path().string());
            m[name] = std::to_string(data.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(data));
        }
    }
    return m;
}

k2test::RunResult shell(const std::string& dir, const std::string& script) {
    return k2test::run("/bin/sh", {"-c", script}, incwd(dir));
}

const std::string C = CHRCONV_BIN;

}  // namespace

class Outputs : public ::testing::Test {
protected:
    k2test::TempDir d;
    void SetUp() override {
        writev2(d / "walker.chr", withscript(pattern(4, 3, 2), "F0W5F1W5"));
        ASSERT_EQ(chrconv(d.path(), {"png", "walker.chr", "hero.png"}).status, 0);  // hero.png, hero.json
        std::filesystem::copy_file(d / "walker.chr", d / "sheet.png");              // a CHR under a sheet's name
        std::filesystem::create_symlink("walker.chr", d / "link.png");
        std::filesystem::create_symlink("new.png", d / "dangling.png");
        std::filesystem::create_hard_link(d / "walker.chr", d / "hard.bin");
        std::filesystem::copy_file(d / "walker.chr", d / "hero.CHR");
    }
    static testchr withscript(testchr t, const std::string& s) {
        t.scripts[0] = s;
        return t;
    }
};

// Each refused before anything is read or written: status 2, one line that
// names the output, every file as it was.
TEST_F(Outputs, NeverOverAnInputNorUnderAnotherFormatsName) {
    struct refusal {
        std::vector<std::string> args;
        std::string line;
    };
    auto input = [](const std::string& out, const std::string& in) {
        return out + ": the same file as the input " + in + ", which an output never replaces";
    };
    auto named = [](const std::string& out, const std::string& says, const std::string& cmd, const std::string& is) {
        return out + ": the name says " + says + ", but " + cmd + " writes " + is +
               " there (--force writes it all the same)";
    };
    const refusal cases[] = {
        // png where chr was meant: the sheet read as a character, its JSON rewritten
        {{"png", "hero.png", "hero.chr"}, named("hero.chr", "a CHR file", "png", "a PNG sheet")},
        {{"png", "walker.chr", "walker.chr"}, input("walker.chr", "walker.chr")},
        {{"png", "walker.chr", "walker.chr", "--force"}, input("walker.chr", "walker.chr")},
        {{"png", "walker.chr", "walker.gif"}, named("walker.gif", "a GIF", "png", "a PNG sheet")},
        {{"png", "walker.chr", "Out.JSON", "--json", "o.json"},
         named("Out.JSON", "a JSON description", "png", "a PNG sheet")},
        {{"png", "walker.chr", "a.png", "--json", "A.Png"}, named("A.Png", "a PNG sheet", "png", "a JSON description")},
        {{"png", "walker.chr", "a.json"}, named("a.json", "a JSON description", "png", "a PNG sheet")},
        // the PNG and its JSON in one file
        {{"png", "walker.chr", "a.json", "--force"}, "a.json: the same file as the output a.json"},
        {{"png", "walker.chr", "a.png", "--json", "./x/../a.png", "--force"},
         "./x/../a.png: the same file as the output a.png"},
        {{"png", "walker.chr", "dangling.png", "--json", "new.png", "--force"},
         "new.png: the same file as the output dangling.png"},
        {{"png", "walker.chr", "-", "--json", "-"}, "standard output: takes one output, not two"},
        // the same file by a link, a hard link, a path
        {{"png", "walker.chr", "link.png"}, input("link.png", "walker.chr")},
        {{"png", "link.png", "walker.png", "--json", "walker.chr", "--force"}, input("walker.chr", "link.png")},
        {{"gif", "walker.chr", "hard.bin"}, input("hard.bin", "walker.chr")},
        {{"gif", "walker.chr", "./walker.chr", "--force"}, input("./walker.chr", "walker.chr")},
        {{"gif", "walker.chr", "walker.png"}, named("walker.png", "a PNG sheet", "gif", "a GIF")},
        {{"gif", "walker.chr", "p.gif", "--palette", "p.gif"}, input("p.gif", "p.gif")},
        // chr: the sheet, its JSON (named or beside), the base
        {{"chr", "hero.png", "hero.png", "--force"}, input("hero.png", "hero.png")},
        {{"chr", "hero.png", "hero.json", "--force"}, input("hero.json", "hero.json")},
        {{"chr", "hero.png", "x.json"}, named("x.json", "a JSON description", "chr", "a CHR file")},
        {{"chr", "hero.png", "walker.chr", "--base", "walker.chr"}, input("walker.chr", "walker.chr")},
        {{"chr", "hero.png", "hero.gif"}, named("hero.gif", "a GIF", "chr", "a CHR file")},
        // many at once: sheet.png (a CHR) would become ./sheet.png
        {{"png", "--out-dir", ".", "walker.chr", "sheet.png"}, input("./sheet.png", "sheet.png")},
        {{"chr", "--out-dir", ".", "hero.png", "--frame", "3x2", "--base", "hero.CHR"},
         input("./hero.CHR", "hero.CHR")},
    };
    const auto before = snapshot(d.path());
    for (const refusal& c : cases) {
        std::string args;
        for (const std::string& a : c.args) args += " " + a;
        SCOPED_TRACE(args);
        auto r = chrconv(d.path(), c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "chrconv: " + c.line + "\n");
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(snapshot(d.path()), before);
    }
}

TEST_F(Outputs, ForceWritesUnderAnotherNameAndOtherNamesNeedNone) {
    // Names of no known format, and known ones with --force, are written.
    struct written {
        std::vector<std::string> args;
        std::vector<std::string> made;
    };
    const written cases[] = {
        {{"png", "walker.chr", "pic.gif", "--force", "--no-json"}, {"pic.gif"}},
        {{"png", "walker.chr", "sheet", "--json", "desc.txt"}, {"sheet", "desc.txt"}},
        {{"gif", "walker.chr", "anim.CHR", "--force"}, {"anim.CHR"}},
        {{"chr", "hero.png", "back.PNG", "--force"}, {"back.PNG"}},
        {{"chr", "hero.png", "back.bin"}, {"back.bin"}},
    };
    for (const written& c : cases) {
        SCOPED_TRACE(c.made[0]);
        auto r = chrconv(d.path(), c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string& f : c.made) EXPECT_TRUE(k2test::file_exists(d / f)) << f;
    }
    k2test::IndexedPng img;
    EXPECT_TRUE(k2test::read_indexed_png(d / "pic.gif", img));
    EXPECT_TRUE(readbytes(d / "back.PNG") == quicksave(d / "walker.chr"));
}

// "-": standard input as the input, standard output as an output; what
// goes out is the same as the file would hold.
TEST_F(Outputs, DashIsStandardInputAndOutput) {
    auto r = shell(d.path(),
                   "cat walker.chr | " + C + " png - a.png && " + C + " png walker.chr - --no-json > b.png && " + C +
                       " png walker.chr c.png --json - > c.json && " + C + " gif - - < walker.chr > a.gif && " + C +
                       " gif walker.chr b.gif && " + C + " chr - a.chr --json hero.json < hero.png && cat hero.png | " +
                       C + " chr - c.chr --json hero.json && " + C + " chr hero.png - > b.chr && " + C +
                       " info - < walker.chr > info.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_TRUE(readbytes(d / "a.png") == readbytes(d / "hero.png"));
    EXPECT_TRUE(readbytes(d / "b.png") == readbytes(d / "hero.png"));
    EXPECT_TRUE(readbytes(d / "a.gif") == readbytes(d / "b.gif"));
    const bytes quick = quicksave(d / "walker.chr");
    EXPECT_TRUE(readbytes(d / "a.chr") == quick);
    EXPECT_TRUE(readbytes(d / "b.chr") == quick);
    EXPECT_TRUE(readbytes(d / "c.chr") == quick);  // from a pipe
    // The JSON of standard input names its frames after the sheet.
    nlohmann::json a = nlohmann::json::parse(k2test::read_file(d / "a.json"));
    EXPECT_EQ(a["frames"][0]["filename"], "a 0");
    EXPECT_EQ(nlohmann::json::parse(k2test::read_file(d / "c.json"))["meta"]["k2chr"], a["meta"]["k2chr"]);
    EXPECT_EQ(k2test::read_file(d / "info.txt").substr(0, 50), "standard input: K2 version 2 (compressed pixels)\nf");

    // A standard output that cannot take it; a refused standard input.
    r = shell(d.path(), C + " png walker.chr - --no-json > /dev/full");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "chrconv: standard output: cannot be written: No space left on device\n");
    r = shell(d.path(), "printf '\\002\\365\\001' | " + C + " info -");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "chrconv: standard input: not an acceptable CHR file: frames 501 pixels wide (the editor takes at most "
              "500)\n");
    // Nothing is left in the temporary directory.
    k2test::TempDir tmp;
    r = shell(d.path(), "TMPDIR=" + tmp.path() + " " + C + " chr hero.png - > /dev/full; TMPDIR=" + tmp.path() + " " +
                            C + " png walker.chr - --no-json | head -c 1 >/dev/null");
    EXPECT_TRUE(listdir(tmp.path()).empty());
}

// A PNG and its JSON are put in place together: a JSON that cannot be made
// leaves the old PNG.
TEST_F(Outputs, PngAndJsonBothOrNeither) {
    k2test::write_file(d / "old.png", "old sheet");
    std::filesystem::create_directory(d / "old.json");
    std::filesystem::create_directory(d / "dir");
    std::filesystem::create_symlink("dir", d / "todir.json");
    const auto before = snapshot(d.path());
    struct failing {
        std::vector<std::string> args;
        std::string line;
    };
    const failing cases[] = {
        {{"png", "walker.chr", "old.png"}, "old.json: cannot be written: Is a directory"},
        {{"png", "walker.chr", "old.png", "--json", "dir"}, "dir: cannot be written: Is a directory"},
        {{"png", "walker.chr", "old.png", "--json", "todir.json"}, "todir.json: cannot be written: Is a directory"},
        {{"png", "walker.chr", "dir", "--json", "new.json"}, "dir: cannot be written: Is a directory"},
    };
    for (const failing& c : cases) {
        SCOPED_TRACE(c.line);
        auto r = chrconv(d.path(), c.args);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "chrconv: " + c.line + "\n");
        EXPECT_EQ(snapshot(d.path()), before);
    }
    // A JSON to a standard output that takes nothing: the PNG stays old.
    auto r = shell(d.path(), C + " png walker.chr old.png --json - > /dev/full");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "chrconv: standard output: cannot be written: No space left on device\n");
    EXPECT_EQ(snapshot(d.path()), before);
}

// Standard output's scratch file goes with the signals that end a run: the
// JSON to a FIFO nobody reads holds the run while the sheet is made.
TEST_F(Outputs, InterruptedRunToStandardOutputLeavesNothing) {
    k2test::TempDir tmp;
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    bool sent = false;
    std::thread killer([&] {
        const std::string pre = ".chrconv-stdout.~";
        for (int i = 0; i < 20000 && !sent; i++) {
            for (const std::string& n : listdir(tmp.path()))
                if (n.compare(0, pre.size(), pre) == 0) {
                    kill(pid_t(std::stol(n.substr(pre.size()))), SIGINT);
                    sent = true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!sent) k2test::read_file(d / "fifo");  // lets the run end
    });
    auto r = chrconv(d.path(), {"png", "walker.chr", "-", "--json", "fifo"}, {"TMPDIR=" + tmp.path()});
    killer.join();
    EXPECT_TRUE(sent) << "no scratch file seen";
    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(listdir(tmp.path()).empty());
}
