// The real main of k2chr: the host first, then the editor (or, in a tree
// without the editor's main, the machine demo).
#include "host/host_main.h"
#include "host/window.h"
#ifdef K2CHR_DEMO
#include "host/demo/demo.h"
#define K2CHR_ENTRY demo_main
#else
#include "app/k2chr.h"
#define K2CHR_ENTRY k2main
#endif

int main(int argc, char** argv) {
    return host_main(argc, argv, K2CHR_ENTRY, window_host_factory());
}
