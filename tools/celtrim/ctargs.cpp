// The command-line arguments: sign, side letter, decimal amount.
#include "celtrim.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Turns an argument such as "-l5" into a signed amount for one edge, with the number reader
// clamping to 32 bits so that long digit strings cannot overflow.
int32_t ctreaddec(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    // Accumulate the magnitude up to just past the 32-bit range.
    const int64_t cap = int64_t(INT32_MAX) + 1;
    int64_t v = 0;
    // Digits past the cap are still consumed but no longer change v.
    for (; *s >= '0' && *s <= '9'; s++)
        if (v < cap) v = std::min<int64_t>(v * 10 + (*s - '0'), cap);
    if (neg) return int32_t(-v);  // -2147483648 at most
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

bool ctparsearg(const char* arg, ctamounts* amounts) {
    if (strlen(arg) <= 2 || (arg[0] != '+' && arg[0] != '-')) return false;
    static const struct {
        char letter;
        int64_t ctamounts::*side;
    } sides[] = {
        {'l', &ctamounts::ladd},
        {'r', &ctamounts::radd},
        {'t', &ctamounts::tadd},
        {'b', &ctamounts::badd},
    };
    char letter = arg[1] >= 'A' && arg[1] <= 'Z' ? char(arg[1] - 'A' + 'a') : arg[1];
    for (const auto& s : sides) {
        if (s.letter != letter) continue;
        // The number may carry its own sign, so "-l-5" gives 5. The 64-bit n also lets -2147483648
        // be negated.
        int64_t n = ctreaddec(arg + 2);
        // A later argument for the same side replaces the earlier amount.
        amounts->*s.side = arg[0] == '-' ? -n : n;
        return true;
    }
    return false;
}
