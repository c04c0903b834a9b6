// The settings of k2chr.cfg, read without the editor. The file is cut into
// tokens at white space; a "#" token starts a comment to the end of its
// line; a setting is a key (case ignored), the token "=" and a value of
// the key's kind. Settings whose value is not of the key's kind, and
// tokens that are no key, are skipped as the editor has always done.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum cfgkey {
    cfgvideo,
    cfgbackup,
    cfgbackupfile,
    cfgmouse,
    cfgsimplemouse,
    cfgsimplemousecol,
    cfgpalette,
    cfgcoltext,
    cfgcoldtex,
    cfgcolhigh,
    cfgcolface,
    cfgcoldisb,
    cfgcolshad,
    cfgcolligh,
    cfgcolfeal,
    cfgcolfeas,
    cfgframes,
    cfgwidth,
    cfgheight,
    cfghotx,
    cfghoty,
    cfghotwidth,
    cfghotheight,
    cfggrid,
    cfgzoom,
    cfgundo,
    cfgonion,
    cfglines,  // the editor's extras
    cfgframeops,
    cfgshapes,
    cfghotspot,
    cfgnotices,
    cfgpaledit,
    cfgkeycount
};

// A value token, already checked against its key's kind.
struct cfgvalue {
    const char* tok;
    size_t len;

    // The token is word, case ignored (word in capitals).
    bool is(const char* word) const;
    // Decimal, read as the CHR script texts read theirs (readdec).
    int32_t number() const;
    // A switch: ON (true) or OFF (false).
    bool on() const;
    // A name: the token without its first and last character, ended early
    // by a zero byte. name() writes namelen() + 1 bytes.
    size_t namelen() const;
    void name(char* out) const;
};

using cfgsetting = void (*)(cfgkey key, const cfgvalue& v, void* ctx);

// Reads the settings of f and hands each one over, in file order.
void cfgreadstream(std::FILE* f, cfgsetting apply, void* ctx);
