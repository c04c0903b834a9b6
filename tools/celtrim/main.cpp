#include "celtrim.h"
#include "ctfile.h"

#include <csignal>

int main(int argc, char** argv) {
    // A file-size limit makes writes fail instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
    ctwatchsignals();  // an interrupted run leaves no temporary file
    return celtrimmain(argc, argv, stdout);
}
