// The shared test helpers: running a program, temporary directories.
#include <gtest/gtest.h>
#include "support/files.h"
#include "support/run.h"

TEST(Support, RunCapturesOutputStatusInputAndDirectory) {
    k2test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    k2test::RunOptions o;
    o.cwd = dir.path();
    o.input = std::string("line one\nline two\n");
    o.env = {"K2TEST_X=42"};
    k2test::RunResult r = k2test::run("/bin/sh", {"-c", "cat; pwd; echo $K2TEST_X; echo oops >&2; exit 7"}, o);
    EXPECT_EQ(r.status, 7);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, "line one\nline two\n" + dir.path() + "\n42\n");
    EXPECT_EQ(r.err, "oops\n");
}

TEST(Support, RunLargeOutputSignalAndTimeout) {
    // More than a pipe holds on both streams at once.
    k2test::RunResult big = k2test::run("/bin/sh", {"-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2"});
    EXPECT_EQ(big.status, 0);
    EXPECT_EQ(big.out.size(), 300000u);
    EXPECT_EQ(big.err.size(), 200000u);
    k2test::RunResult killed = k2test::run("/bin/sh", {"-c", "kill -9 $$"});
    EXPECT_EQ(killed.status, 128 + 9);
    k2test::RunOptions o;
    o.timeout_ms = 200;
    k2test::RunResult slow = k2test::run("/bin/sleep", {"10"}, o);
    EXPECT_TRUE(slow.timed_out);
    k2test::RunResult missing = k2test::run("/nonexistent/program", {});
    EXPECT_EQ(missing.status, 127);
}

TEST(Support, TempDirFilesAndCleanUp) {
    std::string where;
    {
        k2test::TempDir dir;
        where = dir.path();
        ASSERT_TRUE(k2test::write_file(dir / "a.bin", std::string("x\0y", 3)));
        EXPECT_EQ(k2test::read_file(dir / "a.bin"), std::string("x\0y", 3));
        EXPECT_TRUE(k2test::file_exists(dir / "a.bin"));
        EXPECT_FALSE(k2test::write_file(dir / "no/such/dir", "x"));
    }
    EXPECT_FALSE(k2test::file_exists(where));
}
