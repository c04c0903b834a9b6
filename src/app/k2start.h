// The steps of start-up before the graphics start, one function each.
#pragma once
#include <cstddef>

// Longest names the command line may give (they must fit cfname and
// backupfile with their zero byte).
constexpr size_t kMaxLoadName = 74;
constexpr size_t kMaxBackupName = 75;

// Built-in defaults: loadfile empty, loadon 0, video mode, backup, cfname
// and cfront.
void k2defaults(char* loadfile, char& loadon);
// Reads the command line. A name too long for its buffer is refused with
// a one-line message; the result is then a non-zero exit status, else 0.
int k2cmdline(int argc, char** argv, char* loadfile, char& loadon);
// Exit status for a refused name, and for a named file that is there but
// cannot be loaded.
constexpr int kNameTooLong = 4;
constexpr int kNameRefused = 4;
// Clamps of the video mode and the template.
void k2clamps();
// The blank character from the template: 0, or the exit status after the
// message (3 too large, 2 no memory).
int k2blank();
// The clipboard, scratch and undo frames, frame 0 copied into undo: 0, or
// 2 after the message (the character block is freed).
int k2workblock();
