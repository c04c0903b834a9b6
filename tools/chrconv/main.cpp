#include <csignal>
#include "chrconv.h"
#include "save/safesave.h"

int main(int argc, char** argv) {
    // A file-size limit makes writes fail instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // An interrupted run leaves no temporary file behind.
    safesignals();
    return chrconvmain(argc, argv);
}
