// The character's plain types: the scripts and the template of a new
// character. No globals: chr.h has the character being edited.
#pragma once
#include <cstdint>

struct chrtemplt {
    int32_t frames, height, width, hotspotx, hotspoty, hotspotwidth, hotspotheight;
};
struct scriptop {
    uint8_t list[200];
};
struct scriptqn {
    uint16_t quan[200];
};

// The wait quantities of the scripts a K1 file implies.
extern const uint16_t k1ccnum[8][16];
