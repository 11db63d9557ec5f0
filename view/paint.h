// Painting a laid-out page into its window: the background colour with its
// tiled picture, and over it the lines of the paragraphs a rectangle
// reaches, with their list markers, rules, inline objects and, when the
// view shows structure, the bars that mark lists and forms; the bands of
// a printed page; one line again after typing; and the visible links to a
// page that has just arrived, in their new colour.
//
// Window coordinates are document coordinates less the view's origins.
// Document rectangles are 32 bits; the kit's are 16, so they are clamped
// on the way (view/rect.h).
#pragma once
#include <cstdint>

#include "kit/event.h"
#include "kit/types.h"
#include "view/rect.h"

struct Doc;
struct PageView;
struct VPara;

// Update events clear the background before painting; off only while
// ViewUpdateNoErase paints over what is shown.
extern bool EraseOnUpdate;

// Structure bars run from this x to the client width less it, in grey.
constexpr int32_t VIEW_BAR_MARGIN = 6;
constexpr COLOR VIEW_BAR_COLOR = 0x09808080;
// A rule has the client width less this to itself, and starts this far in.
constexpr int32_t VIEW_RULE_AVAIL_RESERVE = 44;
constexpr int32_t VIEW_RULE_LEFT = 21;

// The whole client area, erased first.
void ViewRepaint(PageView* view);
// The update event's rectangle, erased first while EraseOnUpdate is on.
void ViewOnUpdate(WINDOW win, EVENT* ev);
// Paints what is pending in the window at once, without clearing the
// background first (a palette change repaints over what is shown).
void ViewUpdateNoErase(WINDOW win);
// A rectangle in window pixels of 32 bits, clamped for the kit, painted.
void ViewPaintArea(WINDOW win, const ViewRect& rect, bool erase);
// Paints the part of the rectangle inside the client area of the window's
// view: the background (when erase is set, or always for a Doc without
// content), the paragraphs, the selection's highlight and the caret again.
// Marks the window painted.
void ViewPaintRect(WINDOW win, const RCT& rect, bool erase);
// Paints the paragraphs of the list from first that reach document y from
// .. to; answers the document y after the last one looked at.
int32_t ViewPaintParas(PageView* view, VPara* first, int32_t yFrom, int32_t yTo);
// The lines of the leaf that reach yFrom .. yTo, each whole; answers the
// leaf's bottom.
int32_t ViewPaintLeaf(PageView* view, VPara* vpara, int32_t yFrom, int32_t yTo);
// Draws line i of the leaf: its marker, text runs, blanks (underlined
// inside a link), tabs, objects and rules.  The stacks stand as at the
// line's start.
void ViewPaintLines(PageView* view, VPara* vpara, int32_t line);
// The HR at hr with its top at window y top: its SIZE (points), WIDTH
// (points or a percentage), ALIGN and NOSHADE; a shaded rule of 2 pixels or
// more is the brush colour above and the page's mid tone below.  A bare HR
// shows the sheet's rule picture when it has one.
void ViewDrawRule(PageView* view, int32_t top, const char* hr);
// The bar above (top set) or below the block, dotted for a form, dashed
// for a list; where it stood before is cleared first when it moved.
// Screen views only.
void ViewDrawStructureBars(PageView* view, VPara* vpara, bool top, bool form);
// Clears the window (within its clip) with the page colour and tiles the
// page's background picture over it once it has loaded.
void ViewPaintBackground(PageView* view);
// One band of a printed page whose top is document y pageTop, printedSoFar
// of it done already: the background, the title centred on the page's
// first band, the paragraphs.  Answers the band's height.
int32_t ViewPrintBand(PageView* view, int32_t pageTop, int32_t printedSoFar, RCT band);
// After typing at offset into the leaf at document x: its line painted
// again from x (from the left where alignment or centring moved it).
void ViewRepaintLine(PageView* view, VPara* vpara, int32_t offset, int32_t x);
// Lays out again, in the colour of a known link, every link of the view
// visible in the window whose target is the Doc's URL.
void ViewRestyleLinksTo(PageView* view, Doc* doc);
