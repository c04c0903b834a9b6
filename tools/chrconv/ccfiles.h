// The outputs a command may not write, checked before anything is read or
// written: one that is the same file as an input, two that are one file,
// and one whose name says another format than the command writes.
#pragma once
#include <string>
#include <vector>

struct ccoutfile {
    std::string path;  // "-": standard output
    const char* ext;   // what is written there: ".png", ".json", ".gif", ".chr"; "" as the name says
};

// The extension of what cmd writes (".png" for png, ...).
const char* ccwrites(const std::string& cmd);

// The one-line refusal (status 2) of the first output that may not be
// written, or "". An input of "-" is standard input. force lets a name
// say another format; nothing lets an output be an input.
std::string ccrefusedout(const std::string& cmd, const std::vector<std::string>& ins,
                         const std::vector<ccoutfile>& outs, bool force);
