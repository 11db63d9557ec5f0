/*
 * Passes view rectangles to the kit through one clamp, which also reorders the sides: ViewRect
 * holds top, bottom, left, right, while RCT is filled top, left, bottom, right.
 */
#include "view/rect.h"

#include <algorithm>

#include "kit/dwin.h"

namespace {

short Side(int32_t v) { return short(std::clamp(v, -VIEW_KIT_RECT_LIMIT, VIEW_KIT_RECT_LIMIT)); }

}  // namespace

RCT RectClamp(const ViewRect& rect) {
    return RCT{Side(rect.top), Side(rect.left), Side(rect.bottom), Side(rect.right)};
}

void RectDraw(WINDOW win, const ViewRect& rect) {
    RCT r = RectClamp(rect);
    xvt_dwin_draw_rect(win, &r);
}

void RectScroll(WINDOW win, const ViewRect& rect, int32_t dx, int32_t dy) {
    RCT r = RectClamp(rect);
    xvt_dwin_scroll_rect(win, &r, dx, dy);
}
