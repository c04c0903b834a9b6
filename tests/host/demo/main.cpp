// k2demo: the machine demo on a host.
#include "host/demo/demo.h"
#include "host/host_main.h"
#include "host/window.h"

int main(int argc, char** argv) { return host_main(argc, argv, demo_main, window_host_factory()); }
