// Number and text fields, and the file selector.
#pragma once

// Longest text a number field ever holds: sign, ten digits, NUL. Callers
// give ncfieldedit a buffer of at least this many bytes.
constexpr int kNumFieldBuf = 16;

void ncfieldedit(int x1, int y1, int x2, int y2, char* tex, int len, int n);
void txfieldedit(int x1, int y1, int x2, int y2, char* tex, int len);

// mode 1 loads, 0 saves; filen (at least 14 bytes) holds the proposed name
// and receives the chosen one. 0 okay, 1 cancel, 2 no memory.
int fileselect(const char* mask, int mode, char* filen);
