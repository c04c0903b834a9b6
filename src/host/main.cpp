// The real main of k2chr: the host first, then the editor.
#include "app/k2chr.h"
#include "host/host_main.h"
#include "host/window.h"

int main(int argc, char** argv) { return host_main(argc, argv, k2main, window_host_factory(), window_console_watch()); }
