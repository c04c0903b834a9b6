// Host options, the choice of host and the run of the program on it.
#include "host/host_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Printed by --version alone; the name stands in front of the number, so the output is one
// complete line.
const char kVersion[] = "k2chr 0.1";

const char kUsage[] =
    "usage: k2chr [host options] [-v13h|-vmodex|-vvesa] [-bon|-boff] [-bfNAME] [file.chr]\n"
    "\n"
    "Host options (taken off the command line before the editor sees it):\n"
    "  --headless SCRIPT  run with no display, input from SCRIPT, on a virtual clock\n"
    "  --scale N          window scale factor (default: the largest that fits)\n"
    "  --fullscreen       start in full screen (Alt+Enter toggles)\n"
    "  --aspect square    show 320x200 with square pixels (default 4:3, as a monitor did)\n"
    "  --help             show this text\n"
    "  --version          show the version\n";

// The host lives until exit, also when the program ends with exit().
std::unique_ptr<pc::Host>& current_host() {
    // A function-local static is built on the first call and destroyed during exit(), so the
    // host's destructor runs even when the program never returns to host_main.
    static std::unique_ptr<pc::Host> h;
    return h;
}

}  // namespace

int host_main(int argc, char** argv, EntryFn entry, WindowFactory window, const ConsoleWatch* console) {
    HostCommand cmd = parse_host_options(argc, argv);
    // An error wins over --help and --version: the usage then goes to stderr with status 2, while
    // help that was asked for goes to stdout with 0.
    if (!cmd.error.empty()) {
        std::fprintf(stderr, "k2chr: %s\n%s", cmd.error.c_str(), kUsage);
        return 2;
    }
    if (cmd.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cmd.version) {
        std::printf("%s\n", kVersion);
        return 0;
    }
    std::unique_ptr<pc::Host>& h = current_host();
    // A script wins over the window: with --headless the factory is not called and the console is
    // not watched.
    if (!cmd.opts.headless_script.empty()) {
        h = make_script_host(cmd.opts.headless_script);
        if (!h) return 2;
    } else if (window) {
        h = window(cmd.opts);
        if (!h) return 1;
        if (console) console->watch();
    } else {
        std::fprintf(stderr, "k2chr: this build has no window host; use --headless SCRIPT\n");
        return 1;
    }
    pc::set_host(h.get());
    // rest ends with a null that argc must not count: k2chr and a.chr make three entries and argc
    // 2.
    int status = entry(static_cast<int>(cmd.rest.size()) - 1, cmd.rest.data());
    std::fflush(stdout);
    if (console && cmd.opts.headless_script.empty()) console->ended(status);
    // Cleared before the reset, so that pc is not left with a pointer to a destroyed host.
    pc::set_host(nullptr);
    h.reset();
    return status;
}
