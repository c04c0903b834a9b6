// Messages, file names and reading CHR files, shared by the commands.
#include <sys/stat.h>
#include <cerrno>
#include <cstdarg>
#include <algorithm>
#include <system_error>
#include "chr/chrcodec.h"
#include "chrconv.h"

const char* const ccversion = "chrconv 0.1";
const char* const ccscriptnames[4] = {"left", "right", "up", "down"};

void ccthrow(int status, const std::string& file, const std::string& what) { throw ccfail{status, file + ": " + what}; }

// Prints into a stack buffer first. vsnprintf returns the full length, so a longer text is printed
// again into a string of that size: for 600 characters it is made 601 long, for the closing zero,
// then cut to 600. A formatting error gives an empty string.
std::string ccfmt(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return std::string();
    if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));
    std::string s(size_t(n) + 1, '\0');
    // The first pass used up ap, so it has to be started again.
    va_start(ap, fmt);
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    va_end(ap);
    s.resize(size_t(n));
    return s;
}

std::string ccerrno(int e) { return std::generic_category().message(e); }

std::string ccbasename(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot of the base name: d/a.b.png gives a.b. A dot in first place starts no
// extension, so .png stays .png.
std::string ccstem(const std::string& path) {
    std::string b = ccbasename(path);
    size_t dot = b.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? b : b.substr(0, dot);
}

std::string ccwithext(const std::string& path, const std::string& ext) {
    size_t slash = path.find_last_of('/');
    size_t from = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    // A dot in a directory, or one that begins the base name, is no extension: with .json, a.d/x
    // becomes a.d/x.json and d/.x becomes d/.x.json.
    if (dot == std::string::npos || dot <= from) return path + ext;
    return path.substr(0, dot) + ext;
}

std::string ccsheetjsonpath(const std::string& out, const pngopts& o) {
    return o.json.empty() ? ccwithext(out, ".json") : o.json;
}

std::string ccsheetjsonpath(const std::string& in, const chropts& o) {
    // With cellw set the path is empty, even if o.json names a file.
    if (o.cellw) return "";
    return o.json.empty() ? ccwithext(in, ".json") : o.json;
}

namespace {

// Why a CHR file was refused, in words.
std::string chrwhy(const chrresult& r, int openerr, const std::string& path) {
    switch (r.fault) {
    case chrfault::none: return "";
    case chrfault::noopen: {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "cannot be opened: it is a directory";
        return "cannot be opened: " + ccerrno(openerr ? openerr : ENOENT);
    }
    default: break;
    }
    // The editor's own reason, without its closing full stop.
    char why[160];
    chrfaultreason(r, why, sizeof why);
    std::string w(why);
    if (!w.empty() && w.back() == '.') w.pop_back();
    if (w.empty()) return "not an acceptable CHR file";
    if (r.fault == chrfault::notchr || r.fault == chrfault::memory) return w;
    return "not an acceptable CHR file: " + w;
}

}  // namespace

// Fills c or throws ccinput. Returns the first byte, from which chrformat tells the format, or EOF
// when there is none to read.
int readchr(const std::string& path, chrchar& c) {
    if (path == "-") {
        // Past the largest stream a character can need, no CHR file
        const size_t most = chrstreammax(size_t(kChrMaxFrames) * 500 * 500) + 65536;
        std::string b;
        if (!ccslurp(stdin, most, b)) ccthrow(ccinput, ccinname(path), "cannot be read: " + ccerrno(errno));
        if (b.size() > most)
            ccthrow(ccinput, ccinname(path), ccfmt("more than %zu bytes, which no CHR file holds", most));
        chrresult r = chrreadbytes(reinterpret_cast<const uint8_t*>(b.data()), b.size(), c);
        if (r.fault != chrfault::none) ccthrow(ccinput, ccinname(path), chrwhy(r, 0, path));
        return b.empty() ? EOF : uint8_t(b[0]);
    }
    // Cleared first, so that an older error is not reported for this file, and saved in e before
    // later calls can change it.
    errno = 0;
    chrresult r = chrreadfile(path.c_str(), c);
    int e = errno;
    if (r.fault != chrfault::none) ccthrow(ccinput, path, chrwhy(r, e, path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    int b = f ? std::fgetc(f) : EOF;
    if (f) std::fclose(f);
    return b;
}

std::string chrformat(int first) {
    if (first == 1) return "K2 version 1 (raw pixels)";
    if (first == 2) return "K2 version 2 (compressed pixels)";
    return "K1";
}

std::string ccinname(const std::string& path) { return path == "-" ? "standard input" : path; }
std::string ccoutname(const std::string& path) { return path == "-" ? "standard output" : path; }

// Keeps at most most + 1 bytes; the extra one shows the caller that the input runs over, without
// reading an endless stream to its end. With most = 10 and plenty to read, out ends at 11 bytes.
// False means a read error, not too much input.
bool ccslurp(std::FILE* f, size_t most, std::string& out) {
    out.clear();
    char buf[65536];
    size_t n;
    while (out.size() <= most && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, std::min(n, most + 1 - out.size()));
    return !std::ferror(f);
}
