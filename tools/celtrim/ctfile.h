// Reading the source whole and writing the destination so that it is
// replaced only by a complete file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the whole file into a malloc'd buffer (one spare byte). Returns
// CT_OK, CT_NOSOURCE (cannot open or read, or a directory) or CT_NOMEM.
int ctreadfile(const char* name, uint8_t** data, size_t* len);

// The destination. A regular file (or a new one) is written as a temporary
// file in its directory and renamed over it by ctoutcommit; a device or
// pipe is written straight.
struct ctoutfile {
    int fd = -1;
    std::string target;  // the name renamed onto
    std::string temp;    // empty when writing straight
    bool failed = false;
    uint64_t written = 0;
};

// SIGINT, SIGTERM and SIGHUP, where they would end the program, first
// remove the temporary file being written.
void ctwatchsignals();

// Creates the destination; false when it cannot be created. Temporary
// files of the same destination left by processes that are gone are
// removed first.
bool ctoutopen(const char* name, ctoutfile* out);
// Writes all bytes; after a failure every later call fails too.
bool ctoutwrite(ctoutfile* out, const void* data, size_t len);
// Writes a large piece and starts putting it on disk at once, so that
// little is left to wait for at the end.
bool ctoutwritesoon(ctoutfile* out, const void* data, size_t len);
// Whether bytes already written can be written over (a temporary file).
bool ctoutpatchable(const ctoutfile* out);
// Writes over bytes at `offset`, which were written before.
bool ctoutpatch(ctoutfile* out, const void* data, size_t len, uint64_t offset);
// Flushes to disk, closes and renames; on failure the temporary file is
// removed and the old destination stays as it was.
bool ctoutcommit(ctoutfile* out);
// Gives up: closes and removes the temporary file.
void ctoutabort(ctoutfile* out);
