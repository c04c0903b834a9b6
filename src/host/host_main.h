// The start of every program shown on a host: host options come off the
// command line, the host is made, and the program's own main runs.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "host/hosts.h"

using EntryFn = int (*)(int argc, char** argv);
using WindowFactory = std::unique_ptr<pc::Host> (*)(const HostOptions& opts);
// What the window host does with the program's console: watch starts
// keeping what it prints, ended hears the status of the run.
struct ConsoleWatch {
    void (*watch)();
    void (*ended)(int status);
};

struct HostCommand {
    HostOptions opts;
    bool help = false;
    bool version = false;
    std::vector<char*> rest;  // argv[0] and the program's own arguments, in order
    std::string error;        // set when the host options are wrong
};

// Takes the host options (words beginning with "--") off argv; everything
// else stays, in order. "--" alone ends the host options.
HostCommand parse_host_options(int argc, char** argv);

// Runs entry on the chosen host and returns its status. window is the
// window-host factory, or null in a build without one; console, when given,
// watches the console of a run in the window, and hears its status before
// the window closes.
int host_main(int argc, char** argv, EntryFn entry, WindowFactory window = nullptr,
              const ConsoleWatch* console = nullptr);
