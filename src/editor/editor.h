// The editor: its loop, its keyboard and mouse commands.
#pragma once
#include <cstddef>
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

// NOTICES = ON: changes not saved, a save that worked ("Saved" for a
// second), a character loaded or made new. ednamelabel writes the name
// box's text in at most glyphs characters; ednotice, after each command
// and in the idle wait (pointer: the pointer is shown), redraws the name
// box when that text changed.
extern char noticeson;
void edchanged();
bool edunsaved();
void edsavedok();
void edshowsaved();  // "Saved" alone: the palette written
void edcleanslate();
void ednamelabel(char* out, size_t size, size_t glyphs);
void ednotice(bool pointer);
// The clock when the notice shown ends; INT_MAX for none.
int ednoticedue();

// Writes the timed backup; on failure says so, waits for a key and turns
// the backup off.
void edbackup();

// The current frame, and the undo frame taking a copy of it.
uint8_t* edcur();
void edundosnap();

// Frame and colour commands shared by keys and buttons.
void edinsertframe();      // a blank frame behind the current one, scripts renumbered
void edframegrow(int at);  // a blank frame behind frame at, nothing else
void edframecut(int f);    // frame f removed, the frames behind it moved down, nothing else
void edframedup(int f);    // a copy of frame f behind it, nothing else
void edframeswap(int f);   // frames f and f + 1 change places, nothing else
// FRAMEOPS: the current frame deleted (not the only one), duplicated behind
// itself, or moved one place (d -1 earlier, +1 later), with the scripts and
// idle frames renumbered to keep their pictures. No redraw.
void eddeleteframe();
void edduplicateframe();
void edmoveframe(int d);
// HOTSPOT: the hotspot set to two corners picked on the view; redraws.
void edpickhotspot();
void edframestep(int d);      // -1 previous, +1 next; undo refreshed; redraw
void edundoswap();            // the undo frame and the current one change places
void edswapcols();            // ecoll <-> ecolr in the current frame
void edreplacecol();          // ecolr -> ecoll in the current frame
void edmirror(int vertical);  // left-right (0) or top-bottom (1)
