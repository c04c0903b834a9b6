#include <csignal>
#include "chrconv.h"

int main(int argc, char** argv) {
    // A file-size limit makes writes fail instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return chrconvmain(argc, argv);
}
