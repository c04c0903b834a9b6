// Outputs through the safe save: every output of a command is written to
// its temporary file and put on disk before any of them replaces its
// target, so a failed run leaves no output and no target half-written.
#pragma once
#include <string>
#include <vector>
#include "save/safesave.h"

class ccoutputs {
public:
    ccoutputs() = default;
    ccoutputs(const ccoutputs&) = delete;
    ccoutputs& operator=(const ccoutputs&) = delete;
    ~ccoutputs();  // gives up whatever is not committed

    // Opens the temporary file for path; throws ccfail (3).
    safefile& open(const std::string& path);
    // Marks the output failed and throws ccfail (3) naming it.
    [[noreturn]] void fail(safefile& s, const std::string& why = "");
    // Flushes every output, then renames them all; throws ccfail (3).
    void commit();

private:
    struct out {
        std::string path;
        safefile* s;
    };
    std::vector<out> outs;
};
