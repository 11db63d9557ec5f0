// Pixmaps: off-screen drawing targets that take every xvt_dwin_* call.
#pragma once
#include "kit/image.h"
#include "kit/types.h"

// A pixmap of width x height (format IMAGE_MAPPED or IMAGE_RGB; both keep
// full colour here), white, at the parent window's resolution; null on failure.
WINDOW xvt_pmap_create(WINDOW parent, IMAGE_FORMAT format, short width, short height, long app_data);
void xvt_pmap_destroy(WINDOW pmap);
// Scales the source rectangle of the pixmap to the destination in copy mode.
void xvt_dwin_draw_pmap(WINDOW win, WINDOW pmap, const RCT* dest, const RCT* source);
