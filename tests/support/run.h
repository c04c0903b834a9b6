// Runs a program and captures what it prints and how it ends.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>
#include "support/files.h"

namespace k2test {

struct RunResult {
    // The child's own setup reports through here too: 126 when opening stdout_path, changing
    // directory or switching user fails, 127 when execv fails.
    int status = -1;         // exit status; 128 + signal when killed by one; -1 not started
    bool timed_out = false;  // killed after the time limit
    std::string out, err;
};

struct RunOptions {
    // Applied after stdout_path is opened and before execv, so a relative program path is resolved
    // from here but a relative stdout_path from the test's own directory.
    std::string cwd;                   // working directory ("" = the test's own)
    std::optional<std::string> input;  // standard input (none: /dev/null)
    std::vector<std::string> env;      // extra NAME=VALUE entries
    int timeout_ms = 60000;
    std::string stdout_path;     // standard output into this file ("" = captured in out)
    long long fsize_limit = -1;  // soft limit on the size of files written (-1: none);
                                 // SIGXFSZ ignored, so writes fail with EFBIG
    int uid = -1;                // run as this user and group (-1: as we are)
};

namespace detail {
// The monotonic clock keeps a change of the system time from moving a deadline; 2 s and 345678901
// ns give 2345.
inline long long now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}
}  // namespace detail

inline RunResult run(const std::string& path, const std::vector<std::string>& args, const RunOptions& o = {}) {
    RunResult r;
    int pin[2], pout[2], perr[2];
    if (pipe(pin) != 0) return r;
    if (pipe(pout) != 0) {
        close(pin[0]);
        close(pin[1]);
        return r;
    }
    if (pipe(perr) != 0) {
        close(pin[0]);
        close(pin[1]);
        close(pout[0]);
        close(pout[1]);
        return r;
    }
    std::vector<std::string> argv_s;
    argv_s.push_back(path);
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of argv_s, which must not grow or change from here until
    // execv.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int outfd = pout[1];
        if (!o.stdout_path.empty()) outfd = open(o.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outfd < 0) _exit(126);
        dup2(pin[0], 0);
        dup2(outfd, 1);
        dup2(perr[1], 2);
        if (outfd != pout[1]) close(outfd);
        // Descriptors 0, 1 and 2 hold their own copies by now. A child that kept pin[1] would
        // never see the end of its own input.
        for (int fd : {pin[0], pin[1], pout[0], pout[1], perr[0], perr[1]}) close(fd);
        if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
        // The group goes first, because after setuid the process may no longer have the right to
        // change it.
        if (o.uid >= 0 && (setgid(gid_t(o.uid)) != 0 || setuid(uid_t(o.uid)) != 0)) _exit(126);
        if (o.fsize_limit >= 0) limitfilesize(size_t(o.fsize_limit));
        // putenv keeps the pointer instead of copying; the strings of o.env last until execv
        // replaces the process.
        for (const auto& e : o.env) putenv(const_cast<char*>(e.c_str()));
        execv(path.c_str(), argv.data());
        // _exit skips the exit handlers and stdio buffers inherited from the test process, which
        // would otherwise run or be flushed twice.
        _exit(127);
    }
    // The read ends below reach end of file only when no write end is left open, including the
    // parent's.
    close(pin[0]);
    close(pout[1]);
    close(perr[1]);
    if (pid < 0) {
        close(pin[1]);
        close(pout[0]);
        close(perr[0]);
        return r;
    }
    // Feed stdin and drain both outputs together so no pipe fills up.
    signal(SIGPIPE, SIG_IGN);
    std::string in = o.input.value_or("");
    size_t in_off = 0;
    int fin = pin[1];
    // Without input, or with an empty one, the child reads end of file at once.
    if (in.empty()) {
        close(fin);
        fin = -1;
    }
    long long deadline = detail::now_ms() + o.timeout_ms;
    int open_outs = 2;
    int fds[2] = {pout[0], perr[0]};
    std::string* bufs[2] = {&r.out, &r.err};
    while (open_outs > 0 || fin >= 0) {
        pollfd p[3];
        int n = 0, idx[3];
        // Closed streams are left out, so idx maps each poll slot back to its stream: 0 out, 1
        // err, 2 stdin. With out closed, idx starts 1, 2.
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0) {
                p[n] = {fds[i], POLLIN, 0};
                idx[n++] = i;
            }
        if (fin >= 0) {
            p[n] = {fin, POLLOUT, 0};
            idx[n++] = 2;
        }
        long long left = deadline - detail::now_ms();
        if (left <= 0) {
            kill(pid, SIGKILL);
            r.timed_out = true;
            break;
        }
        int k = ::poll(p, nfds_t(n), int(left));
        if (k < 0 && errno != EINTR) break;
        // On a timeout or EINTR k is not positive, so nothing is touched and the next round works
        // out the time left again.
        for (int j = 0; j < n && k > 0; ++j) {
            if (!p[j].revents) continue;
            if (idx[j] == 2) {
                ssize_t w = write(fin, in.data() + in_off, in.size() - in_off);
                if (w > 0) in_off += size_t(w);
                // A child that stopped reading makes write fail; that ends the feeding, while its
                // output is still collected.
                if (w <= 0 || in_off == in.size()) {
                    close(fin);
                    fin = -1;
                }
            } else {
                char buf[4096];
                ssize_t got = read(fds[idx[j]], buf, sizeof buf);
                if (got > 0) {
                    bufs[idx[j]]->append(buf, size_t(got));
                } else {
                    close(fds[idx[j]]);
                    fds[idx[j]] = -1;
                    --open_outs;
                }
            }
        }
    }
    if (fin >= 0) close(fin);
    for (int fd : fds)
        if (fd >= 0) close(fd);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    // An exit code of 3 gives 3; death by SIGKILL, as after a timeout, gives 128 + 9 = 137.
    if (WIFEXITED(st))
        r.status = WEXITSTATUS(st);
    else if (WIFSIGNALED(st))
        r.status = 128 + WTERMSIG(st);
    return r;
}

}  // namespace k2test
