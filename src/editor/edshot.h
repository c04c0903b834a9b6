// The screen shot: the 320x200 screen with its pointer, as k2chr.pcx.
#pragma once

void edscreenshot();
