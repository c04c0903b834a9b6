// celtrim's destination: links followed (also those that lead nowhere),
// pipes written straight, the longest names, temporary files of
// interrupted runs removed.
#include "celtrim.h"
#include "ctfile.h"
#include "ctsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

bool islink(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool put(const std::string& name, const std::string& data) {
    ctoutfile o;
    if (!ctoutopen(name.c_str(), &o)) return false;
    ctoutwrite(&o, data.data(), data.size());
    return ctoutcommit(&o);
}

}  // namespace

TEST(CeltrimOut, LinksAreFollowedAlsoWhenTheyLeadNowhere) {
    k2test::TempDir d;
    ASSERT_EQ(mkdir((d / "sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("new.chr", (d / "a").c_str()), 0);
    ASSERT_EQ(symlink("../made.chr", (d / "sub/b").c_str()), 0);
    ASSERT_EQ(symlink("a", (d / "c").c_str()), 0);
    EXPECT_TRUE(put(d / "a", "one"));
    EXPECT_TRUE(put(d / "sub/b", "two"));
    EXPECT_TRUE(put(d / "c", "three"));
    for (const char* l : {"a", "sub/b", "c"}) EXPECT_TRUE(islink(d / l)) << l;
    EXPECT_EQ(k2test::read_file(d / "new.chr"), "three");
    EXPECT_EQ(k2test::read_file(d / "made.chr"), "two");
}

// A link to standard output, a pipe here, is written as it is.
TEST(CeltrimOut, ALinkToStandardOutputWritesIntoThePipe) {
    k2test::TempDir d;
    chrfile c = patternchr(4, 2, 1);
    k2test::write_file(d / "in.chr", k2test::k2v2(c));
    ASSERT_EQ(symlink("/proc/self/fd/2", (d / "out.chr").c_str()), 0);
    k2test::RunResult r = runceltrim(d.path(), {"in.chr", "out.chr", "+l1"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err.substr(0, 3), std::string("\x02\x05\x00", 3));  // the file, 5 wide
    EXPECT_TRUE(islink(d / "out.chr"));
    EXPECT_EQ(k2test::list_dir(d.path()), (std::vector<std::string>{"in.chr", "out.chr"}));
}

TEST(CeltrimOut, NamesUpToTheLongestAreWritten) {
    k2test::TempDir d;
    for (size_t n : {size_t(248), size_t(249), size_t(255)}) {
        std::string name = d / std::string(n, 'n');
        EXPECT_TRUE(put(name, "long")) << n;
        EXPECT_EQ(k2test::read_file(name), "long") << n;
        std::remove(name.c_str());
    }
    EXPECT_TRUE(k2test::list_dir(d.path()).empty());
}

// A temporary file of the destination whose process is gone goes at the
// next run; one whose process runs stays.
TEST(CeltrimOut, StaleTemporaryFilesAreRemoved) {
    k2test::TempDir d;
    pid_t p = fork();
    if (p == 0) _exit(0);
    waitpid(p, nullptr, 0);
    const std::string gone = ".out.chr.~" + std::to_string(p) + ".Xy12Ab";
    const std::string kept = ".out.chr.~" + std::to_string(getppid()) + ".Xy12Ab";
    k2test::write_file(d / gone, "half");
    k2test::write_file(d / kept, "half");
    EXPECT_TRUE(put(d / "out.chr", "whole"));
    EXPECT_FALSE(k2test::file_exists(d / gone));
    EXPECT_TRUE(k2test::file_exists(d / kept));
}

// SIGINT and SIGTERM while the destination is written remove the
// temporary file; the old destination stays.
TEST(CeltrimOut, SignalsRemoveTheTemporaryFile) {
    for (int sig : {SIGINT, SIGTERM}) {
        k2test::TempDir d;
        k2test::write_file(d / "out.chr", "old");
        pid_t p = fork();
        if (p == 0) {
            ctwatchsignals();
            ctoutfile o;
            if (!ctoutopen((d / "out.chr").c_str(), &o)) _exit(3);
            ctoutwrite(&o, "new", 3);
            raise(sig);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(p, &status, 0), p);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(k2test::list_dir(d.path()), std::vector<std::string>{"out.chr"});
        EXPECT_EQ(k2test::read_file(d / "out.chr"), "old");
    }
}
