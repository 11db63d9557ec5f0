// Scrolling a view: its x and y origin (the document place at the window's
// top left), the two scroll bars that show them, the steps of the bars'
// arrows and troughs, and the form controls kept in place under the
// origins.
//
// Each bar's range is 0 to the client extent c (height down, width across).
// With the document extent T the thumb is c x c / (c / 2 + T) long and
// stands at c x origin / (c / 2 + T), so the last half window can be
// scrolled to the top.  The sums are 64-bit: c x origin overflows 32 bits
// past about two million pixels.  An extent of 0 (a minimised window)
// gives a thumb of 1 at 0 and scrolls nowhere.
#pragma once
#include <cstdint>

#include "kit/event.h"

struct PageView;
struct VPara;

// Pixels per arrow click, down and across.
constexpr int32_t VIEW_LINE_STEP_Y = 13;
constexpr int32_t VIEW_LINE_STEP_X = 7;
// An x origin past the document's width is pulled back to its width less this.
constexpr int32_t VIEW_OVERSCROLL_X = 13;

// The thumb's length and place for a client extent, document extent and
// origin; the length is at least 1 and at most the client extent (less one
// for the vertical bar, vertical set), the place within 0 .. c - length,
// and c - length at the last origin (T - c / 2) and past it.
int32_t ViewThumbProportion(int32_t client, int32_t extent, bool vertical);
int32_t ViewThumbPosition(int32_t client, int32_t extent, int32_t origin, int32_t proportion);
// The origin a thumb place stands for: (c / 2 + T) x pos / c.
int32_t ViewThumbOrigin(int32_t client, int32_t extent, int32_t pos);
// The same, but the thumb at the bar's end (c - length) stands for the last
// origin a scroll reaches, T - c / 2 (not below 0): on a page so long that
// the thumb is held to its least length the formula falls short of it.
int32_t ViewThumbOriginAtEnd(int32_t client, int32_t extent, int32_t pos, bool vertical);

// Both bars: the origins clamped (down to at most the height plus half the
// client, across pulled back past the width), ranges, thumbs and places set.
// Nothing in a print view.
void ViewUpdateScrollBars(PageView* view);
// The thumb lengths set on the vertical and horizontal bars; answer them.
int32_t ViewSetVThumb(PageView* view);
int32_t ViewSetHThumb(PageView* view);
// Scrolls to the document y (x), clamped to 0 .. height - client / 2: what
// is pending is painted, the caret erased, the window's pixels moved and
// the uncovered strip painted, the caret shown again and the bar set.  A
// move of a whole client extent or more paints the window again instead
// of moving pixels.  Nothing in a print view.
void ViewScrollToY(PageView* view, int32_t y);
void ViewScrollToX(PageView* view, int32_t x);
// How far a kit scroll event moves the origin: an arrow 13 (7 across), the
// trough a client extent, the thumb to where its place stands for; 0 for
// any other.  Calls the step, tracking and end hooks.
int32_t ViewVScrollAmount(PageView* view, EVENT* ev);
int32_t ViewHScrollAmount(PageView* view, EVENT* ev);
// Moves every form control of the paragraphs from first on to its place
// under the origins, unless the view's controls are kept where they stand.
void ViewMoveControls(PageView* view, VPara* first, int32_t yOrigin, int32_t xOrigin);
// Called on every arrow or trough step, every step of a dragged thumb or of
// an automatic scroll, and when the thumb or a drag is released.  Nothing
// needs them here.
void ViewScrollStepHook(PageView* view);
void ViewScrollTrackHook(PageView* view);
void ViewScrollEndHook(PageView* view);
