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
    int columns = 0;  // 0: the squarest sheet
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

// The JSON beside a sheet: the one png writes for the sheet out, the one
// chr reads for the sheet in ("" for a grid).
std::string ccsheetjsonpath(const std::string& out, const pngopts& o);
std::string ccsheetjsonpath(const std::string& in, const chropts& o);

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

// Reads a CHR file ("-": standard input) for a command and returns its
// first byte (EOF when empty); a refused file throws ccfail (2).
int readchr(const std::string& path, chrchar& c);
// Refuses (4) a character without pixels: no frames, or a size of 0.
void ccrefuseempty(const chrchar& c, const std::string& in);
// The format of a CHR file of that first byte, as info shows it ("K1",
// "K2 version 2 (compressed pixels)", ...).
std::string chrformat(int first);

// "-" as an input or output, as the messages name it ("standard input").
std::string ccinname(const std::string& path);
std::string ccoutname(const std::string& path);
// Reads f to its end into out, but no more than most + 1 bytes; false
// when a read fails (errno says why).
bool ccslurp(std::FILE* f, size_t most, std::string& out);

// The whole command line; returns the exit status.
int chrconvmain(int argc, char** argv);

// File names: the name without its directory; without its last
// extension; with the extension replaced (or added).
std::string ccbasename(const std::string& path);
std::string ccstem(const std::string& path);
std::string ccwithext(const std::string& path, const std::string& ext);
