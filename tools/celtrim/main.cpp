#include "celtrim.h"

#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit makes writes fail instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    return celtrimmain(argc, argv, stdout);
}
