// The editor's modal dialogs.
#pragma once

void gpnewchr();
void gpchrstat();
void scripted();
void scrdani();
void pickframe();
