// chrconv's outputs through the safe save: a link to standard output
// writes into the pipe, and an interrupted run leaves no temporary file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <thread>
#include "ccfix.h"

namespace {

bool islink(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(ChrconvSignals, ALinkToStandardOutputWritesIntoThePipe) {
    k2test::TempDir d;
    cct::writev2(d / "hero.chr", cct::pattern(2, 4, 3));
    ASSERT_EQ(symlink("/proc/self/fd/1", (d / "out.png").c_str()), 0);
    k2test::RunResult r = cct::chrconv(d.path(), {"png", "hero.chr", "out.png", "--no-json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_TRUE(islink(d / "out.png"));
    EXPECT_EQ(cct::listdir(d.path()), (std::vector<std::string>{"hero.chr", "out.png"}));
}

// The JSON goes to a FIFO nobody reads, so the run waits there with the
// sheet's temporary file made; SIGINT and SIGTERM then remove it.
TEST(ChrconvSignals, InterruptedRunLeavesNothingBehind) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        k2test::TempDir d;
        cct::writev2(d / "hero.chr", cct::pattern(3, 8, 8));
        ASSERT_TRUE(k2test::write_file(d / "out.png", "old sheet"));
        ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
        bool sent = false;
        std::thread killer([&] {
            for (int i = 0; i < 20000 && !sent; i++) {
                for (const std::string& n : cct::listdir(d.path())) {
                    const std::string pre = ".out.png.~";
                    if (n.compare(0, pre.size(), pre) != 0) continue;
                    kill(pid_t(std::stol(n.substr(pre.size()))), sig);
                    sent = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!sent) k2test::read_file(d / "fifo");  // lets the run end
        });
        k2test::RunResult r = cct::chrconv(d.path(), {"png", "hero.chr", "out.png", "--json", "fifo"});
        killer.join();
        EXPECT_TRUE(sent) << "no temporary file seen";
        EXPECT_EQ(r.status, 128 + sig) << r.err;
        EXPECT_EQ(cct::listdir(d.path()), (std::vector<std::string>{"fifo", "hero.chr", "out.png"}));
        EXPECT_EQ(k2test::read_file(d / "out.png"), "old sheet");
    }
}

// The sheet goes to standard output, a FIFO whose reader leaves once the
// JSON's temporary file is there: the run ends by SIGPIPE (or, with SIGPIPE
// ignored, with status 3) and takes the temporary file with it.
TEST(ChrconvSignals, AReaderThatLeavesTakesTheTemporaryFileWithIt) {
    const struct {
        const char* pipe;
        int status;
        const char* err;
    } cases[] = {{"--default-signal=PIPE", 128 + SIGPIPE, ""},
                 {"--ignore-signal=PIPE", 3, "chrconv: standard output: cannot be written: Broken pipe\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pipe);
        k2test::TempDir d;
        cct::writev2(d / "hero.chr", cct::pattern(4, 500, 500));
        ASSERT_EQ(mkfifo((d / "sink").c_str(), 0600), 0);
        bool seen = false;
        std::thread reader([&] {
            int fd = open((d / "sink").c_str(), O_RDONLY);
            for (int i = 0; i < 20000 && !seen; i++) {
                for (const std::string& n : cct::listdir(d.path())) seen = seen || n.compare(0, 11, ".out.json.~") == 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            close(fd);
        });
        k2test::RunOptions o = cct::incwd(d.path());
        o.stdout_path = d / "sink";
        k2test::RunResult r =
            k2test::run("/usr/bin/env", {c.pipe, CHRCONV_BIN, "png", "hero.chr", "-", "--json", "out.json"}, o);
        reader.join();
        EXPECT_TRUE(seen) << "no temporary file seen";
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(cct::listdir(d.path()), (std::vector<std::string>{"hero.chr", "sink"}));
    }
}
