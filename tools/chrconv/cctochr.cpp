// chrconv chr: a sheet and its JSON (or a grid) as a K2 version-2 CHR file.
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include "ccpal.h"
#include "ccsheet.h"

namespace {

std::string readtext(const std::string& path, const std::string& hint) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    struct stat st;
    if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(f);
        ccthrow(ccinput, path, "cannot be opened: not a plain file" + hint);
    }
    if (!f) ccthrow(ccinput, path, "cannot be opened: " + ccerrno(errno) + hint);
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) ccthrow(ccinput, path, "cannot be read");
    return text;
}

}  // namespace

void ccreadpngfile(const std::string& path, ccimage& img, size_t limit) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    struct stat st;
    if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        ccthrow(ccinput, path, "cannot be opened: it is a directory");
    }
    if (!f) ccthrow(ccinput, path, "cannot be opened: " + ccerrno(errno));
    std::string why;
    int st2 = ccreadpng(f, nullptr, 0, img, limit, why);
    std::fclose(f);
    if (st2) ccthrow(st2, path, why);
}

void cmdchr(const std::string& in, const std::string& out, const chropts& o) {
    ccimage img;
    ccreadpngfile(in, img, o.limit);

    ccsheetdesc desc;
    std::string jsonpath;
    if (o.cellw == 0) {
        jsonpath = o.json.empty() ? ccwithext(in, ".json") : o.json;
        std::string hint = o.json.empty() ? " (name the JSON with --json, or cut a grid with --frame WxH)" : "";
        desc = ccreadsheetjson(readtext(jsonpath, hint), jsonpath);
    }
    chrchar base;
    if (!o.base.empty()) readchr(o.base, base);
    uint8_t rgb[768] = {};
    if (!o.palette.empty() || !img.indexed) ccloadpalette(o.palette, rgb);

    ccsheetsrc src{&img, o.cellw ? nullptr : &desc, rgb, o.base.empty() ? nullptr : &base, in, jsonpath};
    chrchar c;
    ccsheetchar(src, o, c);
    errno = 0;
    if (chrwritefile(out.c_str(), chrviewof(c)) != 0)
        ccthrow(ccoutput, out, "cannot be written" + (errno ? ": " + ccerrno(errno) : std::string()));
}
