// Reading K1 and K2 (versions 1 and 2) CHR files into the character.
//
// Bad files are handled so that nothing is read or written outside a
// buffer, and a refused file changes nothing:
// - a field read past the end of a truncated file reads as 0 (and then
//   passes through the range checks like any other value); pixels the
//   file does not hold stay 0; a script or idle-frame text cut short is
//   parsed as far as it goes;
// - a version-2 stream is never read beyond its C bytes nor beyond the
//   end of the file; a run code cut off by its end gives no pixels;
//   decoded pixels beyond the frames are dropped;
// - a negative stream length, and a script or idle-frame record whose
//   length is negative or above 2048 (no writer makes one), refuse the
//   file with 1;
// - a script text of more than 199 operations keeps its first 199.
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "chr/chr.h"
#include "chr/chrcodec.h"
#include "editor/edview.h"

namespace {

// What a file holds, gathered before anything is committed.
struct chrread {
    int frames = 0, width = 0, height = 0;
    int hotx = 0, hoty = 0, hotw = 0, hoth = 0;
    int32_t idle[4] = {};  // left, right, up, down
    scriptop ops[4];
    scriptqn qn[4];
    uint8_t* pix = nullptr;
};

// Reads n bytes; what the file does not hold reads as zeros. Returns the
// bytes actually read.
size_t getbytes(std::FILE* f, void* p, size_t n) {
    size_t got = std::fread(p, 1, n, f);
    if (got < n) std::memset(static_cast<uint8_t*>(p) + got, 0, n - got);
    return got;
}

int16_t get16(std::FILE* f) {
    uint8_t b[2];
    getbytes(f, b, 2);
    return int16_t(uint16_t(b[0] | b[1] << 8));
}

int32_t get32(std::FILE* f) {
    uint8_t b[4];
    getbytes(f, b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// A text record: 32-bit length L, then L bytes of which the first L - 1
// count. Returns false for a length outside 0..2048.
bool gettext(std::FILE* f, char* buf, size_t& len) {
    int32_t l = get32(f);
    if (l < 0 || l > kScriptTextMax) return false;
    size_t got = l ? getbytes(f, buf, size_t(l)) : 0;
    len = l ? size_t(l) - 1 : 0;
    if (got < len) len = got;
    return true;
}

bool getscripts(std::FILE* f, chrread& r) {
    char buf[kScriptTextMax];
    for (int s = 0; s < 4; s++) {
        size_t len;
        if (!gettext(f, buf, len)) return false;
        parsescript(buf, len, r.ops[s].list, r.qn[s].quan);
    }
    return true;
}

bool inrange(int v, int lo, int hi) { return v >= lo && v <= hi; }

long remaining(std::FILE* f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end < here ? 0 : end - here;
}

void readk1(std::FILE* f, int first, chrread& r) {
    r.frames = 30;
    r.width = 16;
    r.height = 32;
    r.hotx = 0;
    r.hoty = 16;
    r.hotw = 16;
    r.hoth = 16;
    r.idle[0] = 15;
    r.idle[1] = 10;
    r.idle[2] = 5;
    r.idle[3] = 0;
    if (first >= 0) {
        r.pix[0] = uint8_t(first);
        getbytes(f, r.pix + 1, 15360 - 1);
    }
    for (int s = 0; s < 4; s++) {
        for (int k = 0; k < 16; k++) {
            r.ops[s].list[k] = (k & 1) ? 'W' : 'F';
            r.qn[s].quan[k] = k1ccnum[s][k];
        }
        r.ops[s].list[16] = 255;
    }
}

// Header, range checks and pixel buffer of a K2 file; 0 or 1.
int readk2head(std::FILE* f, chrread& r, size_t& total) {
    int16_t h[7];
    for (int k = 0; k < 7; k++) h[k] = get16(f);
    r.width = h[0];
    r.height = h[1];
    r.hotx = h[2];
    r.hoty = h[3];
    r.hotw = h[4];
    r.hoth = h[5];
    r.frames = h[6];
    if (!inrange(r.width, 0, 500) || !inrange(r.height, 0, 500) || !inrange(r.frames, 0, 1024)) return 1;
    for (int k = 2; k < 6; k++)
        if (!inrange(h[k], -999, 9999)) return 1;
    size_t frm = size_t(r.width) * size_t(r.height);
    total = size_t(r.frames) * frm;
    r.pix = static_cast<uint8_t*>(std::calloc(total + frm + 1, 1));
    return r.pix ? 0 : 1;
}

int readv1(std::FILE* f, chrread& r, size_t total) {
    getbytes(f, r.pix, total);
    if (!getscripts(f, r)) return 1;
    char buf[kScriptTextMax];
    for (int k = 0; k < 4; k++) {
        size_t len;
        if (!gettext(f, buf, len)) return 1;
        r.idle[k] = parseidle(buf, len);
    }
    return 0;
}

int readv2(std::FILE* f, chrread& r, size_t total) {
    int32_t c = get32(f);
    if (c < 0) return 1;
    // The stream buffer never exceeds what the file still holds.
    size_t want = size_t(c);
    long left = remaining(f);
    if (left >= 0 && size_t(left) < want) want = size_t(left);
    uint8_t* stream = static_cast<uint8_t*>(std::malloc(want ? want : 1));
    if (!stream) return 1;
    size_t got = std::fread(stream, 1, want, f);
    chrdecode(stream, got, r.pix, total);
    std::free(stream);
    for (int k = 0; k < 4; k++) r.idle[k] = get32(f);
    return getscripts(f, r) ? 0 : 1;
}

void commit(chrread& r) {
    std::free(cdata);
    cdata = r.pix;
    r.pix = nullptr;
    cframes = r.frames;
    cheight = r.height;
    cwidth = r.width;
    chotx = r.hotx;
    choty = r.hoty;
    chotw = r.hotw;
    choth = r.hoth;
    cfleft = r.idle[0];
    cfright = r.idle[1];
    cfup = r.idle[2];
    cfdown = r.idle[3];
    std::memcpy(scrops, r.ops, sizeof r.ops);
    std::memcpy(squant, r.qn, sizeof r.qn);
    cfrmsize = cwidth * cheight;
    cdtused = cframes * cfrmsize;
    cdtalloc = cdtused + cfrmsize + 1;
    cfront = cfname;
    for (char* p = cfname + strnlen(cfname, sizeof cfname); p > cfname; p--) {
        if (p[-1] == '\\' || p[-1] == '/') {
            cfront = p;
            break;
        }
    }
}

}  // namespace

int loadchr(const char* fnm) {
    std::FILE* f = std::fopen(fnm, "rb");
    if (!f) return 2;
    // A directory opens here but could not be opened as a file under DOS;
    // read, it would give an empty K1 character.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return 2;
    }
    chrread r;
    // Positions behind a script's end mark keep what they held.
    std::memcpy(r.ops, scrops, sizeof r.ops);
    std::memcpy(r.qn, squant, sizeof r.qn);
    int first = std::fgetc(f);
    int rc;
    if ((first != 1 && first != 2) || chrtype == 1) {
        r.pix = static_cast<uint8_t*>(std::calloc(15873, 1));
        if (r.pix) readk1(f, first, r);
        rc = r.pix ? 0 : 1;
    } else {
        size_t total = 0;
        rc = readk2head(f, r, total);
        if (rc == 0) rc = first == 1 ? readv1(f, r, total) : readv2(f, r, total);
    }
    std::fclose(f);
    if (rc != 0) {
        std::free(r.pix);
        return rc;
    }
    commit(r);
    viewreset();
    previewreset();
    return 0;
}
