/*
 * Writes a save into a temporary file and renames it over the target once the data is on disk. The
 * fields f and ok carry the stage between calls: f set means still writing, f null with ok set
 * means flushed and waiting for safecommit, and both clear means finished or failed. A failed
 * write only clears ok; the temporary file is removed later by safeflush or safeabort, so one of
 * them has to follow each successful safeopen.
 */
#include "save/safesave.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

bool safeopen(safefile& s, const char* target) {
    s = safefile{};
    if (!target || !*target) return false;
    int w = std::snprintf(s.target, sizeof s.target, "%s", target);
    if (w < 0 || size_t(w) >= sizeof s.target) return false;
    struct stat st;
    if (lstat(target, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(target, nullptr);
        if (real) {
            w = std::snprintf(s.target, sizeof s.target, "%s", real);
            std::free(real);
            if (w < 0 || size_t(w) >= sizeof s.target) return false;
        }
    }
    target = s.target;
    // A rename needs rights on the directory, not on the file, so without this check a read-only
    // target would be replaced.
    if (access(target, F_OK) == 0 && access(target, W_OK) != 0) return false;
    w = std::snprintf(s.tmp, sizeof s.tmp, "%s.XXXXXX", target);
    if (w < 0 || size_t(w) >= sizeof s.tmp) return false;
    int fd = mkstemp(s.tmp);
    if (fd < 0) return false;
    // The new file gets the old one's permissions, or those a plain
    // create would give.
    mode_t mode;
    if (stat(target, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // 0644.
        mode_t um = umask(0);
        umask(um);
        mode = 0666 & ~um;
    }
    fchmod(fd, mode);
    s.f = fdopen(fd, "wb");
    if (!s.f) {
        close(fd);
        unlink(s.tmp);
        return false;
    }
    s.ok = true;
    return true;
}

void safewrite(safefile& s, const void* p, size_t n) {
    if (!s.ok || n == 0) return;
    if (std::fwrite(p, 1, n, s.f) != n) s.ok = false;
}

int safeflush(safefile& s) {
    if (!s.f) return 1;
    bool ok = s.ok && std::fflush(s.f) == 0 && !std::ferror(s.f);
    ok = ok && fsync(fileno(s.f)) == 0;
    if (std::fclose(s.f) != 0) ok = false;
    s.f = nullptr;
    s.ok = ok;
    if (!ok) unlink(s.tmp);
    return ok ? 0 : 1;
}

int safecommit(safefile& s) {
    if (s.f || !s.ok) return 1;
    s.ok = false;
    if (std::rename(s.tmp, s.target) == 0) return 0;
    unlink(s.tmp);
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
        unlink(s.tmp);
    } else if (s.ok) {
        unlink(s.tmp);  // flushed but not committed
    }
    s.ok = false;
}
