// Console keyboard: one code at a time, 0 before the scan code of an extended key.
#pragma once

int kbhit();
int getch();
