// chrconv: characters between CHR files and PNG sprite sheets with their
// JSON, and animated GIFs of their scripts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include "chr/chrfile.h"

// Exit statuses.
enum ccstatus {
    ccdone = 0,
    ccusage = 1,    // unknown command or option, bad value
    ccinput = 2,    // an input cannot be opened or is not valid
    ccoutput = 3,   // an output cannot be written
    cccontent = 4,  // the content is refused
};

// A conversion that failed: its status and its one-line message, which
// names the file ("walk.png: pixel (3, 4) ...").
struct ccfail {
    int status;
    std::string msg;
};
[[noreturn]] void ccthrow(int status, const std::string& file, const std::string& what);
// printf-style text.
std::string ccfmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The text of an errno value.
std::string ccerrno(int e);

extern const char* const ccversion;
// Script names, in the order of the character's scripts.
extern const char* const ccscriptnames[4];

struct pngopts {
    std::string json;  // the JSON's name; empty: OUT.json beside
    bool nojson = false;
    int columns = 0;  // 0: min(frames, 16)
    int scale = 1;
    int margin = 0, spacing = 0;  // around the frames, and between them
    bool scriptframes = false;    // an entry for every script step, and its tags
    std::string palette;          // empty: the editor's palette here
    bool opaque = false;
};

struct gifopts {
    int script = -1;  // -1: the first that shows a frame
    int scale = 1;
    std::string palette;
    bool opaque = false;
    bool exactdelays = false;  // else delays under 2 hundredths are 2
};

struct chropts {
    std::string json;             // empty: IN.json beside (unless a grid)
    int cellw = 0, cellh = 0;     // --frame WxH; 0: frames from the JSON
    int frames = 0;               // --frames N; 0: every cell
    int margin = 0, spacing = 0;  // of the grid
    std::string base;             // --base OLD.CHR
    std::string palette;
    bool nearest = false;
    bool keepindices = false;  // an indexed sheet's indices as they are
    // Largest image, and largest character, read (pixels): a guard for
    // damaged headers; above every character the editor loads.
    size_t limit = size_t(1) << 28;
};

struct aseopts {
    std::string palette;
};

// The commands. Each throws ccfail; on success every output is in place,
// on failure none has been touched.
void cmdpng(const std::string& in, const std::string& out, const pngopts& o);
void cmdgif(const std::string& in, const std::string& out, const gifopts& o);
void cmdchr(const std::string& in, const std::string& out, const chropts& o);
void cmdinfo(const std::string& in, bool json, std::FILE* out);
void cmdase(const std::string& in, const std::string& out, const aseopts& o);
// A palette file in another format (by the output's extension).
void cmdpalette(const std::string& in, const std::string& out);
// chr of a .aseprite file (cmdchr hands it over).
void cmdchrase(const std::string& in, const std::string& out, const chropts& o);

// Reads a CHR file for a command; a refused file throws ccfail (2).
void readchr(const std::string& path, chrchar& c);
// Refuses (4) a character without pixels: no frames, or a size of 0.
void ccrefuseempty(const chrchar& c, const std::string& in);
// The format of a CHR file as info shows it ("K1", "K2 version 2", ...).
std::string chrformat(const std::string& path);

// The whole command line; returns the exit status.
int chrconvmain(int argc, char** argv);

// File names: the name without its directory; without its last
// extension; with the extension replaced (or added).
std::string ccbasename(const std::string& path);
std::string ccstem(const std::string& path);
std::string ccwithext(const std::string& path, const std::string& ext);
