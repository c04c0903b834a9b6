/*
 * Reads a source whole into memory and writes a destination that takes its final name only once
 * complete. A ctoutfile goes through ctoutopen, then writes and patches, then ctoutcommit or
 * ctoutabort. An empty temp means the bytes go straight to the target, and each later step tests
 * that. Write errors stick in failed, so callers may check once, at the commit. The pending name
 * is one static buffer shared with the signal handler, so one destination can be watched at a
 * time.
 */
#include "ctfile.h"

#include "celtrim.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
    // The extra byte lets the end be seen without growing: a 10-byte file gets 11, the first read
    // leaves n at 10, and the next returns 0. Files that report no size start at 65536.
    size_t cap = S_ISREG(st.st_mode) && st.st_size > 0 ? size_t(st.st_size) + 1 : 65536;
    uint8_t* buf = static_cast<uint8_t*>(ctbigalloc(cap));
    size_t n = 0;
    int status = buf ? CT_OK : CT_NOMEM;
    while (status == CT_OK) {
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

static void removeonsignal(int sig) {
    if (pendingtemp[0]) unlink(pendingtemp);
    // With the default action back, raising the signal again ends the process as killed by it,
    // which is what a parent expects to see.
    signal(sig, SIG_DFL);
    raise(sig);
}

static void watchtemp(const std::string& temp) {
    snprintf(pendingtemp, sizeof pendingtemp, "%s", temp.size() < PATH_MAX ? temp.c_str() : "");
    static const int sigs[] = {SIGINT, SIGTERM, SIGHUP};
    for (int s : sigs) signal(s, removeonsignal);
}

// The handlers stay installed, but an empty name makes them skip the unlink.
static void unwatchtemp() { pendingtemp[0] = 0; }

// The file a name finally stands for, so that writing through a symbolic
// link replaces the file it points to, not the link.
static std::string resolve(const char* name) {
    struct stat st;
    if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(name, nullptr);
        if (real) {
            std::string r(real);
            free(real);
            return r;
        }
    }
    return name;
}

bool ctoutopen(const char* name, ctoutfile* out) {
    *out = ctoutfile();
    if (!*name) return false;
    out->target = resolve(name);
    struct stat st;
    mode_t mode;
    if (stat(out->target.c_str(), &st) == 0) {
        // A file the user may not write is refused, as opening it would be.
        if (S_ISDIR(st.st_mode) || access(out->target.c_str(), W_OK) != 0) return false;
        if (!S_ISREG(st.st_mode)) {
            out->fd = open(out->target.c_str(), O_WRONLY | O_TRUNC);
            return out->fd >= 0;
        }
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is put back at once. A mask of 022 gives a
        // new file mode 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    size_t slash = out->target.rfind('/');
    // The temporary file shares the target's directory because rename cannot cross file systems.
    // For "a/b.chr" dir is "a/", for a bare name it is ".".
    std::string dir = slash == std::string::npos ? "." : out->target.substr(0, slash + 1);
    std::string temp = dir + (dir.back() == '/' ? "" : "/") + ".celtrim-XXXXXX";
    out->fd = mkstemp(temp.data());
    if (out->fd < 0) return false;
    out->temp = temp;
    watchtemp(temp);
    // mkstemp makes the file private to its owner, so the mode chosen above has to be set. A
    // failure here surfaces at the commit.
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
