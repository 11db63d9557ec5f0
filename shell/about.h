// The About window's picture and the build's text shown beneath it.
#pragma once
#include "kit/types.h"

// This build's label and date.
extern const char AppBuildText[];
// The picture resource drawn along the top of the About window.
constexpr long ABOUT_PICTURE = 1300;

// Draws the picture at its natural size at the top of the window's client
// area, centred across, unless the update rectangle lies wholly below it.
// The picture is loaded on first use and kept for the program's life;
// without it nothing is drawn.
void AppDrawAboutPicture(WINDOW win, const RCT* update);
