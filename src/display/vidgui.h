// Bevelled boxes, dimming and text helpers.
#pragma once
#include <cstdint>

// The interface colours (palette indices), set by the configuration.
extern uint8_t gcols[9];

// Their places in gcols: label text; text shadow, disabled text and the
// dimming stipple; a highlight no drawing uses; the raised face; the sunken
// face; the shadow edge; the light edge; the light and the shadow corner.
namespace gcol {
enum : int { TEXT, DTEX, HIGH, FACE, DISB, SHAD, LIGH, FEAL, FEAS };
}

void guidrawb(int x1, int y1, int x2, int y2, const char* text);
void guidrawbc(int x1, int y1, int x2, int y2, const char* text);
void guidrawbd(int x1, int y1, int x2, int y2, const char* text);
void guisysgrey();
void gpasbfc(int x, int y, const char* strng, int col);
void bfons(int x, int y, const char* c);
// A message in a raised box at (10, 10)-(sw - 11, 20), a second line (if
// any) in one below it; presented, then one key is awaited. The caller
// dims the screen first.
void guimessage(const char* line1, const char* line2 = nullptr);
