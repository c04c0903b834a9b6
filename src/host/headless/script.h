// The input script of the headless host: parsed whole before the run starts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

enum class Op : uint8_t { Move, Down, Up, Key, Hold, Wait, Shot };

// One step of the script. click and type expand into several steps.
struct Step {
    Op op = Op::Move;
    int line = 0;          // script line it came from
    int x = 0, y = 0;      // Move: screen pixels
    unsigned buttons = 0;  // Down: 1 left, 2 right, 3 both
    int ch = 0;            // Key: character code, or 0 for an extended key
    int scan = 0;          // Key: scan code of an extended key
    uint8_t flag = 0;      // Hold: shift-flag bit
    bool on = false;       // Hold
    uint32_t units = 0;    // Wait: clock units
    std::string file;      // Shot
};

struct Script {
    bool nomouse = false;
    bool nonearptr = false;
    std::vector<Step> steps;
};

// Parses the whole script. On a malformed line returns false with
// error = "NAME:LINE: what is wrong".
bool parse_script(std::string_view text, std::string_view name, Script& out, std::string& error);

// Key names of `key NAME`; false for an unknown name.
bool key_by_name(std::string_view name, int& ch, int& scan);

// Scan code of a letter key (Alt+letter), 0 for other characters.
int letter_scan(int ch);

}  // namespace headless
