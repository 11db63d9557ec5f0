// List markers: the bullet or number the first paragraph of a list item
// carries, which paragraph that is, the room the marker takes from its first
// line, how it is drawn, and which markers an edit renumbered.
//
// A bullet (disc, filled square, circle, square or an image) marks an item of
// an unnumbered list (UL, DIR, MENU), a number, letters or a roman numeral
// one of a numbered list (OL).  The style of each nesting level comes from
// the view's sheet; the list's TYPE overrides it.
#pragma once
#include <cstdint>

struct Elem;
struct PageView;
struct Selection;
struct VPara;

// The text of one item number, its NUL included; longer texts are cut.
constexpr int32_t VIEW_ITEM_NUMBER_SIZE = 50;

// The nearest ancestor, from the parent up, that is not BLOCKQUOTE, LISTING,
// PRE, PLAINTEXT, ADDRESS, FORM or a heading; null at the top.
Elem* ViewEnclosingItem(const Elem* elem);
// Whether e is on the first-child chain below a (a's first child, its first
// child, and so on).
bool ViewIsFirstLeafOf(const Elem* a, const Elem* e);
// The nesting level 0 to 3 of an unnumbered (UL kind) or numbered (OL) list
// around the Elem: the lists of that kind from the Elem up, less one, modulo
// 4, so the fifth level takes the first level's style again.
int ViewBulletLevel(const Elem* elem);
int ViewNumberLevel(const Elem* elem);
// The bullet style of a list: its TYPE, without case, "disc" (or "disk") 0,
// "circle" 2, "square" 3; the level's style for any other TYPE or none.
int ViewBulletType(int levelStyle, const char* listAttributes);
// The numbering of a list: its TYPE, with case, "A" 4, "a" 3, "I" 2, "i" 1,
// a digit first 0; the level's numbering otherwise.
int ViewNumberType(int levelStyle, const char* listAttributes);
// The number of the item whose first paragraph is the Elem: the list's
// START (or 1) counted on over the items before it, a VALUE setting the
// count, lists nested between items not counting.  Held at the 32-bit range.
int32_t ViewItemNumber(const Elem* elem);
// While a scope is open (a layout, a renumbering) the Elem tree stays as it
// is, and numbers asked for in item order are counted on from the last one.
// Scopes nest.
void ViewListNumbersBegin();
void ViewListNumbersEnd();
// Writes the number in the numbering style into buf (size bytes with its
// NUL; a text that does not fit is cut whole letters at a time) and answers
// its width in the window's font.  Numbers below 1 are written in decimal in
// every style: no letter or numeral stands for them.
int32_t ViewFormatItemNumber(PageView* view, char* buf, int32_t size, int32_t number, int numbering);
// The room the VPara's marker needs beyond its first indent (0 when it has
// none, or the indent is wide enough), for a font of that ascent.
int32_t ViewListMarker(PageView* view, VPara* vpara, int32_t ascent);
// Draws the VPara's marker, when it has one and its first line is not above
// the window at y origin yOrigin; a number is cleared first and becomes the
// VPara's last number.  Answers x.
int32_t ViewDrawListMarker(PageView* view, VPara* vpara, int32_t x, int32_t yOrigin);
// After an edit ending in the range's end VPara: draws again the markers of
// the visible items after it, in its numbered list, whose numbers changed.
void ViewRenumberList(PageView* view, const Selection* range);
