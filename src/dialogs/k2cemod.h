// The editor's modal dialogs.
#pragma once

void gpnewchr();
void gpchrstat();
