// The safe save in two steps: outputs made together are all flushed before
// any is renamed, and a flushed one that is given up leaves nothing.
#include <gtest/gtest.h>
#include <filesystem>
#include "save/safesave.h"
#include "support/files.h"

namespace {

size_t entries(const std::string& dir) {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) n += !e.path().empty();
    return n;
}

}  // namespace

TEST(SafeSave, FlushThenCommitOrAbort) {
    k2test::TempDir d;
    ASSERT_TRUE(k2test::write_file(d / "a", "old"));
    safefile s;
    ASSERT_TRUE(safeopen(s, (d / "a").c_str()));
    safewrite(s, "new", 3);
    ASSERT_EQ(safeflush(s), 0);
    EXPECT_EQ(k2test::read_file(d / "a"), "old");  // not yet renamed
    EXPECT_EQ(entries(d.path()), 2u);
    safeabort(s);
    EXPECT_EQ(k2test::read_file(d / "a"), "old");
    EXPECT_EQ(entries(d.path()), 1u);

    ASSERT_TRUE(safeopen(s, (d / "a").c_str()));
    safewrite(s, "new", 3);
    ASSERT_EQ(safeflush(s), 0);
    ASSERT_EQ(safecommit(s), 0);
    safeabort(s);  // nothing left to give up
    EXPECT_EQ(k2test::read_file(d / "a"), "new");
    EXPECT_EQ(entries(d.path()), 1u);
    EXPECT_EQ(safecommit(s), 1);  // once only
}
