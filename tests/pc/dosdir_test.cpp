// DOS directory search over the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "pc/pc.h"
#include "support/files.h"

namespace {

// Each test runs inside a fresh directory, since the masks are looked up relative to the current
// one.
class DosDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        // LONGERNAME1 has more than eight characters before the dot and appears in no list below,
        // while Z1234567 has exactly eight and does.
        for (const char* f : {"b.CHR", "A.chr", "c.txt", "LONGERNAME1.CHR", "x.chrx", "noext", "Z1234567.CHR"}) {
            FILE* fp = std::fopen(f, "w");
            ASSERT_NE(fp, nullptr);
            std::fclose(fp);
        }
        ASSERT_EQ(mkdir("SUB.CHR", 0755), 0);
    }
    // Goes back before dir_ is destroyed along with the fixture.
    void TearDown() override { ASSERT_EQ(chdir(old_), 0); }
    // Collects names until a search call returns nonzero, then closes the search, also when
    // nothing matched.
    static std::vector<std::string> list(const char* mask, unsigned attrib) {
        std::vector<std::string> out;
        pc::FindRec rec;
        for (int r = pc::dos_findfirst(mask, attrib, &rec); r == 0; r = pc::dos_findnext(&rec)) out.push_back(rec.name);
        pc::dos_findclose(&rec);
        return out;
    }
    k2test::TempDir dir_;
    char old_[4096] = {};
};

TEST_F(DosDir, MatchesWithoutCaseInNameOrderAsStored) {
    using V = std::vector<std::string>;
    // 0x37 includes the directory bit 0x10, so SUB.CHR is listed.
    EXPECT_EQ(list("*.CHR", 0x37), (V{"A.chr", "b.CHR", "SUB.CHR", "Z1234567.CHR"}));
    EXPECT_EQ(list("*.CHR", 0x00), (V{"A.chr", "b.CHR", "Z1234567.CHR"}));  // no directories
    EXPECT_EQ(list("?.chr", 0x37), (V{"A.chr", "b.CHR"}));
    // As in DOS, *.* also takes a name without a dot.
    EXPECT_EQ(list("*.*", 0), (V{"A.chr", "b.CHR", "c.txt", "noext", "x.chrx", "Z1234567.CHR"}));
    EXPECT_EQ(list("*.ZZZ", 0x37), V{});
}

TEST_F(DosDir, AttributesTellDirectoriesFromFiles) {
    pc::FindRec rec;
    ASSERT_EQ(pc::dos_findfirst("SUB.*", 0x37, &rec), 0);
    EXPECT_STREQ(rec.name, "SUB.CHR");
    EXPECT_TRUE(rec.attrib & 0x10);
    // The mask matches one entry only.
    EXPECT_NE(pc::dos_findnext(&rec), 0);
    EXPECT_NE(pc::dos_findnext(&rec), 0);  // stays at the end
    pc::dos_findclose(&rec);
    EXPECT_EQ(rec.state, nullptr);
}

}  // namespace
