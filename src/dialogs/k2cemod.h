// The editor's modal dialogs.
#pragma once
#include <cstdint>

void gpnewchr();
void gpchrstat();
void scripted();
void pickframe();
void gpabout();
// "Export PCX/MAK": the sprite sheet and its makefile.
void gpexportpcx();

// "Colour N" (PALEDIT): the left colour's red, green and blue, 0 to 63;
// Okay or Enter keeps them, Cancel or Esc puts them back.
void gppaledit();

// "Quit without saving?": 0 when the user says yes, 1 for no.
char gpclosebox();
// The palette-cycling screen saver; ends at any key, button or movement.
void k2cescreensaver();

// The hidden picture: 125 columns by 200 rows, and its palette.
constexpr int kSecretW = 125, kSecretH = 200;
extern const uint8_t* const secretp;
extern const uint8_t* const secpal;
