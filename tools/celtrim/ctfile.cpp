#include "ctfile.h"

#include "celtrim.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int ctreadfile(const char* name, uint8_t** data, size_t* len) {
    int fd = open(name, O_RDONLY);
    if (fd < 0) return CT_NOSOURCE;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return CT_NOSOURCE;
    }
    const bool regular = S_ISREG(st.st_mode);
    size_t cap = regular && st.st_size > 0 ? size_t(st.st_size) + 1 : 65536;
    uint8_t* buf = static_cast<uint8_t*>(ctbigalloc(cap));
    size_t n = 0;
    int status = buf ? CT_OK : CT_NOMEM;
    while (status == CT_OK) {
        // A pipe or a device may never end: it is read only as far as the
        // character it holds goes.
        if (!regular && n > 0) {
            const size_t need = ctsourceneed(buf, n);
            if (need == 0 || n >= need) break;
        }
        if (n == cap) {  // the file grew, or it is a pipe
            uint8_t* bigger = cap <= SIZE_MAX / 2 ? static_cast<uint8_t*>(realloc(buf, cap * 2)) : nullptr;
            if (!bigger) {
                status = CT_NOMEM;
                break;
            }
            buf = bigger;
            cap *= 2;
        }
        ssize_t got = read(fd, buf + n, cap - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0)
            status = CT_NOSOURCE;
        else if (got == 0)
            break;
        else
            n += size_t(got);
    }
    close(fd);
    if (status != CT_OK) {
        free(buf);
        return status;
    }
    *data = buf;
    *len = n;
    return CT_OK;
}

// The temporary file of an interrupted run is removed by the signal.
static char pendingtemp[PATH_MAX + 32];
static volatile sig_atomic_t pending = 0;
static const int watched[] = {SIGINT, SIGTERM, SIGHUP};

static void removeonsignal(int sig) {
    if (pending) unlink(pendingtemp);
    raise(sig);  // the handler was reset: the signal ends the program
}

void ctwatchsignals() {
    for (int sig : watched) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa = {};
        sa.sa_handler = removeonsignal;
        sigemptyset(&sa.sa_mask);
        for (int other : watched) sigaddset(&sa.sa_mask, other);
        sa.sa_flags = SA_RESETHAND;
        sigaction(sig, &sa, nullptr);
    }
}

// mkstemp with the signals held until the name is watched.
static int maketemp(std::string& temp) {
    sigset_t set, old;
    sigemptyset(&set);
    for (int sig : watched) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old);
    int fd = mkstemp(temp.data());
    if (fd >= 0 && temp.size() < sizeof pendingtemp) {
        memcpy(pendingtemp, temp.c_str(), temp.size() + 1);
        pending = 1;
    }
    int e = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = e;
    return fd;
}

static void unwatchtemp() { pending = 0; }

// The file a name finally stands for: symbolic links are followed, so
// that writing through one replaces (or, when it leads nowhere yet,
// creates) the file it points to, not the link.
static bool resolve(const char* name, std::string* out) {
    std::string cur = name;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(cur.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *out = cur;
            return true;
        }
        char link[PATH_MAX];
        ssize_t k = readlink(cur.c_str(), link, sizeof link);
        if (k <= 0 || size_t(k) >= sizeof link) return false;
        size_t slash = cur.rfind('/');
        if (link[0] == '/' || slash == std::string::npos)
            cur.assign(link, size_t(k));
        else
            cur.erase(slash + 1).append(link, size_t(k));
    }
    return false;
}

// Temporary files are ".NAME.~PID.XXXXXX" beside the target, NAME cut to
// whole characters so that the whole fits a file name of 255 bytes.
static std::string tempprefix(const std::string& target) {
    size_t slash = target.rfind('/');
    size_t b = slash == std::string::npos ? 0 : slash + 1;
    size_t len = target.size() - b, keep = len < 235 ? len : 235;
    while (keep > 0 && keep < len && (uint8_t(target[b + keep]) & 0xc0) == 0x80) keep--;
    std::string prefix = target.substr(0, b);
    prefix += '.';
    prefix.append(target, b, keep);
    prefix += ".~";
    return prefix;
}

// Removes the temporary files of the target left by processes that are
// gone.
static void removestale(const std::string& prefix) {
    size_t slash = prefix.rfind('/');
    std::string dir = slash == std::string::npos ? "./" : prefix.substr(0, slash + 1);
    std::string start = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (const dirent* ent = readdir(d)) {
        const char* nm = ent->d_name;
        if (strncmp(nm, start.c_str(), start.size()) != 0) continue;
        const char* p = nm + start.size();
        char* end;
        long pid = strtol(p, &end, 10);
        if (*p < '1' || *p > '9' || *end != '.' || strlen(end + 1) != 6 || pid == long(getpid())) continue;
        bool shape = true;
        for (const char* c = end + 1; *c; c++) shape = shape && isalnum(uint8_t(*c));
        std::string path = dir + nm;
        struct stat st;
        if (!shape || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) unlink(path.c_str());
    }
    closedir(d);
}

bool ctoutopen(const char* name, ctoutfile* out) {
    *out = ctoutfile();
    if (!*name) return false;
    struct stat st;
    mode_t mode;
    if (stat(name, &st) == 0) {
        // A file the user may not write is refused, as opening it would be.
        if (S_ISDIR(st.st_mode) || access(name, W_OK) != 0) return false;
        if (!S_ISREG(st.st_mode)) {  // a pipe or a device, written as it is
            out->target = name;
            out->fd = open(name, O_WRONLY | O_NOCTTY);
            return out->fd >= 0;
        }
        mode = st.st_mode & 07777;
    } else {
        if (errno != ENOENT) return false;
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (!resolve(name, &out->target)) return false;

    std::string prefix = tempprefix(out->target);
    removestale(prefix);
    std::string temp = prefix + std::to_string(long(getpid())) + ".XXXXXX";
    out->fd = maketemp(temp);
    if (out->fd < 0) return false;
    out->temp = temp;
    if (fchmod(out->fd, mode) != 0) out->failed = true;
    return true;
}

bool ctoutwrite(ctoutfile* out, const void* data, size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0 && !out->failed) {
        ssize_t n = write(out->fd, p, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out->failed = true;
            break;
        }
        p += n;
        len -= size_t(n);
        out->written += uint64_t(n);
    }
    return !out->failed;
}

bool ctoutwritesoon(ctoutfile* out, const void* data, size_t len) {
    uint64_t start = out->written;
    if (!ctoutwrite(out, data, len)) return false;
#ifdef SYNC_FILE_RANGE_WRITE
    if (!out->temp.empty())  // a hint only: the final fsync checks
        sync_file_range(out->fd, off64_t(start), off64_t(len), SYNC_FILE_RANGE_WRITE);
#else
    (void)start;
#endif
    return true;
}

bool ctoutpatchable(const ctoutfile* out) { return !out->temp.empty(); }

// pwrite leaves the file position alone, so a later ctoutwrite still continues at the end. Patched
// bytes are not added to written.
bool ctoutpatch(ctoutfile* out, const void* data, size_t len, uint64_t offset) {
    const char* p = static_cast<const char*>(data);
    while (len > 0 && !out->failed) {
        ssize_t n = pwrite(out->fd, p, len, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out->failed = true;
            break;
        }
        p += n;
        len -= size_t(n);
        offset += uint64_t(n);
    }
    return !out->failed;
}

bool ctoutcommit(ctoutfile* out) {
    bool ok = !out->failed;
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file. Pipes and many devices refuse fsync, so it is skipped for them.
    if (ok && !out->temp.empty() && fsync(out->fd) != 0) ok = false;
    if (close(out->fd) != 0) ok = false;
    out->fd = -1;
    if (ok && !out->temp.empty() && rename(out->temp.c_str(), out->target.c_str()) != 0) ok = false;
    if (!ok && !out->temp.empty()) unlink(out->temp.c_str());
    unwatchtemp();
    out->failed = !ok;
    return ok;
}

void ctoutabort(ctoutfile* out) {
    if (out->fd >= 0) close(out->fd);
    out->fd = -1;
    if (!out->temp.empty()) unlink(out->temp.c_str());
    unwatchtemp();
}
