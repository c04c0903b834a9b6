// The character being edited, its work buffers and palettes.
#pragma once
#include <cstdint>
#include "chr/chrtypes.h"

// The pixel block and the work block come from std::malloc/std::calloc and
// are released with std::free, whoever replaces them.
extern uint8_t* cdata;
extern int cframes, cwidth, cheight, cfrmsize, cdtused;
extern int chotx, choty, chotw, choth;
extern int cfleft, cfright, cfup, cfdown;
extern scriptop scrops[8];
extern scriptqn squant[8];
extern char cfname[75];
extern char* cfront;
extern int8_t chrtype;
extern chrtemplt chrtdef;

extern uint8_t* clipboard;
extern uint8_t* tempchr;
extern uint8_t* undo;

extern uint8_t edpal[768];
extern uint8_t syspal[768];

extern const char* const scrnames[8];
extern const char* const scrtyp[4];

// The character file into and out of the globals above (chrfile.h has
// the value-based reader and writer). loadchr: 0 read, 1 refused (the
// globals unchanged), 2 cannot open; chrlastread (chrfile.h) says why.
// Only the character changes: the caller resets its view.
int loadchr(const char* fnm);
int savechr(const char* fnm, char chrtmtype);

// The work block of 3 * cfrmsize + 1 bytes: clipboard, then tempchr and
// undo one frame each. chrworkblock frees the old block and allocates a
// new one (false, all three null, when memory is short); chrworkpoint
// points tempchr and undo into the block for the current frame size.
bool chrworkblock();
void chrworkpoint();

// What the program says, and its exit status, when there is no memory for
// the character or its work block.
constexpr const char* kNoMemoryText = "Not enough memory. Aborting program.\n";
constexpr int kNoMemoryExit = 2;
