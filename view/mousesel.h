// Mouse selection: pointer positions made selections in a page view.  A
// drag with the button down selects from the mouse-down point to the
// pointer, scrolling when the pointer leaves the window; Shift+click moves
// the nearer end; a selection dragged from inside itself shows a dashed
// outline that follows the pointer, also into another page window, until
// the editor drops it.
//
// Pointers are points of the view's drawing window (v down, h across);
// document coordinates add the view's origins.  The page window's handler
// counts the clicks and calls these.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct PageView;

// How far the pointer moves from the mouse-down point (across plus down)
// before a dragged selection's outline shows.
constexpr int32_t VIEW_DRAG_THRESHOLD = 6;

// Extends the selection from its anchor (the mouse-down point on the first
// move) to the pointer, scrolling first when it lies outside.
void SelExtendTo(PageView* view, PNT pointer);
// A click: the selection from the anchor to the pointer, the caret when
// that is empty; a range is claimed when asked.
void SelClickAt(PageView* view, PNT pointer, bool claim);
// Shift+click: the nearer end moves to the pointer.
void SelExtendToPoint(PageView* view, PNT pointer);
// A pointer outside the window scrolls by a quarter of the overshoot (and
// 13 more pixels down or up).
void ViewAutoScroll(PageView* view, PNT pointer);
bool SelContainsPoint(PageView* view, PNT pointer);
// The outline of the selection (5 points for one line, 9 for more),
// relative to its start, and where the pointer point lies from its start.
void SelDragOutlineShape(PageView* view, int32_t x, int32_t y);
// Draws the outline with the pointer at the document point, into the page
// window under it; drawn twice at one place it is gone.
void SelDrawDragOutline(PageView* view, int32_t x, int32_t y);
// While the selection is dragged: the outline moved to the pointer.
void SelDragMove(PageView* view, PNT pointer);
