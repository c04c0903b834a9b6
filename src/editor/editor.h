// The editor: its loop, its keyboard and mouse commands.
#pragma once
#include <cstdint>

extern int backuptime;  // clock at the last backup attempt

// Runs the editor until the user confirms quitting; returns 0.
char chreditor();

// One mouse command for buttons k at (x, y); 1 after a confirmed quit.
char handleclick(int k, int x, int y);

// One keyboard command for the first code k (0: the extended key whose
// second code it reads itself); 1 after a confirmed quit.
char edkey(int k);

// The preview: one step of the script player, and the restart after the
// script editor or a new choice of script.
void anistep();
void anirestart();

// Ends the program from the editor: the system palette and text mode
// back, msg on standard output, exit status. ednomemory: the message and
// status for memory that ran out.
[[noreturn]] void edfatal(const char* msg, int status);
[[noreturn]] void ednomemory();

// Writes the timed backup; on failure says so, waits for a key and turns
// the backup off.
void edbackup();

// The current frame, and the undo frame taking a copy of it.
uint8_t* edcur();
void edundosnap();

// Frame and colour commands shared by keys and buttons.
void edinsertframe();         // a blank frame behind the current one, scripts renumbered
void edframegrow(int at);     // a blank frame behind frame at, nothing else
void edframestep(int d);      // -1 previous, +1 next; undo refreshed; redraw
void edundoswap();            // the undo frame and the current one change places
void edswapcols();            // ecoll <-> ecolr in the current frame
void edreplacecol();          // ecolr -> ecoll in the current frame
void edmirror(int vertical);  // left-right (0) or top-bottom (1)
