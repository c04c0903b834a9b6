// Outputs through the safe save: every output of a command is written to
// its temporary file and put on disk before any of them replaces its
// target, so a failed run leaves no output and no target half-written.
// "-" is standard output.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "save/safesave.h"

// "-" as an output: the file is made under a scratch name in the
// temporary directory (a temporary file of the safe save, removed by the
// signals that end a run) and copied to standard output once it is
// complete, so that nothing half-made goes out.
class ccstdout {
public:
    ccstdout() = default;
    ccstdout(const ccstdout&) = delete;
    ccstdout& operator=(const ccstdout&) = delete;
    ~ccstdout();  // removes the scratch file

    // The file to write for out: out itself, or for "-" the scratch file.
    // Throws ccfail (3) when none can be made.
    const std::string& name(const std::string& out);
    // For "-": copies the scratch file to standard output; throws ccfail (3).
    void send();

private:
    void drop();  // removes the scratch file
    std::string path, scratch;
    int slot = -1;  // the scratch file's place in the safe save's list
};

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
        std::unique_ptr<safefile> s;
        std::unique_ptr<ccstdout> std;
    };
    std::vector<out> outs;
};
