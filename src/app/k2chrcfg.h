// Reading the settings of k2chr.cfg from an open stream (parseconfig opens
// the file of the current directory; tests and the fuzz target feed
// streams of their own).
#pragma once
#include <cstdio>

void parseconfigstream(std::FILE* f);
