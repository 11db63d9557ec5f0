/*
 * Intersects and tests half-open rectangles: top and left lie inside, bottom and right outside, so
 * rectangles that only share an edge do not intersect.
 */
#include "kit/rect.h"

#include <algorithm>

BOOLEAN xvt_rect_intersect(RCT* out, const RCT* a, const RCT* b) {
    if (!a || !b) return FALSE;
    RCT r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
          std::min(a->right, b->right)};
    BOOLEAN nonempty = (r.top < r.bottom && r.left < r.right) ? TRUE : FALSE;
    // Computed in r first, so out may be a or b.
    if (out) *out = nonempty ? r : RCT{0, 0, 0, 0};
    return nonempty;
}

BOOLEAN xvt_rect_is_empty(const RCT* r) { return (!r || r->top >= r->bottom || r->left >= r->right) ? TRUE : FALSE; }

BOOLEAN xvt_rect_has_point(const RCT* r, PNT p) {
    return (r && p.v >= r->top && p.v < r->bottom && p.h >= r->left && p.h < r->right) ? TRUE : FALSE;
}
