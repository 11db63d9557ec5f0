// The rectangles of kit objects, in a form the tests compare at a glance.
#pragma once
#include <vector>

#include "kit/xvt.h"

namespace kitrects {

// The object's outer rectangle, in its parent's client coordinates.
inline RCT Outer(WINDOW win) {
    RCT r;
    return *xvt_vobj_get_outer_rect(win, &r);
}

inline RCT Client(WINDOW win) {
    RCT r;
    return *xvt_vobj_get_client_rect(win, &r);
}

// Top, left, bottom, right.
inline std::vector<int> Corners(const RCT& r) { return {r.top, r.left, r.bottom, r.right}; }

}  // namespace kitrects
