// DOS directory search: find-first with a mask, find-next. Lists the current
// directory's entries that match the mask without regard to case and fit
// 12 characters, in name order (ignoring case), with their case as stored.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>
#include "pc/pcstate.h"

namespace pc {
namespace {

constexpr unsigned kAttrDir = 0x10, kAttrArchive = 0x20;

struct Search {
    std::vector<std::pair<std::string, unsigned>> found;
    std::size_t next = 0;
};

bool same(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// '*' takes any run, '?' any one character or none at the end of a part.
bool glob(const std::string& m, std::size_t mi, const std::string& s, std::size_t si) {
    while (mi < m.size()) {
        char c = m[mi];
        if (c == '*') {
            for (std::size_t k = si; k <= s.size(); ++k)
                if (glob(m, mi + 1, s, k)) return true;
            return false;
        }
        if (si == s.size()) return c == '?' && glob(m, mi + 1, s, si);
        if (c != '?' && !same(c, s[si])) return false;
        ++mi, ++si;
    }
    return si == s.size();
}

// Name and extension are matched apart, as DOS does: "*.*" also takes
// names without a dot, and "*.CHR" takes "a.chr" but not "a.chrx".
bool dos_match(const std::string& mask, const std::string& name) {
    auto split = [](const std::string& s, std::string& base, std::string& ext) {
        std::size_t dot = s.rfind('.');
        base = dot == std::string::npos ? s : s.substr(0, dot);
        ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    };
    std::string mb, me, nb, ne;
    split(mask, mb, me);
    split(name, nb, ne);
    if (mask.find('.') == std::string::npos) return glob(mask, 0, name, 0);
    return glob(mb, 0, nb, 0) && glob(me, 0, ne, 0);
}

int take(FindRec* rec) {
    auto* s = static_cast<Search*>(rec->state);
    if (!s || s->next >= s->found.size()) return 1;
    const auto& [name, attrib] = s->found[s->next++];
    std::snprintf(rec->name, sizeof rec->name, "%s", name.c_str());
    rec->attrib = attrib;
    return 0;
}

}  // namespace

int dos_findfirst(const char* mask, unsigned attrib, FindRec* rec) {
    dos_findclose(rec);
    DIR* d = opendir(".");
    if (!d) return 1;
    auto* s = new Search;
    std::string m = mask ? mask : "";
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.empty() || name.size() > 12 || !dos_match(m, name)) continue;
        struct stat st;
        bool dir = stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (dir && !(attrib & kAttrDir)) continue;
        s->found.emplace_back(name, dir ? kAttrDir : kAttrArchive);
    }
    closedir(d);
    std::sort(s->found.begin(), s->found.end(), [](const auto& a, const auto& b) {
        int c = strcasecmp(a.first.c_str(), b.first.c_str());
        return c != 0 ? c < 0 : a.first < b.first;
    });
    rec->state = s;
    return take(rec);
}

int dos_findnext(FindRec* rec) { return take(rec); }

void dos_findclose(FindRec* rec) {
    delete static_cast<Search*>(rec->state);
    rec->state = nullptr;
}

}  // namespace pc
