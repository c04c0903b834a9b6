/*
 * Keeps the temporary files of one command as heap objects in a list, so that a reference handed
 * out by open stays valid while the list grows. A failed open, flush or rename throws with the
 * output's path, and the destructor then aborts and frees the entries.
 */
#include "ccout.h"
#include <cerrno>
#include "chrconv.h"

ccoutputs::~ccoutputs() {
    for (out& o : outs) {
        safeabort(*o.s);
        delete o.s;
    }
}

safefile& ccoutputs::open(const std::string& path) {
    auto* s = new safefile;
    // Listed before it is opened, so that the destructor frees it when safeopen fails.
    outs.push_back({path, s});
    errno = 0;
    if (!safeopen(*s, path.c_str())) {
        int e = errno;
        ccthrow(ccoutput, path, "cannot be written" + (e ? ": " + ccerrno(e) : std::string()));
    }
    return *s;
}

void ccoutputs::fail(safefile& s, const std::string& why) {
    // Saved first, as building the message may change errno.
    int e = errno;
    s.ok = false;
    for (out& o : outs)
        if (o.s == &s)
            ccthrow(ccoutput, o.path,
                    "cannot be written" + (why.empty() ? (e ? ": " + ccerrno(e) : std::string()) : ": " + why));
    ccthrow(ccoutput, "output", "cannot be written");
}

void ccoutputs::commit() {
    for (out& o : outs) {
        errno = 0;
        if (safeflush(*o.s) != 0) {
            int e = errno;
            ccthrow(ccoutput, o.path, "cannot be written" + (e ? ": " + ccerrno(e) : std::string()));
        }
    }
    for (out& o : outs) {
        errno = 0;
        if (safecommit(*o.s) != 0) {
            int e = errno;
            ccthrow(ccoutput, o.path, "cannot be written" + (e ? ": " + ccerrno(e) : std::string()));
        }
    }
}
