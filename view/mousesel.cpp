/*
 * Window points become document points by adding the view's origins, and ViewPointToPosition turns
 * those into text positions. Two positions in document order then go through SetRange to SelSet.
 * Extending and Shift+click share view->anchor as the end that stays, while clickX and clickY hold
 * the mouse-down point. Code that scrolls does so before it reads the origins for the pointer. The
 * drag outline is drawn in XOR, so erasing it means drawing it again at the stored outlineX and
 * outlineY.
 */
#include "view/mousesel.h"

#include <algorithm>
#include <cstdlib>

#include "kit/attr.h"
#include "kit/dwin.h"
#include "kit/vobj.h"
#include "view/caret.h"
#include "view/geometry.h"
#include "view/linebreak.h"
#include "view/pageview.h"
#include "view/position.h"
#include "view/selection.h"
#include "view/services.h"
#include "view/textpos.h"
#include "view/viewhost.h"

namespace {

// The coordinates come in as 64 bits, so a caller can add pointer and origin without overflow;
// they are held to 32 bits only here.
TextPos PointAt(PageView* view, int64_t x, int64_t y) {
    TextPos q{};
    q.x = ViewClamp32(x);
    q.y = ViewClamp32(y);
    ViewPointToPosition(view, &q, true);
    return q;
}

// Document order: y decides, x only within one y. Equal points count as before, so a range whose
// ends meet is still in order.
bool AtOrBefore(const TextPos& a, const TextPos& b) { return a.y < b.y || (a.y == b.y && a.x <= b.x); }

// The first y below the position's line, since y is the line's top; 64 bits keep the sum from
// overflowing.
int64_t Bottom(const TextPos& p) { return int64_t(p.y) + p.lineAscent + p.lineDescent; }

// The caller passes the ends in document order. Both are copied before SelSet runs, so they may be
// references into the view itself.
void SetRange(PageView* view, const TextPos& start, const TextPos& end) {
    Selection s{};
    s.start = start;
    s.end = end;
    // The start may be a copy of a collapsed or highlighted position; left set, these flags would
    // describe the old selection, not this range.
    s.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    SelSet(view, &s);
}

}  // namespace

void SelExtendTo(PageView* view, PNT pointer) {
    ViewAutoScroll(view, pointer);
    CaretEnable(view->window, false);
    int64_t y = pointer.v, x = pointer.h;
    if (pointer.v < 0) {
        // Above the window both coordinates become 0, the top left corner, so the selection
        // reaches the beginning of the top line wherever the pointer is across.
        y = x = 0;
    } else if (pointer.v >= view->clientHeight) {
        // The end of the line at the window's bottom.
        y = view->clientHeight;
        x = view->docWidth;
    }
    // The origins are read after the scroll above, so the position belongs to what the window now
    // shows.
    TextPos q = PointAt(view, x + view->xOrigin, y + view->yOrigin);
    Selection& sel = view->selection;
    // A collapsed selection means this is the first move. The start is found afresh from the
    // mouse-down point, with POS_PARA_VALID cleared so that the old paragraph does not count, and
    // it becomes the anchor of later moves.
    if (sel.start.flags & POS_COLLAPSED) {
        sel.start.y = view->clickY;
        sel.start.x = view->clickX;
        sel.start.flags &= uint16_t(~(POS_PARA_VALID | POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
        ViewPointToPosition(view, &sel.start, true);
        sel.end = sel.start;
        view->anchor = sel.start;
    }
    // The anchor may end up on either side of the pointer, so the two are put in order here.
    const TextPos& a = view->anchor;
    if (AtOrBefore(a, q))
        SetRange(view, a, q);
    else
        SetRange(view, q, a);
}

void SelClickAt(PageView* view, PNT pointer, bool claim) {
    SelExtendTo(view, pointer);
    Selection& sel = view->selection;
    // The pointer resolved to the anchor's own place, so there is no range and the position
    // becomes the caret.
    if (sel.start.y == sel.end.y && sel.start.x == sel.end.x) {
        view->caret = sel.start;
        view->caret.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
        SelCollapse(view);
        SelShowCaret(view);
    } else if (claim) {
        SelClaim(view);
    }
    ViewHostGet().editNoteSelChange(view);
}

void SelExtendToPoint(PageView* view, PNT pointer) {
    TextPos q = PointAt(view, int64_t(pointer.h) + view->xOrigin, int64_t(pointer.v) + view->yOrigin);
    Selection s = view->selection;
    // With nothing selected both ends start at the caret, so the click selects from the caret to
    // the pointer.
    if (s.start.flags & POS_COLLAPSED) s.start = s.end = view->caret;
    TextPos& start = s.start;
    TextPos& end = s.end;
    bool moveEnd;
    // Outside the range the end on the pointer's side moves. Inside it, distances are compared, by
    // x on a single line and otherwise by y, and a tie moves the end: with start x 10, end x 50
    // and pointer x 30, 20 >= 20 holds.
    if (AtOrBefore(q, start))
        moveEnd = false;
    else if (AtOrBefore(end, q))
        moveEnd = true;
    else if (start.y == end.y)
        moveEnd = int64_t(q.x) - start.x >= int64_t(end.x) - q.x;
    else
        moveEnd = int64_t(q.y) - start.y >= int64_t(end.y) - q.y;
    // The end that stays becomes the anchor, so a drag that follows extends from there.
    if (moveEnd) {
        end = q;
        view->anchor = start;
    } else {
        start = q;
        view->anchor = end;
    }
    SetRange(view, start, end);
}

void ViewAutoScroll(PageView* view, PNT pointer) {
    int32_t v = pointer.v, h = pointer.h;
    if (v > view->clientHeight) {
        ViewScrollTrackHook(view);
        // Adding 3 rounds the quarter up: 10 pixels below the window give 13 / 4 = 3, plus 13, a
        // scroll of 16.
        ViewScrollToY(view, ViewAddClamped(view->yOrigin, (v - view->clientHeight + 3) / 4 + 13));
    } else if (v < 0) {
        ViewScrollTrackHook(view);
        // Division truncates toward zero: v = -10 gives -2 - 13 = -15.
        ViewScrollToY(view, ViewAddClamped(view->yOrigin, v / 4 - 13));
    }
    if (h > view->clientWidth) {
        ViewScrollTrackHook(view);
        ViewScrollToX(view, ViewAddClamped(view->xOrigin, (h - view->clientWidth + 3) / 4));
    } else if (h < 0) {
        ViewScrollTrackHook(view);
        ViewScrollToX(view, ViewAddClamped(view->xOrigin, h / 4));
    }
}

bool SelContainsPoint(PageView* view, PNT pointer) {
    const Selection& s = view->selection;
    if (s.start.flags & POS_COLLAPSED) return false;
    int64_t y = int64_t(pointer.v) + view->yOrigin, x = int64_t(pointer.h) + view->xOrigin;
    // The bottom of the last line is already outside, as is the end's x below.
    if (y < s.start.y || y >= Bottom(s.end)) return false;
    if (s.start.y == s.end.y) return s.start.x <= x && x < s.end.x;
    // Lines wholly between the first and the last count across their full width; the two tests
    // after this handle the first and last lines.
    if (y >= Bottom(s.start) && y < s.end.y) return true;
    if (y < s.end.y) return x >= s.start.x;
    return x < s.end.x;
}

void SelDragOutlineShape(PageView* view, int32_t x, int32_t y) {
    const TextPos& s = view->selection.start;
    const TextPos& e = view->selection.end;
    ViewDragPoint* pt = view->dragOutline;
    // Takes v before h, the order of the kit's points, while ViewDragPoint stores x first.
    auto put = [&](int i, int64_t v, int64_t h) { pt[i] = ViewDragPoint{ViewClamp32(h), ViewClamp32(v)}; };
    int64_t hs = int64_t(s.lineAscent) + s.lineDescent;
    if (s.y == e.y) {
        int64_t w = int64_t(e.x) - s.x;
        put(0, 0, 0), put(1, 0, w), put(2, hs, w), put(3, hs, 0), put(4, 0, 0);
        view->outlinePoints = 5;
    } else {
        int64_t wide = std::max<int64_t>(2, int64_t(view->clientWidth) - s.x);
        int64_t down = int64_t(e.y) - s.y;
        // An end at VIEW_LEFT_EDGE would equal edge below and leave the last line's part without
        // width, so another x stands in.
        int64_t endX = (e.x == VIEW_LEFT_EDGE ? 22 : int64_t(e.x)) - s.x;
        int64_t he = int64_t(e.lineAscent) + e.lineDescent;
        int64_t edge = int64_t(VIEW_LEFT_EDGE) - s.x;
        // Clockwise from the start: along the first line, down to the last line's top, in to its
        // end, around its bottom to the left edge, up to the first line's bottom and back. A start
        // at y 40 and an end at y 80, both 20 high, give down = 40 and a lowest edge at 60.
        put(0, 0, 0), put(1, 0, wide), put(2, down, wide), put(3, down, endX), put(4, down + he, endX);
        put(5, down + he, edge), put(6, hs, edge), put(7, hs, 0), put(8, 0, 0);
        view->outlinePoints = 9;
    }
    view->dragOffsetX = ViewClamp32(int64_t(x) + view->xOrigin - s.x);
    view->dragOffsetY = ViewClamp32(int64_t(y) + view->yOrigin - s.y);
    // This also replaces the -1 by which SelDragMove knows that the shape is still to be worked
    // out.
    view->outlineMarker = s.lineAscent;
}

void SelDrawDragOutline(PageView* view, int32_t x, int32_t y) {
    view->outlineX = x;
    view->outlineY = y;
    PNT at{ViewKitCoord(int64_t(y) - view->yOrigin), ViewKitCoord(int64_t(x) - view->xOrigin)};
    PNT screen = at;
    WINDOW screenWin = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW));
    xvt_vobj_translate_points(view->viewWindow, screenWin, &screen, 1);
    PageView* target = view;
    auto* record = static_cast<PageView*>(ViewHostGet().winFindAtPoint(view, screen));
    // The pointer is over another page view, so the point goes through screen coordinates into
    // that view's window; the outline's shape and flags stay with the source view.
    if (record && record->tag == PAGEVIEW_TAG && record != view) {
        target = record;
        at = screen;
        xvt_vobj_translate_points(screenWin, target->viewWindow, &at, 1);
    }
    int count = std::clamp(view->outlinePoints, 0, 9);
    PNT points[9];
    for (int i = 0; i < count; ++i) {
        // Subtracting the drag offset puts the outline's origin at the selection start: pointer v
        // 50 with offset 8 places the first point at 42.
        points[i].v = ViewKitCoord(int64_t(at.v) + view->dragOutline[i].y - view->dragOffsetY);
        points[i].h = ViewKitCoord(int64_t(at.h) + view->dragOutline[i].x - view->dragOffsetX);
    }
    WINDOW win = target->viewWindow;
    DRAW_CTOOLS saved;
    xvt_dwin_get_draw_ctools(win, &saved);
    DRAW_CTOOLS tools = saved;
    tools.mode = M_XOR;
    tools.pen.style = P_DASH;
    xvt_dwin_set_draw_ctools(win, &tools);
    xvt_dwin_draw_polyline(win, points, count);
    xvt_dwin_set_draw_ctools(win, &saved);
    // Each call flips the flag, matching XOR: one call shows the outline, the next at the same
    // place removes it.
    view->flags ^= VIEW_OUTLINE_DRAWN;
}

void SelDragMove(PageView* view, PNT pointer) {
    // The outline keeps the place the mouse went down on under the pointer.
    if (view->outlineMarker == -1)
        SelDragOutlineShape(view, ViewClamp32(int64_t(view->clickX) - view->xOrigin),
                            ViewClamp32(int64_t(view->clickY) - view->yOrigin));
    // The old outline goes before the scroll, because its stored document place maps to the same
    // pixels only while the origins are unchanged.
    if (view->flags & VIEW_OUTLINE_DRAWN) SelDrawDragOutline(view, view->outlineX, view->outlineY);
    ViewAutoScroll(view, pointer);
    int64_t x = int64_t(pointer.h) + view->xOrigin, y = int64_t(pointer.v) + view->yOrigin;
    // Moves of 3 across and 3 down sum to 6 and draw nothing; 4 and 3 do. Coming back within the
    // threshold leaves the outline erased.
    if (std::llabs(view->clickY - y) + std::llabs(view->clickX - x) > VIEW_DRAG_THRESHOLD)
        SelDrawDragOutline(view, ViewClamp32(x), ViewClamp32(y));
}
