// Script texts of CHR files: F16W10F17W10 and the like.
#include <cstdio>
#include <cstring>
#include "chr/chrcodec.h"

// Skips leading blanks, takes one optional sign and stops at the first non-digit; text without
// digits gives 0.
int32_t readdec(const char* t, size_t len) {
    size_t i = 0;
    while (i < len && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) i++;
    bool neg = false;
    if (i < len && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    int64_t v = 0;
    // The negative limit is one larger, so -9999999999 ends at exactly -2147483648 and still fits
    // int32_t.
    const int64_t lim = neg ? 2147483648ll : 2147483647ll;
    for (; i < len && t[i] >= '0' && t[i] <= '9'; i++) {
        v = v * 10 + (t[i] - '0');
        if (v > lim) v = lim;  // saturate; keeps v small
    }
    return int32_t(neg ? -v : v);
}

static bool startsop(char c) { return c == 'F' || c == 'W'; }

// Each pass takes one character as the op, whatever it is, then the number up to the next F or W:
// F16W10 gives F 16 and W 10 and returns 2. Stopping at 199 ops leaves room for the 255 end mark,
// so list needs 200 entries.
int parsescript(const char* t, size_t len, uint8_t* list, uint16_t* quan) {
    const void* nul = std::memchr(t, 0, len);
    if (nul) len = size_t(static_cast<const char*>(nul) - t);
    int ops = 0;
    size_t i = 0;
    while (i < len && ops < 199) {
        uint8_t letter = uint8_t(t[i++]);
        size_t q = i;
        while (i < len && !startsop(t[i])) i++;
        list[ops] = letter;
        // Only the low 16 bits are kept: -1 is stored as 65535 and 65537 as 1.
        quan[ops] = uint16_t(uint32_t(readdec(t + q, i - q)));
        ops++;
    }
    list[ops] = 255;
    return ops;
}

// The first character is skipped unread, so F12 gives 12.
int32_t parseidle(const char* t, size_t len) {
    const void* nul = std::memchr(t, 0, len);
    if (nul) len = size_t(static_cast<const char*>(nul) - t);
    if (len < 2) return 0;
    return readdec(t + 1, len - 1);
}

size_t scripttext(const uint8_t* list, const uint16_t* quan, char* buf, size_t cap) {
    if (cap == 0) return 0;
    int ops = 0;
    while (ops < 200 && list[ops] != 255) ops++;
    if (ops == 200) ops = 0;  // no end mark: written as empty
    size_t n = 0;
    buf[0] = 0;
    for (int k = 0; k < ops; k++) {
        char op[8];
        int w = std::snprintf(op, sizeof op, "%c%u", char(list[k]), unsigned(quan[k]));
        // An op that would not fit with its terminator is left out whole, so the text never ends
        // in a cut-off number.
        if (w < 0 || n + size_t(w) + 1 > cap) break;
        std::memcpy(buf + n, op, size_t(w) + 1);
        n += size_t(w);
    }
    return n;
}
