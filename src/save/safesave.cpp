/*
 * Carries one save from open through flush to commit, with all its state in the safefile. safeopen
 * chooses between a temporary file beside the resolved target and a direct stream, and safewrite
 * latches the first failure in ok, so callers may check only at the end. The pair f and ok tells
 * the stage: f is set while the stream is open, and f null with ok true means flushed and waiting
 * for safecommit or safeabort.
 */
#include "save/safesave.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "save/safetemps.h"

namespace {

bool copyname(char* dst, size_t n, const char* src) {
    int w = std::snprintf(dst, n, "%s", src);
    if (w >= 0 && size_t(w) < n) return true;
    errno = ENAMETOOLONG;
    return false;
}

// Follows the symbolic links from path to the name that is no link, or
// is not there yet (a link that leads nowhere names the file to create).
bool followlinks(const char* path, char* out, size_t n) {
    if (!copyname(out, n, path)) return false;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char link[4096];
        ssize_t k = readlink(out, link, sizeof link - 1);
        if (k < 0) return false;
        link[k] = 0;
        const char* slash = std::strrchr(out, '/');
        // A relative link counts from the folder of the link itself: a/b leading to c becomes a/c.
        // An absolute one replaces the whole path.
        size_t dir = link[0] == '/' || !slash ? 0 : size_t(slash - out) + 1;
        if (dir + size_t(k) >= n) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(out + dir, link, size_t(k) + 1);
    }
    errno = ELOOP;
    return false;
}

// A pipe, a terminal or a device: written as it is, nothing renamed.
bool opendirect(safefile& s, const char* target) {
    if (!copyname(s.target, sizeof s.target, target)) return false;
    int fd = open(target, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    s.f = fdopen(fd, "wb");
    if (!s.f) {
        close(fd);
        return false;
    }
    s.direct = s.ok = true;
    return true;
}

void droptemp(safefile& s) {
    int e = errno;
    // Unlinked before it leaves the list, so a signal in between still finds it; errno keeps the
    // failure that led here.
    unlink(s.tmp);
    errno = e;
    safetempdone(s.slot);
    s.slot = -1;
}

}  // namespace

bool safeopen(safefile& s, const char* target) {
    s = safefile{};
    if (!target || !*target) {
        errno = ENOENT;
        return false;
    }
    // The new file gets the old one's permissions, or those a plain
    // create would give.
    mode_t mode;
    struct stat st;
    if (stat(target, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) return opendirect(s, target);
        // The rename needs rights on the folder only, so without this test a read-only file would
        // be replaced.
        if (access(target, W_OK) != 0) return false;
        mode = st.st_mode & 07777;
    } else {
        if (errno != ENOENT) return false;
        // umask can be read only by setting it, so the old value goes straight back; 022 makes the
        // mode 0644.
        mode_t um = umask(0);
        umask(um);
        mode = 0666 & ~um;
    }
    if (!followlinks(target, s.target, sizeof s.target)) return false;
    safetempstale(s.target);
    if (!safetempname(s.target, s.tmp, sizeof s.tmp)) {
        errno = ENAMETOOLONG;
        return false;
    }
    int fd = safetempmake(s.tmp, &s.slot);
    if (fd < 0) return false;
    fchmod(fd, mode);
    s.f = fdopen(fd, "wb");
    if (!s.f) {
        close(fd);
        droptemp(s);
        return false;
    }
    s.ok = true;
    return true;
}

void safewrite(safefile& s, const void* p, size_t n) {
    if (!s.ok || n == 0) return;
    if (std::fwrite(p, 1, n, s.f) != n) s.ok = false;
}

void safewritesoon(safefile& s) {
    if (!s.ok || s.direct) return;
    // The kernel can start only on what has left the stdio buffer.
    if (std::fflush(s.f) != 0) {
        s.ok = false;
        return;
    }
#ifdef SYNC_FILE_RANGE_WRITE
    sync_file_range(fileno(s.f), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

int safeflush(safefile& s) {
    if (!s.f) return 1;
    bool ok = s.ok && std::fflush(s.f) == 0 && !std::ferror(s.f);
    // fsync has to follow fflush, or the last buffered bytes would miss it; a direct stream skips
    // it.
    ok = ok && (s.direct || fsync(fileno(s.f)) == 0);
    if (std::fclose(s.f) != 0) ok = false;
    s.f = nullptr;
    s.ok = ok;
    if (!ok && !s.direct) droptemp(s);
    return ok ? 0 : 1;
}

int safecommit(safefile& s) {
    if (s.f || !s.ok) return 1;
    // Cleared before the rename, so neither a second commit nor a later safeabort touches the
    // temporary name again.
    s.ok = false;
    if (s.direct) return 0;
    if (std::rename(s.tmp, s.target) == 0) {
        safetempdone(s.slot);
        s.slot = -1;
        return 0;
    }
    droptemp(s);
    return 1;
}

int safeclose(safefile& s) {
    if (safeflush(s) != 0) return 1;
    return safecommit(s);
}

void safeabort(safefile& s) {
    if (s.f) {
        std::fclose(s.f);
        s.f = nullptr;
        if (!s.direct) droptemp(s);
    } else if (s.ok && !s.direct) {
        droptemp(s);  // flushed but not committed
    }
    s.ok = false;
}
