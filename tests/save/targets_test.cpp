// What the safe save does with targets that are not plain files: pipes and
// devices written straight through, links followed (also those that lead
// nowhere), long names, temporary files of interrupted saves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include "save/safesave.h"
#include "support/files.h"

namespace {

int save(const std::string& target, const std::string& data) {
    safefile s;
    if (!safeopen(s, target.c_str())) return -1;
    safewrite(s, data.data(), data.size());
    return safeclose(s);
}

bool islink(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A pid that is certainly gone: a child that has ended and been reaped.
pid_t deadpid() {
    pid_t p = fork();
    if (p == 0) _exit(0);
    waitpid(p, nullptr, 0);
    return p;
}

}  // namespace

// A pipe (also through a link, as /dev/stdout is one) and a character
// device are written as they are: nothing is renamed over them.
TEST(SafeTargets, PipesAndDevicesAreWrittenStraightThrough) {
    k2test::TempDir d;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string fdlink = d / "out";
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(fds[1])).c_str(), fdlink.c_str()), 0);
    EXPECT_EQ(save(fdlink, "through the pipe"), 0);
    close(fds[1]);
    char buf[64] = {};
    EXPECT_EQ(read(fds[0], buf, sizeof buf), 16);
    EXPECT_STREQ(buf, "through the pipe");
    close(fds[0]);
    EXPECT_TRUE(islink(fdlink));

    std::string fifo = d / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = k2test::read_file(fifo); });
    EXPECT_EQ(save(fifo, "into the fifo"), 0);
    reader.join();
    EXPECT_EQ(got, "into the fifo");
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // The null device; as root a node of our own, so that a fault here
    // could never replace the system's.
    std::string null = "/dev/null";
    if (geteuid() == 0) {
        null = d / "null";
        ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    }
    EXPECT_EQ(save(null, "gone"), 0);
    ASSERT_EQ(stat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    const size_t made = geteuid() == 0 ? 3 : 2;
    EXPECT_EQ(k2test::list_dir(d.path()).size(), made) << "no temporary file";

    // A socket cannot be opened: refused, nothing made.
    std::string sock = d / "sock";
    int sfd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa = {};
    sa.sun_family = AF_UNIX;
    std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", sock.c_str());
    ASSERT_EQ(bind(sfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    EXPECT_EQ(save(sock, "x"), -1);
    close(sfd);
    EXPECT_EQ(k2test::list_dir(d.path()).size(), made + 1);
}

// Links are followed to the file they lead to, which is replaced or, when
// the link leads nowhere yet, created; the links stay links.
TEST(SafeTargets, LinksAreFollowedAlsoWhenTheyLeadNowhere) {
    k2test::TempDir d;
    ASSERT_EQ(mkdir((d / "sub").c_str(), 0755), 0);
    struct C {
        const char* what;
        std::string link, to, file;  // the link, what it holds, the file written
        bool exists;
    } const cases[] = {
        {"to a file", d / "a", "real.chr", d / "real.chr", true},
        {"to nothing", d / "b", "new.chr", d / "new.chr", false},
        {"relative, from a folder", d / "sub/c", "../made.chr", d / "made.chr", false},
        {"absolute", d / "e", d / "sub/abs.chr", d / "sub/abs.chr", false},
        {"to a link to nothing", d / "f", "b", d / "new.chr", false},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.exists) {
            ASSERT_TRUE(k2test::write_file(c.file, "old"));
        }
        ASSERT_EQ(symlink(c.to.c_str(), c.link.c_str()), 0);
        ASSERT_EQ(save(c.link, c.what), 0);
        EXPECT_TRUE(islink(c.link));
        EXPECT_EQ(k2test::read_file(c.file), c.what);
        EXPECT_FALSE(islink(c.file));
    }
    // A loop of links is refused.
    ASSERT_EQ(symlink("loop2", (d / "loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", (d / "loop2").c_str()), 0);
    EXPECT_EQ(save(d / "loop1", "x"), -1);
    EXPECT_TRUE(islink(d / "loop1"));
}

// The temporary name fits beside any name the file system takes.
TEST(SafeTargets, NamesUpToTheLongestAreSaved) {
    k2test::TempDir d;
    for (size_t n : {size_t(200), size_t(248), size_t(249), size_t(254), size_t(255)}) {
        std::string name = d / std::string(n, 'n');
        EXPECT_EQ(save(name, "long"), 0) << n;
        EXPECT_EQ(k2test::read_file(name), "long") << n;
        EXPECT_EQ(save(name, "again"), 0) << n;
        EXPECT_EQ(k2test::read_file(name), "again") << n;
        std::remove(name.c_str());
    }
    // with characters of several bytes, cut between characters
    std::string wide;
    while (wide.size() + 2 <= 255) wide += "\xc3\xa9";
    EXPECT_EQ(save(d / wide, "wide"), 0);
    EXPECT_EQ(k2test::read_file(d / wide), "wide");
    EXPECT_EQ(k2test::list_dir(d.path()).size(), 1u);
    EXPECT_EQ(save(d / std::string(256, 'n'), "x"), -1);
}

// A temporary file of the same target whose process is gone is removed by
// the next save; one of a live process, of another target, or of another
// shape stays.
TEST(SafeTargets, StaleTemporaryFilesOfTheTargetAreRemoved) {
    k2test::TempDir d;
    const std::string dead = std::to_string(deadpid());
    const std::string live = std::to_string(getppid());
    const std::string gone[] = {".hero.chr.~" + dead + ".aB3xY9"};
    const std::string kept[] = {
        ".hero.chr.~" + live + ".aB3xY9",   // its process runs
        ".other.chr.~" + dead + ".aB3xY9",  // another target
        ".hero.chr.~" + dead + ".aB3",      // not the shape of one
        ".hero.chr.~" + dead + "x.aB3xY9", "hero.chr.~" + dead + ".aB3xY9",
    };
    for (const std::string& n : gone) ASSERT_TRUE(k2test::write_file(d / n, "half"));
    for (const std::string& n : kept) ASSERT_TRUE(k2test::write_file(d / n, "half"));
    ASSERT_EQ(save(d / "hero.chr", "whole"), 0);
    EXPECT_EQ(k2test::read_file(d / "hero.chr"), "whole");
    for (const std::string& n : gone) EXPECT_FALSE(k2test::file_exists(d / n)) << n;
    for (const std::string& n : kept) EXPECT_TRUE(k2test::file_exists(d / n)) << n;
}

// SIGINT and SIGTERM during a save: with safesignals the temporary file is
// removed and the program ends by the signal; without it the signal waits
// until the save is done. The target is whole either way.
TEST(SafeTargets, SignalsLeaveNoTemporaryFile) {
    for (bool handled : {true, false}) {
        for (int sig : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(handled ? "safesignals, " : "") + strsignal(sig));
            k2test::TempDir d;
            ASSERT_TRUE(k2test::write_file(d / "t", "old"));
            pid_t p = fork();
            if (p == 0) {
                if (handled) safesignals();
                safefile s;
                if (!safeopen(s, (d / "t").c_str())) _exit(3);
                safewrite(s, "new", 3);
                raise(sig);
                _exit(safeclose(s) == 0 ? 4 : 5);  // reached only without the handler
            }
            int status = 0;
            ASSERT_EQ(waitpid(p, &status, 0), p);
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_EQ(k2test::list_dir(d.path()), std::vector<std::string>{"t"});
            EXPECT_EQ(k2test::read_file(d / "t"), handled ? "old" : "new");
        }
    }
}
