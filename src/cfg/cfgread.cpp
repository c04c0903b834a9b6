/*
 * Reads settings of the form KEY = value from a stream and passes each accepted one to a callback.
 * The reader splits the bytes into tokens at white space; cfgreadstream matches a token to a key,
 * then expects a lone = and a value that suits the key's kind. A token that does not suit is
 * examined again as a possible key, so that the setting after an incomplete one can still be read.
 */
#include "cfg/cfgread.h"
#include <cstring>
#include "chr/chrcodec.h"

namespace {

constexpr size_t toksize = 1024;

// Tokens of the file: runs of bytes between white space. A token longer
// than the buffer is read to its end but only its start is kept, and it is
// marked so that it matches nothing.
struct cfgreader {
    std::FILE* f = nullptr;
    char tok[toksize];
    size_t len = 0;
    bool toolong = false;
    int stop = EOF;  // the byte that ended the token

    static bool space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Reads the next token; false means that the stream held no more. A token cut off by the end
    // of the stream still counts.
    bool next() {
        int c;
        do c = std::fgetc(f);
        while (c != EOF && space(c));
        if (c == EOF) return false;
        len = 0;
        toolong = false;
        for (; c != EOF && !space(c); c = std::fgetc(f)) {
            if (len < toksize - 1)
                tok[len++] = char(c);
            else
                toolong = true;
        }
        tok[len] = 0;
        stop = c;
        return true;
    }

    // The rest of the line of a "#" token.
    void skipline() {
        // Starts from the byte that ended the token: if that was already the line end, the next
        // line must not be skipped.
        int c = stop;
        while (c != EOF && c != '\r' && c != '\n') c = std::fgetc(f);
        stop = EOF;
    }

    bool is(const char* word) const { return !toolong && cfgvalue{tok, len}.is(word); }
};

enum class kind { number, onoff, on, name };

struct keydef {
    const char* name;
    kind k;
};

// In the order of cfgkey.
const keydef keydefs[cfgkeycount] = {
    {"VIDEO", kind::number},   {"BACKUP", kind::onoff},          {"BACKUPFILE", kind::name},  {"MOUSE", kind::name},
    {"SIMPLEMOUSE", kind::on}, {"SIMPLEMOUSECOL", kind::number}, {"PALETTE", kind::name},     {"COLTEXT", kind::number},
    {"COLDTEX", kind::number}, {"COLHIGH", kind::number},        {"COLFACE", kind::number},   {"COLDISB", kind::number},
    {"COLSHAD", kind::number}, {"COLLIGH", kind::number},        {"COLFEAL", kind::number},   {"COLFEAS", kind::number},
    {"FRAMES", kind::number},  {"WIDTH", kind::number},          {"HEIGHT", kind::number},    {"HOTX", kind::number},
    {"HOTY", kind::number},    {"HOTWIDTH", kind::number},       {"HOTHEIGHT", kind::number}, {"GRID", kind::onoff},
    {"ZOOM", kind::number},    {"UNDO", kind::number},           {"ONION", kind::onoff},      {"LINES", kind::onoff},
    {"FRAMEOPS", kind::onoff}, {"SHAPES", kind::onoff},          {"HOTSPOT", kind::onoff},    {"NOTICES", kind::onoff},
    {"PALEDIT", kind::onoff},
};

int findkey(const cfgreader& r) {
    for (int k = 0; k < cfgkeycount; ++k)
        if (r.is(keydefs[k].name)) return k;
    return -1;
}

bool fits(kind k, const cfgvalue& v) {
    switch (k) {
    case kind::number: return true;
    case kind::onoff: return v.is("ON") || v.is("OFF");
    case kind::on: return v.is("ON");
    case kind::name: return v.len > 0 && v.tok[0] == '"';
    }
    return false;
}

}  // namespace

// Small letters of the token are raised to capitals but word is not, so word must be given in
// capitals.
bool cfgvalue::is(const char* word) const {
    if (std::strlen(word) != len) return false;
    for (size_t i = 0; i < len; ++i) {
        char a = tok[i];
        if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
        if (a != word[i]) return false;
    }
    return true;
}

int32_t cfgvalue::number() const { return readdec(tok, len); }

bool cfgvalue::on() const { return is("ON"); }

// Leaves out the first and last bytes, where the quotes stand: "A.PCX" is 7 bytes and gives 5. A
// zero byte inside ends the name early.
size_t cfgvalue::namelen() const { return len >= 2 ? strnlen(tok + 1, len - 2) : 0; }

// out must hold namelen() + 1 bytes, which the caller checks beforehand.
void cfgvalue::name(char* out) const {
    std::memcpy(out, tok + 1, namelen());
    out[namelen()] = 0;
}

void cfgreadstream(std::FILE* f, cfgsetting apply, void* ctx) {
    cfgreader r;
    r.f = f;
    bool have = r.next();
    while (have) {
        if (r.is("#")) {
            r.skipline();
            have = r.next();
            continue;
        }
        int k = findkey(r);
        if (k < 0) {
            have = r.next();
            continue;
        }
        if (!r.next()) break;
        if (!r.is("=")) continue;  // not a setting: examine this token
        if (!r.next()) break;
        // v points into the reader's buffer, so apply must copy what it keeps before the next
        // token overwrites it.
        cfgvalue v{r.tok, r.len};
        // GRID = ZOOM = 2 leaves GRID alone, since ZOOM is neither ON nor OFF, and then sets ZOOM
        // to 2.
        if (r.toolong || !fits(keydefs[k].k, v)) continue;  // examine the value in its turn
        apply(cfgkey(k), v, ctx);
        have = r.next();
    }
}
