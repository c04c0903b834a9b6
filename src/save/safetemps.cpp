#include "save/safetemps.h"
#include <dirent.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>
#include "save/safesave.h"

namespace {

constexpr size_t kNameMax = 255;
constexpr size_t kSuffixMax = 20;  // "." before, ".~", ten digits, ".XXXXXX"
constexpr int kSlots = 64;         // temporary files open at once (more are not listed)

struct tempslot {
    volatile sig_atomic_t used;
    char path[4096];
};
tempslot slots[kSlots];
std::mutex slotlock;                // threads that save side by side
volatile sig_atomic_t handled = 0;  // safesignals installed its handler
// Without the handler the signals are held on the saving thread while it
// has temporary files.
thread_local int listed = 0;        // its temporary files
thread_local bool holding = false;  // the signals are held
thread_local sigset_t before;       // the mask in force before

// SIGPIPE: standard output is a pipe whose reader went away while, say,
// the JSON beside it waits in its temporary file.
const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t signalset() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : signals) sigaddset(&set, sig);
    return set;
}

void onsignal(int sig) {
    for (tempslot& t : slots)
        if (t.used) unlink(t.path);
    raise(sig);  // the handler was reset: the signal ends the program
}

// Where the name part of path begins.
size_t basepos(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? size_t(slash - path) + 1 : 0;
}

// The folder part of target and its cut name, as the temporary names
// begin: "DIR/.NAME.~".
std::string tempprefix(const char* target) {
    size_t b = basepos(target);
    size_t len = std::strlen(target + b);
    size_t keep = len < kNameMax - kSuffixMax ? len : kNameMax - kSuffixMax;
    while (keep > 0 && keep < len && (uint8_t(target[b + keep]) & 0xc0) == 0x80) keep--;  // whole characters
    return std::string(target, b) + "." + std::string(target + b, keep) + ".~";
}

}  // namespace

bool safetempname(const char* target, char* buf, size_t n) {
    int w = std::snprintf(buf, n, "%s%ld.XXXXXX", tempprefix(target).c_str(), long(getpid()));
    return w >= 0 && size_t(w) < n;
}

int safetempmake(char* name, int* slot) {
    sigset_t set = signalset(), old;
    pthread_sigmask(SIG_BLOCK, &set, &old);
    int fd = mkstemp(name);
    int e = errno;
    *slot = -1;
    if (fd >= 0) {
        std::lock_guard<std::mutex> hold(slotlock);
        for (int k = 0; k < kSlots && *slot < 0; k++) {
            if (slots[k].used) continue;
            std::snprintf(slots[k].path, sizeof slots[k].path, "%s", name);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            slots[k].used = 1;
            *slot = k;
        }
    }
    if (*slot >= 0 && listed++ == 0 && !handled) {
        holding = true;  // until the last temporary file is gone
        before = old;
    } else {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    errno = e;
    return fd;
}

void safetempdone(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    {
        std::lock_guard<std::mutex> hold(slotlock);
        if (!slots[slot].used) return;
        slots[slot].used = 0;
    }
    if (listed > 0 && --listed == 0 && holding) {
        holding = false;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
}

void safetempstale(const char* target) {
    std::string prefix = tempprefix(target);
    size_t b = basepos(prefix.c_str());
    std::string dir = b ? prefix.substr(0, b) : "./";
    const char* start = prefix.c_str() + b;
    size_t startlen = prefix.size() - b;
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    int e = errno;
    while (const dirent* ent = readdir(d)) {
        const char* nm = ent->d_name;
        if (std::strncmp(nm, start, startlen) != 0) continue;
        const char* p = nm + startlen;
        char* end;
        long pid = std::strtol(p, &end, 10);
        if (end == p || *p < '1' || *p > '9' || *end != '.' || std::strlen(end + 1) != 6) continue;
        bool alnum = true;
        for (const char* c = end + 1; *c; c++)
            alnum = alnum && ((*c >= '0' && *c <= '9') || ((*c | 0x20) >= 'a' && (*c | 0x20) <= 'z'));
        if (!alnum || pid == long(getpid())) continue;
        std::string path = dir + nm;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) unlink(path.c_str());
    }
    closedir(d);
    errno = e;
}

void safesignals() {
    for (int sig : signals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa = {};
        sa.sa_handler = onsignal;
        sigemptyset(&sa.sa_mask);
        for (int other : signals) sigaddset(&sa.sa_mask, other);
        sa.sa_flags = SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
    handled = 1;
}
