/*
 * Gives storage and start values to the editor state that other code shares through edview.h and
 * edbackup.h.
 */
#include "editor/edview.h"
#include "editor/edbackup.h"

int edframe = 0;
char edmode = 0;
uint8_t zoom = 2;
char zoomcfg = 0;
char gridon = 0;
char scrollxon = 0, scrollyon = 0;
int scroffx = 0, scroffy = 0;
int ecleft = 0, ecxmax = 0, ecymax = 0;
int scrxmax = 0, scrymax = 0;
int scrbx1 = 0, scrbx2 = 0, scrby1 = 0, scrby2 = 0;
// The two buttons start with the pair of colours that invon shows swapped.
uint8_t ecoll = 0, ecolr = 255;
char drawmode = 0;
char invon = 0;
int8_t clipstats = 0;
int clipwidth = 0, clipheight = 0;
int anion = 0, anistr = 0, aniprt = 0, anifrm = 0, anitime = 0;
char onioncfg = 0;
char onionon = 0;
char lineson = 0;
char frameopson = 0;
char shapeson = 0;
char drawtool = 0;
char hotspoton = 0;
char paleditcfg = 0;
char edpalfile[1024] = "";

// The timed backup (editor/edbackup.h).
int8_t backupon = 1;
char backupfile[76] = "$BACK$.CHR";
