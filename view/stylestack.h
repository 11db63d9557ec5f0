// The style stacks of a view: the fonts and the emphasis (style bits,
// colour, HTML size index) that inline tags and paragraph styles push while a
// page is laid out, painted or printed, and the point-size ladder that FONT
// SIZE moves along.
//
// The view's drawing window follows every push and pop at once (font, style,
// size, text and pen colour), so that measuring always measures the current
// state.  Each emphasis entry holds the union of its own bits and those below
// it; the whole word is the window's font style.  Popping an empty stack
// reports the nesting fault (silent while NestingQuiet is set) and changes
// nothing; every depth only grows the stacks.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct PageView;
struct VPara;

// The ladder: 6 7 8 9 10 12 14 18 20 24 28 36 points.
constexpr int VIEW_LADDER_SIZES = 12;
extern const int32_t ViewSizeLadder[VIEW_LADDER_SIZES];
// HTML size indexes run from 1 to 7, 3 by default.
constexpr int32_t VIEW_SIZE_INDEX_DEFAULT = 3;

// Pushes a font the caller keeps (a style sheet's) and makes it the window's.
void ViewPushFont(PageView* view, FONT_OBJ font);
// Pushes a copy of the window's font, leaving the window as it is; the entry
// owns the copy, which goes when it is popped or the stacks are cleared.
// Answers the copy.
FONT_OBJ ViewPushCurrentFont(PageView* view);
// The window takes the new top font; popping the last leaves it as it is.
void ViewPopFont(PageView* view);
// Adds the bits to those below; takes the colour of the text (ColorParse),
// except with a null text, on a display without colour or in a print view,
// where the colour below is kept; moves the size index to value (sign 0) or
// by sign x value from the one below, within 1 to 7, and the font that many
// ladder steps.  The first sub- or superscript of the stack also sets the
// font to three quarters of its size, and remembers the size before.
void ViewPushEmphasis(PageView* view, uint32_t bits, const char* color, int32_t value, int sign);
// Undoes the top entry: size, style and colour as below; with the stack
// emptied, the top font again and the page's text colour.
void ViewPopEmphasis(PageView* view);
// Brings both stacks back to the depths a caller remembered: a depth below
// is raised (to what its entries last held), one above popped.  With report
// set, a mismatch shows "Pelicarte font nesting is off".  Answers the font
// depth after.
int32_t ViewUnwindStacks(PageView* view, int32_t fontDepth, int32_t emphDepth, bool report);

// The ladder index of the window's font size: the nearer of the two sizes
// around it (the lower on a tie), the last beyond the ladder.
int ViewSizeLadderIndex(WINDOW window);
// The size k steps along the ladder from the window's (k 0: its own size).
int32_t ViewSizeStep(WINDOW window, int32_t steps);

// Pushes the paragraph style of a style index (ViewKindStyle): its font and,
// when it has one, its colour; nothing for Normal (0).  Answers the index.
int ViewPushParaStyleIndex(PageView* view, int styleIndex);
// Pushes the sheet's Normal font, then the style of the first paragraph kind
// with a style from the VPara's first leaf up through its ancestors, so that
// the stacks stand as they do inside that leaf.
void ViewPushStyleAt(PageView* view, VPara* vpara);

// Internal to the stacks and the line-state cache: room for depth entries.
void ViewStackReserveFonts(PageView* view, int32_t depth);
void ViewStackReserveEmphasis(PageView* view, int32_t depth);
// Drops the top font entry without touching the window (its own copy is
// destroyed).
void ViewStackDropFont(PageView* view);
// The window's font size in points and style bits.
int32_t ViewWindowFontSize(WINDOW window);
uint32_t ViewWindowFontStyle(WINDOW window);
// The window's text colour and pen colour become the colour.
void ViewSetTextColor(WINDOW window, COLOR color);
// The page's text colour, which an empty emphasis stack shows.
COLOR ViewPageTextColor(const PageView* view);
