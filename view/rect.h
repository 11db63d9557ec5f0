// Rectangles of a view in document or window pixels, 32 bits a side, and
// how they reach the kit, whose rectangles are 16 bits.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct ViewRect {
    int32_t top;
    int32_t bottom;
    int32_t left;
    int32_t right;
};

// The range a side is held to on its way to the kit: a page scrolled far
// lies outside every window, and this keeps it there without wrapping.
constexpr int32_t VIEW_KIT_RECT_LIMIT = 16000;

// All four sides held to -16000..16000.  Across as well as down: a long
// preformatted line makes a page wider than 16 bits.
RCT RectClamp(const ViewRect& rect);
// xvt_dwin_draw_rect of the clamped rectangle (the selection highlight).
void RectDraw(WINDOW win, const ViewRect& rect);
// xvt_dwin_scroll_rect of the clamped rectangle by dx, dy.
void RectScroll(WINDOW win, const ViewRect& rect, int32_t dx, int32_t dy);
