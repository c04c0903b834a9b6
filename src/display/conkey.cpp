// Console keyboard over the machine's console queue.
#include "display/conkey.h"
#include "pc/pc.h"

int kbhit() { return pc::con_kbhit(); }
int getch() { return pc::con_getch(); }
