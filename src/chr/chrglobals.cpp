/*
 * Storage for the character being edited, shared across the program: the pixel and work block
 * pointers start null, and the sizes start at zero, until a character is set up.
 */
#include "chr/chr.h"

uint8_t* cdata = nullptr;
int cframes = 0, cwidth = 0, cheight = 0, cfrmsize = 0, cdtused = 0;
int chotx = 0, choty = 0, chotw = 0, choth = 0;
int cfleft = 0, cfright = 0, cfup = 0, cfdown = 0;
scriptop scrops[8];
scriptqn squant[8];
char cfname[75] = "DEFAULT.CHR";
char* cfront = cfname;
int8_t chrtype = 0;
chrtemplt chrtdef = {30, 32, 16, 0, 16, 16, 16};

uint8_t* clipboard = nullptr;
uint8_t* tempchr = nullptr;
uint8_t* undo = nullptr;

uint8_t edpal[768];
uint8_t syspal[768];

// Frame and wait quantities in turn: readk1 copies rows 0 to 3 into scripts a K1 file does not
// hold, so row 0 starts with frame 16, wait 10.
const uint16_t k1ccnum[8][16] = {
    {16, 10, 17, 10, 16, 10, 15, 10, 18, 10, 19, 10, 18, 10, 15, 10},
    {11, 10, 12, 10, 11, 10, 10, 10, 13, 10, 14, 10, 13, 10, 10, 10},
    {6, 10, 7, 10, 6, 10, 5, 10, 8, 10, 9, 10, 8, 10, 5, 10},
    {1, 10, 2, 10, 1, 10, 0, 10, 3, 10, 4, 10, 3, 10, 0, 10},
    {15, 100},
    {10, 100},
    {5, 100},
    {0, 100},
};
const char* const scrnames[8] = {"Left", "Right", "Up", "Down", "Idle-L", "Idle-R", "Idle-U", "Idle-D"};
const char* const scrtyp[4] = {"", "End", "Frame", "Wait"};
