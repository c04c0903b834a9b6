// The ends of the program from inside the editor: back to the system
// palette and text mode, one message, an exit status.
#include <cstdio>
#include <cstdlib>

#include "chr/chr.h"
#include "display/video.h"
#include "editor/editor.h"

void edfatal(const char* msg, int status) {
    setpal(syspal);
    SDVideo();
    std::fputs(msg, stdout);
    std::fflush(stdout);
    std::exit(status);
}

void ednomemory() { edfatal(kNoMemoryText, kNoMemoryExit); }
