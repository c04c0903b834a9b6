// Saving a file without ever leaving a half-written one where a good one
// stood: the data goes to a temporary file beside the target, which is
// flushed, synced and closed, and only then renamed over the target.
// A target that is there and is no regular file (a pipe, a terminal, a
// device) is written straight through instead: nothing is renamed over it.
#pragma once
#include <cstddef>
#include <cstdio>

struct safefile {
    std::FILE* f = nullptr;
    bool ok = false;      // false after any failed step
    bool direct = false;  // written straight through, no temporary file
    int slot = -1;        // where the temporary file is listed for signals
    char tmp[4096] = {};
    char target[4096] = {};  // the file finally written: a link's own file
};

// Creates the temporary file for target; false (nothing created, errno
// set) when it cannot be made, or when target exists and may not be
// written, as opening it for writing would refuse. Symbolic links are
// followed: the file they lead to is replaced (or created, when it is not
// there yet), the links stay. Temporary files of the same target left by
// processes that are gone are removed first.
bool safeopen(safefile& s, const char* target);
// Writes n bytes; a short write marks the save failed.
void safewrite(safefile& s, const void* p, size_t n);
// Starts writing to disk what was written so far, so that the sync at the
// end has less left to wait for: a hint only, nothing for a file written
// straight through.
void safewritesoon(safefile& s);
// Flushes, syncs, closes and renames. Returns 0 when the target now holds
// everything written, 1 otherwise (the temporary file is then removed and
// the target left as it was).
int safeclose(safefile& s);
// safeclose in two steps, for outputs that are made together: safeflush
// flushes, syncs and closes (0 when all is on disk; 1 otherwise, the
// temporary file then removed), safecommit renames the temporary file over
// the target (0 done; 1 failed, the temporary file removed).
int safeflush(safefile& s);
int safecommit(safefile& s);
// Gives up: closes and removes the temporary file.
void safeabort(safefile& s);

// SIGINT, SIGTERM, SIGHUP and SIGPIPE, where they would end the program, first
// remove the temporary files being written. Without this, those signals
// wait while a temporary file exists and end the program after the save.
void safesignals();
