/*
 * Collects the outputs of a run and publishes them together. ccoutputs pairs each safefile with a
 * ccstdout, which supplies the name to write to and, for "-", later copies the scratch file out.
 * Callers open, write and then commit; if anything throws before that, the destructor aborts the
 * files.
 */
#include "ccout.h"
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include "chrconv.h"
#include "save/safetemps.h"

namespace {

[[noreturn]] void unwritable(const std::string& path, int e) {
    ccthrow(ccoutput, ccoutname(path), "cannot be written" + (e ? ": " + ccerrno(e) : std::string()));
}

}  // namespace

ccstdout::~ccstdout() { drop(); }

// An empty scratch means there is nothing to remove, so the destructor may call this again after
// send has done so.
void ccstdout::drop() {
    if (scratch.empty()) return;
    unlink(scratch.c_str());
    scratch.clear();
    safetempdone(slot);
}

const std::string& ccstdout::name(const std::string& out) {
    path = out;
    if (out != "-") return path;
    // A temporary file of the safe save's, so that signals remove it too.
    const char* dir = std::getenv("TMPDIR");
    const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/chrconv-stdout";
    safetempstale(base.c_str());
    char buf[4096];
    if (!safetempname(base.c_str(), buf, sizeof buf)) unwritable(out, ENAMETOOLONG);
    int fd = safetempmake(buf, &slot);
    if (fd < 0) unwritable(out, errno);
    // Only the name is needed from here on, as ccoutputs::open opens the file again through
    // safeopen. The slot stays taken until drop.
    close(fd);
    scratch = buf;
    return scratch;
}

void ccstdout::send() {
    if (scratch.empty()) return;
    std::FILE* f = std::fopen(scratch.c_str(), "rb");
    if (!f) unwritable(path, errno);
    // The open stream still reads the data after the name is unlinked.
    drop();  // gone even if a closed pipe ends the program
    char buf[65536];
    size_t n;
    bool ok = true;
    int e = 0;  // why standard output failed
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        errno = 0;
        ok = std::fwrite(buf, 1, n, stdout) == n;
        if (!ok) e = errno;
    }
    // A failed read of the scratch file counts as well; e is then 0 and the message gives no
    // reason.
    ok = ok && !std::ferror(f);
    std::fclose(f);
    errno = 0;
    if (ok && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
        ok = false;
        e = errno;
    }
    if (!ok) unwritable(path, e);
}

ccoutputs::~ccoutputs() {
    for (out& o : outs) safeabort(*o.s);
}

safefile& ccoutputs::open(const std::string& path) {
    // Both objects live on the heap, so the reference returned stays valid when a later open makes
    // the vector grow.
    outs.push_back({path, std::make_unique<safefile>(), std::make_unique<ccstdout>()});
    safefile& s = *outs.back().s;
    const std::string& file = outs.back().std->name(path);
    errno = 0;
    if (!safeopen(s, file.c_str())) unwritable(path, errno);
    return s;
}

void ccoutputs::fail(safefile& s, const std::string& why) {
    // Saved first, before other calls can change it.
    int e = errno;
    s.ok = false;
    for (out& o : outs)
        if (o.s.get() == &s) {
            if (why.empty()) unwritable(o.path, e);
            ccthrow(ccoutput, ccoutname(o.path), "cannot be written: " + why);
        }
    ccthrow(ccoutput, "output", "cannot be written");
}

void ccoutputs::commit() {
    // All flushes come before the first commit, so a full disk shows up while every target is
    // still untouched.
    for (out& o : outs) {
        errno = 0;
        if (safeflush(*o.s) != 0) unwritable(o.path, errno);
    }
    // Standard output first: it fails more often than a rename, and what
    // it has taken cannot be taken back.
    for (bool std : {true, false})
        for (out& o : outs) {
            if ((o.path == "-") != std) continue;
            errno = 0;
            if (safecommit(*o.s) != 0) unwritable(o.path, errno);
            o.std->send();
        }
}
