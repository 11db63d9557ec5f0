// Rectangle arithmetic on kit rectangles.
#pragma once
#include "kit/types.h"

// out (may be null) = the intersection; TRUE when it is not empty.
BOOLEAN xvt_rect_intersect(RCT* out, const RCT* a, const RCT* b);
BOOLEAN xvt_rect_is_empty(const RCT* r);
BOOLEAN xvt_rect_has_point(const RCT* r, PNT p);
