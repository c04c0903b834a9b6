// The shared test helpers: running a program, temporary directories, K2 files.
#include <gtest/gtest.h>
#include "support/files.h"
#include "support/k2file.h"
#include "support/run.h"

// Exercises the helpers against real shell commands, real directories and hand-computed file
// bytes. The process tests cover each kind of ending: normal exit, signal, timeout and a program
// that cannot be started. The K2 test pins the builder to literal bytes before reading back, so a
// mistake shared by builder and reader would still show in the header.
TEST(Support, RunCapturesOutputStatusInputAndDirectory) {
    k2test::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    k2test::RunOptions o;
    o.cwd = dir.path();
    o.input = std::string("line one\nline two\n");
    o.env = {"K2TEST_X=42"};
    // The child's shell expands the variable, so 42 in the output proves that env reached it. The
    // order of cat, pwd and echo fixes the expected text.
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
    // The shell kills itself, which takes the signal branch of the status instead of the exit
    // branch.
    k2test::RunResult killed = k2test::run("/bin/sh", {"-c", "kill -9 $$"});
    EXPECT_EQ(killed.status, 128 + 9);
    k2test::RunOptions o;
    o.timeout_ms = 200;
    k2test::RunResult slow = k2test::run("/bin/sleep", {"10"}, o);
    EXPECT_TRUE(slow.timed_out);
    // The fork succeeds and only the exec fails, so the status is 127 and not -1.
    k2test::RunResult missing = k2test::run("/nonexistent/program", {});
    EXPECT_EQ(missing.status, 127);
}

TEST(Support, TempDirFilesAndCleanUp) {
    // Kept outside the inner scope so that the path can still be checked once the directory object
    // is destroyed.
    std::string where;
    {
        k2test::TempDir dir;
        where = dir.path();
        // The explicit length keeps the zero byte and what follows it; a plain literal would end
        // at "x".
        ASSERT_TRUE(k2test::write_file(dir / "a.bin", std::string("x\0y", 3)));
        EXPECT_EQ(k2test::read_file(dir / "a.bin"), std::string("x\0y", 3));
        EXPECT_TRUE(k2test::file_exists(dir / "a.bin"));
        EXPECT_FALSE(k2test::write_file(dir / "no/such/dir", "x"));
    }
    EXPECT_FALSE(k2test::file_exists(where));
}

TEST(Support, RunLimitsFileSizeAndRedirectsOutput) {
    k2test::TempDir dir;
    k2test::RunOptions o;
    o.cwd = dir.path();
    o.fsize_limit = 10;
    // head fails when it passes the limit, and exit 3 shows that the shell saw an ordinary error
    // and no signal ended it.
    k2test::RunResult r = k2test::run("/bin/sh", {"-c", "head -c 100 /dev/zero > big || exit 3"}, o);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_LE(k2test::read_file(dir / "big").size(), 10u);
    k2test::RunOptions to;
    to.stdout_path = dir / "out.txt";
    k2test::RunResult w = k2test::run("/bin/sh", {"-c", "echo to the file; echo to err >&2"}, to);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.out, "");
    EXPECT_EQ(w.err, "to err\n");
    EXPECT_EQ(k2test::read_file(dir / "out.txt"), "to the file\n");
    // "big" shows that the first run worked in cwd.
    EXPECT_EQ(k2test::list_dir(dir.path()), (std::vector<std::string>{"big", "out.txt"}));
}

// The shared K2 builder and reader agree with each other and with the
// format's layout.
TEST(Support, K2FilesBuildAndReadBack) {
    k2test::chrfile c = k2test::blank(3, 2, 2);
    c.hx = -5;
    c.hw = 9999;
    // The 12 pixels run from 250 to 255 and then wrap to 0 to 5, so exactly one is 255, at index
    // 5.
    for (size_t i = 0; i < c.px.size(); ++i) c.px[i] = uint8_t(250 + i);  // 255 among them
    c.idle[1] = 7;
    c.scripts[0] = "F0W10F1W10";
    const k2test::bytes v2 = k2test::k2v2(c);
    // Fields are little-endian: -5 is 0xFFFB, stored as FB FF, and 9999 is 0x270F, stored as 0F
    // 27.
    const k2test::bytes head = {2, 3, 0, 2, 0, 0xFB, 0xFF, 16, 0, 0x0F, 0x27, 16, 0, 2, 0};
    EXPECT_EQ(k2test::bytes(v2.begin(), v2.begin() + 15), head);
    k2test::k2parts k = k2test::readk2(v2);
    ASSERT_TRUE(k.ok);
    ASSERT_TRUE(k.tailok);
    EXPECT_EQ(k.stream.size(), 12u + 2u);  // one pixel of 255 as a run of three bytes
    EXPECT_EQ(k.chr.px, c.px);
    EXPECT_EQ(k.chr.hx, -5);
    EXPECT_EQ(k.chr.hw, 9999);
    EXPECT_EQ(k.chr.idle[1], 7);
    EXPECT_EQ(k.chr.scripts[0], "F0W10F1W10");
    // One missing byte at the end must spoil the tail check.
    EXPECT_FALSE(k2test::readk2(k2test::bytes(v2.begin(), v2.end() - 1)).tailok);
    EXPECT_FALSE(k2test::readk2(k2test::k2v1(c)).ok);  // version 1 is no v2 file
    const k2test::bytes v1 = k2test::k2v1(c);
    // Each script takes a 4-byte length and one byte more than its text: 10 characters give 4 +
    // 11. The total is 15 + 12 + 15 + 15 + 40 = 97.
    EXPECT_EQ(v1.size(), 15u + 12u + (4 + 11) + 3 * (4 + 1) + 4 * (4 + 6));  // scripts, then idle as F<n>W10
}
