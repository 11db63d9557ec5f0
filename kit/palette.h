// Palettes.  They change what is shown only on the display types with few
// colours (1 to 4), where window output is quantised to the window's palette;
// elsewhere they are kept as set.
#pragma once
#include "kit/image.h"
#include "kit/types.h"

enum PALETTE_TYPE : int {
    PALETTE_USER = 5,  // the program's own colours
};

constexpr int PALETTE_MAX = 256;

PALETTE xvt_palet_create(PALETTE_TYPE type, long data);
// The shared default palette; destroying it does nothing.
PALETTE xvt_palet_default();
void xvt_palet_destroy(PALETTE palette);
void xvt_palet_set_tolerance(PALETTE palette, int tolerance);
int xvt_palet_get_tolerance(PALETTE palette);
// Adds the colours farther than the tolerance (in every one of red, green and
// blue) from each colour already present, up to PALETTE_MAX; answers how many.
int xvt_palet_add_colors(PALETTE palette, const COLOR* colors, int count);
// The same with the colours an image uses; answers how many were added.
int xvt_palet_set_colors_from_image(PALETTE palette, IMAGE image);
int xvt_palet_get_ncolors(PALETTE palette);
// Up to max colours into colors; answers how many.
int xvt_palet_get_colors(PALETTE palette, COLOR* colors, int max);
// The window or pixmap keeps a copy.
void xvt_vobj_set_palet(WINDOW win, PALETTE palette);
// A new palette with the window's colours; the caller destroys it.
PALETTE xvt_vobj_get_palet(WINDOW win);

// Inside the kit and for its test driver.
long KitPaletteLiveCount();
// Inside the kit: the index of the colour nearest to rgb (squared distance
// in red, green and blue; the first of equals), 0 when there are none.
int KitPaletteNearest(COLOR rgb, const COLOR* colors, int count);
