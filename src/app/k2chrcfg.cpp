#include "app/k2chr.h"

void parseconfig() {}
