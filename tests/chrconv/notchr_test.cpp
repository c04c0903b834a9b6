// Files that are no characters (text, other formats' files, empty files)
// are refused by every command that reads a character, with the reason
// the editor gives, and nothing is written.
#include "ccfix.h"

TEST(ChrconvNotChr, EveryCommandRefusesWithTheReason) {
    struct C {
        const char* name;
        std::string bytes;
        const char* why;
    } const inputs[] = {
        {"NOTES.TXT", "Buy milk.\nEggs.\n", "not a CHR file (it looks like text)"},
        {"pic.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(1369, '\0'), "not a CHR file (a PNG image)"},
        {"empty.chr", "", "it is empty"},
    };
    for (const C& in : inputs) {
        const std::vector<std::string> commands[] = {
            {"info", in.name},
            {"png", in.name, "out.png"},
            {"png", "--out-dir", "od", in.name},
            {"gif", in.name, "out.gif"},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " " + args[1] + " ...");
            k2test::TempDir d;
            ASSERT_TRUE(k2test::write_file(d / in.name, in.bytes));
            std::filesystem::create_directory(d / "od");
            k2test::RunResult r = cct::chrconv(d.path(), args);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find(std::string(in.name) + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(in.why), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
            std::vector<std::string> only{in.name, "od"};
            std::sort(only.begin(), only.end());
            EXPECT_EQ(cct::listdir(d.path()), only);
            EXPECT_TRUE(cct::listdir(d / "od").empty());
        }
    }
    // A short K1 file (with zero bytes) is still a character.
    k2test::TempDir d;
    ASSERT_TRUE(k2test::write_file(d / "k1.chr", std::string("\0\x05\x05\0", 4)));
    k2test::RunResult r = cct::chrconv(d.path(), {"info", "k1.chr"});
    EXPECT_EQ(r.status, 0) << r.err;
}
