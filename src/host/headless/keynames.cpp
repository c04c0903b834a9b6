// Key names of the script and the codes the console delivers for them.
#include <cctype>
#include <string>
#include "host/headless/script.h"

namespace headless {

namespace {

struct KeyName {
    const char* name;
    int ch;    // character code, 0 for an extended key
    int scan;  // scan code after the 0 of an extended key
};

const KeyName kKeys[] = {
    {"enter", 13, 0}, {"esc", 27, 0},  {"backspace", 8, 0}, {"tab", 9, 0},   {"space", 32, 0}, {"up", 0, 72},
    {"down", 0, 80},  {"left", 0, 75}, {"right", 0, 77},    {"home", 0, 71}, {"end", 0, 79},   {"pgup", 0, 73},
    {"pgdn", 0, 81},  {"ins", 0, 82},  {"del", 0, 83},      {"f1", 0, 59},   {"f2", 0, 60},    {"f3", 0, 61},
    {"f4", 0, 62},    {"f5", 0, 63},   {"f6", 0, 64},       {"f7", 0, 65},   {"f8", 0, 66},    {"f9", 0, 67},
    {"f10", 0, 68},   {"f11", 0, 133}, {"f12", 0, 134},
};

// Scan codes of the letter keys a to z on the PC keyboard.
const unsigned char kLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

}  // namespace

bool key_by_name(std::string_view name, int& ch, int& scan) {
    if (name.size() == 1) {
        ch = static_cast<unsigned char>(name[0]);
        scan = 0;
        return true;
    }
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const KeyName& k : kKeys) {
        if (lower == k.name) {
            ch = k.ch;
            scan = k.scan;
            return true;
        }
    }
    return false;
}

int letter_scan(int ch) {
    int lower = std::tolower(ch);
    if (lower < 'a' || lower > 'z') return 0;
    return kLetterScan[lower - 'a'];
}

}  // namespace headless
