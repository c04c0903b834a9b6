// Host options: the words beginning with "--", taken off the command line.
#include <cstdlib>
#include <cstring>
#include "host/host_main.h"

namespace {

bool parse_scale(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // strtol stops at the first character that is no digit, so 12x fails on *end; a number too
    // large for long is clamped and fails the upper bound.
    if (!*s || *end || v < 1 || v > 64) return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_aspect(const char* s, bool& square) {
    if (std::strcmp(s, "square") != 0 && std::strcmp(s, "4:3") != 0) return false;
    // Only two words get this far, so the first letter tells them apart.
    square = s[0] == 's';
    return true;
}

}  // namespace

HostCommand parse_host_options(int argc, char** argv) {
    HostCommand cmd;
    if (argc > 0) cmd.rest.push_back(argv[0]);
    bool hosts_done = false;
    for (int i = 1; i < argc; ++i) {
        char* a = argv[i];
        // A single dash marks the program's own options, so -v13h stays in rest; after a bare --
        // even a word such as --help stays.
        if (hosts_done || std::strncmp(a, "--", 2) != 0) {
            cmd.rest.push_back(a);
            continue;
        }
        if (std::strcmp(a, "--") == 0) {
            hosts_done = true;
        } else if (std::strcmp(a, "--help") == 0) {
            cmd.help = true;
        } else if (std::strcmp(a, "--version") == 0) {
            cmd.version = true;
        } else if (std::strcmp(a, "--fullscreen") == 0) {
            cmd.opts.fullscreen = true;
        } else if (std::strcmp(a, "--headless") == 0 || std::strcmp(a, "--scale") == 0 ||
                   std::strcmp(a, "--aspect") == 0) {
            if (i + 1 >= argc) {
                cmd.error = std::string(a) + " needs a value";
                break;
            }
            // The next word is the value whatever it looks like: --headless --help names a script
            // called --help.
            const char* v = argv[++i];
            // The third character is enough here: a is aspect, h is headless, and scale is what
            // remains.
            if (a[2] == 'a') {
                if (!parse_aspect(v, cmd.opts.square)) {
                    cmd.error = std::string("--aspect needs square or 4:3, not '") + v + "'";
                    break;
                }
            } else if (a[2] == 'h') {
                if (!*v) {
                    cmd.error = "--headless needs a script file";
                    break;
                }
                cmd.opts.headless_script = v;
            } else if (!parse_scale(v, cmd.opts.scale)) {
                cmd.error = std::string("--scale needs a whole number from 1 to 64, not '") + v + "'";
                break;
            }
        } else {
            cmd.error = std::string("unknown host option ") + a;
            break;
        }
    }
    // The closing null makes rest usable as an argv; host_main leaves it out of the count.
    cmd.rest.push_back(nullptr);
    return cmd;
}
