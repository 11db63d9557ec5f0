/*
 * Passes window calls on to the kit, keeping no state of its own. Coordinates change form on the
 * way: long values are clamped to 16 bits and put in the kit's order, vertical before horizontal.
 * A scroll is first cut down to the window's client area.
 */
#include "kit/wincalls.h"

#include <algorithm>

#include "kit/dwin.h"
#include "kit/vobj.h"
#include "kit/win.h"

namespace {

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536.
short Clamp16(long v) { return static_cast<short>(std::clamp(v, -32768L, 32767L)); }

RCT FromRect(const RECT& r) { return RCT{Clamp16(r.top), Clamp16(r.left), Clamp16(r.bottom), Clamp16(r.right)}; }

RCT Intersect(const RCT& a, const RCT& b) {
    RCT r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
    // Disjoint inputs would give a negative extent: rows 0 to 10 and 20 to 30 give top 20 and
    // bottom 10, so bottom is raised to 20 and the height is 0.
    if (r.bottom < r.top) r.bottom = r.top;
    if (r.right < r.left) r.right = r.left;
    return r;
}

}  // namespace

BOOLEAN ShowWindow(HWND win, int how) {
    if (!xvt_vobj_is_valid(win)) return FALSE;
    BOOLEAN was = xvt_vobj_is_visible(win);
    if (how == SW_HIDE) {
        xvt_vobj_set_visible(win, FALSE);
        return was;
    }
    xvt_vobj_set_visible(win, TRUE);
    // Validity is tested again, so that no raise is asked for a window that is gone after being
    // shown.
    if (how != SW_SHOWNA && xvt_vobj_is_valid(win)) xvt_vobj_raise(win);
    return was;
}

void UpdateWindow(HWND win) { xvt_dwin_update(win); }

void ScrollWindow(HWND win, int dx, int dy, const RECT* scroll, const RECT* clip) {
    RCT area;
    xvt_vobj_get_client_rect(win, &area);
    if (scroll) area = Intersect(area, FromRect(*scroll));
    if (clip) area = Intersect(area, FromRect(*clip));
    xvt_dwin_scroll_rect(win, &area, dx, dy);
}

HWND WindowFromPoint(POINT at) { return xvt_win_get_at_point(PNT{Clamp16(at.y), Clamp16(at.x)}); }

BOOLEAN IsChild(HWND parent, HWND win) {
    if (!xvt_vobj_is_valid(parent)) return FALSE;
    // The walk starts at win's parent, so a window does not count as its own child.
    for (WINDOW w = xvt_vobj_get_parent(win); w; w = xvt_vobj_get_parent(w))
        if (w == parent) return TRUE;
    return FALSE;
}
