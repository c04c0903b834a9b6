#include "ccfiles.h"
#include <sys/stat.h>
#include <cctype>
#include <cstring>
#include <filesystem>
#include "chrconv.h"

namespace {

const struct {
    const char* ext;
    const char* what;
} formats[] = {
    {".chr", "a CHR file"},
    {".png", "a PNG sheet"},
    {".gif", "a GIF"},
    {".json", "a JSON description"},
    {".aseprite", "an .aseprite file"},
    {".ase", "an .aseprite file"},
};

// What each command writes as its output.
const struct {
    const char* cmd;
    const char* ext;
} writes[] = {
    {"png", ".png"},
    {"gif", ".gif"},
    {"chr", ".chr"},
    {"ase", ".aseprite"},
};

const char* formatof(const std::string& ext) {
    for (const auto& f : formats)
        if (ext == f.ext) return f.what;
    return nullptr;
}

// The extension of a file name, in lower case ("" when none).
std::string extof(const std::string& path) {
    std::string b = ccbasename(path);
    size_t dot = b.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return "";
    std::string e = b.substr(dot);
    for (char& ch : e) ch = char(std::tolower(uint8_t(ch)));
    return e;
}

// A file as far as sameness goes: a regular file by device and inode,
// anything else by its path with every link followed (a link that leads
// nowhere too: its target is what would be made).
struct fileid {
    bool exists = false, regular = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string real;
};

std::string resolved(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    struct stat st;
    for (int hops = 0; hops < 40 && lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
        fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal().string() : c.string();
}

fileid idof(const std::string& path, bool output) {
    fileid id;
    struct stat st;
    if (path == "-") {
        id.exists = fstat(output ? 1 : 0, &st) == 0;
        if (output) id.real.assign(1, '-');  // standard input is never an output
    } else {
        id.exists = stat(path.c_str(), &st) == 0;
        id.real = resolved(path);
    }
    if (id.exists && S_ISREG(st.st_mode)) {
        id.regular = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    }
    return id;
}

// Devices, pipes and the like are written through, not replaced: the
// same one twice is no clash, but standard output twice is.
bool same(const fileid& a, const fileid& b) {
    if (a.regular && b.regular) return a.dev == b.dev && a.ino == b.ino;
    if (a.real.empty() || a.real != b.real) return false;
    return a.real == "-" || !(a.exists && b.exists);
}

}  // namespace

const char* ccwrites(const std::string& cmd) {
    for (const auto& w : writes)
        if (cmd == w.cmd) return w.ext;
    return "";
}

std::string ccrefusedout(const std::string& cmd, const std::vector<std::string>& ins,
                         const std::vector<ccoutfile>& outs, bool force) {
    std::vector<fileid> inids, outids;
    for (const std::string& in : ins) inids.push_back(idof(in, false));
    for (size_t o = 0; o < outs.size(); ++o) {
        const std::string name = ccoutname(outs[o].path);
        outids.push_back(idof(outs[o].path, true));
        for (size_t i = 0; i < ins.size(); ++i)
            if (same(outids[o], inids[i]))
                return ccfmt("%s: the same file as the input %s, which an output never replaces", name.c_str(),
                             ccinname(ins[i]).c_str());
        for (size_t p = 0; p < o; ++p)
            if (same(outids[o], outids[p]))
                return outs[o].path == "-"
                           ? "standard output: takes one output, not two"
                           : ccfmt("%s: the same file as the output %s", name.c_str(), ccoutname(outs[p].path).c_str());
        const std::string ext = extof(outs[o].path);
        const char* says = formatof(ext);
        const char* is = formatof(outs[o].ext);
        if (says && *outs[o].ext && ext != outs[o].ext && !force && outs[o].path != "-")
            return ccfmt("%s: the name says %s, but %s writes %s there (--force writes it all the same)", name.c_str(),
                         says, cmd.c_str(), is ? is : outs[o].ext);
    }
    return "";
}
