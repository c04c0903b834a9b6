// The safe save's temporary files: their names, the list that signals
// clean up, and the removal of those left by processes that are gone.
#pragma once
#include <cstddef>

// The temporary name for target in buf (n bytes), in target's folder:
// ".NAME.~PID.XXXXXX", NAME cut so that the whole fits a file name of 255
// bytes. False when it does not fit buf.
bool safetempname(const char* target, char* buf, size_t n);
// Creates the temporary file from the name of safetempname (mkstemp) and
// lists it; returns the descriptor (or -1) and its slot (-1: not listed).
int safetempmake(char* name, int* slot);
// Takes a temporary file off the list, once it is renamed or removed.
void safetempdone(int slot);
// Removes the temporary files of target whose process is gone.
void safetempstale(const char* target);
