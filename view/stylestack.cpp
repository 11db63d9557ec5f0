/*
 * Keeps a page view's window font, style and text colour in step with nested markup through two
 * stacks on the view: fonts, and emphasis entries holding style bits, colour, size index and base
 * size. A push records the new state and applies it to the window; a pop takes the state from the
 * entry below, or from the top font and the page's text colour once no emphasis is left. Because
 * new emphasis builds on the window's current font, a paragraph's font goes on before its colour.
 * Unwinding brings both stacks to given depths when pushes and pops did not match.
 */
#include "view/stylestack.h"

#include "kit/dwin.h"
#include "kit/font.h"
#include "lib/error.h"
#include "view/arraygrow.h"
#include "view/color.h"
#include "view/inlinetag.h"
#include "view/pageview.h"
#include "view/stylesheet.h"
#include "view/viewhost.h"
#include "view/vpara.h"

// Points in ascending order, which the search in ViewSizeLadderIndex relies on.
const int32_t ViewSizeLadder[VIEW_LADDER_SIZES] = {6, 7, 8, 9, 10, 12, 14, 18, 20, 24, 28, 36};

namespace {

constexpr int32_t STACK_STEP = 20;
constexpr uint32_t SHIFTED = STYLE_EMPH_SUBSCRIPT | STYLE_EMPH_SUPERSCRIPT;

void NestingReport(const char* message) {
    if (!ViewHostGet().nestingQuiet()) InternalError(message);
}

int32_t Clamp(int64_t n, int32_t low, int32_t high) { return int32_t(n < low ? low : n > high ? high : n); }

}  // namespace

void ViewStackReserveFonts(PageView* view, int32_t depth) {
    if (depth <= view->fontCapacity) return;
    int32_t grown = ViewGrownCapacity(view->fontCapacity, STACK_STEP);
    if (grown < depth) grown = depth;
    ViewGrowArray(&view->fontStack, view->fontCapacity, grown);
    view->fontCapacity = grown;
}

// The four arrays share one capacity, so all are grown from the same old value before it is
// updated.
void ViewStackReserveEmphasis(PageView* view, int32_t depth) {
    if (depth <= view->emphCapacity) return;
    int32_t capacity = view->emphCapacity;
    int32_t grown = ViewGrownCapacity(capacity, STACK_STEP);
    if (grown < depth) grown = depth;
    ViewGrowArray(&view->emphBits, capacity, grown);
    ViewGrowArray(&view->emphColor, capacity, grown);
    ViewGrowArray(&view->emphSizeIndex, capacity, grown);
    ViewGrowArray(&view->emphBaseSize, capacity, grown);
    view->emphCapacity = grown;
}

// Needs a depth above zero and leaves the window's font alone; the caller selects the next one.
void ViewStackDropFont(PageView* view) {
    ViewFontEntry& top = view->fontStack[--view->fontDepth];
    if (top.owned) xvt_font_destroy(top.font);
    // Unwinding may raise the depth over this entry again: it must not keep
    // a font that is gone.
    if (top.owned) top = {nullptr, false};
}

// The kit hands out a font that the caller must destroy, here and in ViewWindowFontStyle.
int32_t ViewWindowFontSize(WINDOW window) {
    FONT_OBJ font = xvt_dwin_get_font(window);
    int32_t size = int32_t(xvt_font_get_size(font));
    xvt_font_destroy(font);
    return size;
}

uint32_t ViewWindowFontStyle(WINDOW window) {
    FONT_OBJ font = xvt_dwin_get_font(window);
    uint32_t style = uint32_t(xvt_font_get_style(font));
    xvt_font_destroy(font);
    return style;
}

void ViewSetTextColor(WINDOW window, COLOR color) {
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(window, &tools);
    tools.pen.color = color;
    xvt_dwin_set_draw_ctools(window, &tools);
    xvt_dwin_set_fore_color(window, color);
}

COLOR ViewPageTextColor(const PageView* view) { return view->doc ? ViewDocRead(view->doc).textColor : ViewHostGet().sysTextColor(); }

// The stack only borrows this font, so it must outlive its entry.
void ViewPushFont(PageView* view, FONT_OBJ font) {
    ViewStackReserveFonts(view, view->fontDepth + 1);
    view->fontStack[view->fontDepth++] = {font, false};
    xvt_dwin_set_font(view->viewWindow, font);
}

// The window already has this font, so nothing is set. The stack owns the returned handle and
// destroys it at the pop; callers must not.
FONT_OBJ ViewPushCurrentFont(PageView* view) {
    ViewStackReserveFonts(view, view->fontDepth + 1);
    FONT_OBJ font = xvt_dwin_get_font(view->viewWindow);
    view->fontStack[view->fontDepth++] = {font, true};
    return font;
}

void ViewPopFont(PageView* view) {
    if (view->fontDepth == 0) {
        NestingReport("Font nesting messed up");
        return;
    }
    ViewStackDropFont(view);
    if (view->fontDepth > 0) {
        if (FONT_OBJ top = view->fontStack[view->fontDepth - 1].font) xvt_dwin_set_font(view->viewWindow, top);
    }
}

// A zero sign makes value an absolute size index; otherwise value times sign is added to the index
// below. With 3 below, value 2 and sign 1 give 5, two ladder steps up, so a 12 point window goes
// to 18.
void ViewPushEmphasis(PageView* view, uint32_t bits, const char* color, int32_t value, int sign) {
    WINDOW win = view->viewWindow;
    int32_t d = view->emphDepth;
    ViewStackReserveEmphasis(view, d + 1);
    view->emphBaseSize[d] = d > 0 ? view->emphBaseSize[d - 1] : 0;
    // Only the outermost subscript or superscript shrinks the font, 12 points to 9; nested ones
    // inherit its base size, which the pop restores.
    if ((bits & SHIFTED) && (d == 0 || !(view->emphBits[d - 1] & SHIFTED))) {
        int32_t size = ViewWindowFontSize(win);
        view->emphBaseSize[d] = size;
        xvt_dwin_set_font_size(win, size * 3 / 4);
    }
    view->emphBits[d] = (d > 0 ? view->emphBits[d - 1] : ViewWindowFontStyle(win)) | bits;
    // An ignored colour still gets an entry, so that a later pop has a colour to return to.
    if (!color || ViewHostGet().monoDisplay() || PageWinIsPrintView(view)) {
        view->emphColor[d] = d > 0 ? view->emphColor[d - 1] : ViewPageTextColor(view);
    } else {
        view->emphColor[d] = ColorParse(color, false);
        ViewSetTextColor(win, view->emphColor[d]);
    }
    int32_t below = d > 0 ? view->emphSizeIndex[d - 1] : VIEW_SIZE_INDEX_DEFAULT;
    // SIZE values are read as they are written: the sum is worked out wide.
    int64_t index = sign ? int64_t(value) * sign + below : int64_t(value);
    view->emphSizeIndex[d] = Clamp(index, 1, 7);
    view->emphDepth = d + 1;
    xvt_dwin_set_font_style(win, view->emphBits[d]);
    // Steps by the clamped difference, not the requested one, so index 6 plus 3 moves one step.
    xvt_dwin_set_font_size(win, ViewSizeStep(win, view->emphSizeIndex[d] - below));
}

void ViewPopEmphasis(PageView* view) {
    WINDOW win = view->viewWindow;
    int32_t d = view->emphDepth;
    if (d == 0) {
        NestingReport("Emphasis nesting messed up");
        return;
    }
    int32_t below = d > 1 ? view->emphSizeIndex[d - 2] : VIEW_SIZE_INDEX_DEFAULT;
    // Undoes the size steps while the popped entry is still on the stack; leaving the outermost
    // shift then overrides this with the saved base size.
    xvt_dwin_set_font_size(win, ViewSizeStep(win, below - view->emphSizeIndex[d - 1]));
    uint32_t poppedBits = view->emphBits[d - 1];
    int32_t poppedBase = view->emphBaseSize[d - 1];
    view->emphDepth = --d;
    COLOR color;
    if (d > 0) {
        xvt_dwin_set_font_style(win, view->emphBits[d - 1]);
        color = view->emphColor[d - 1];
        if ((poppedBits & SHIFTED) && !(view->emphBits[d - 1] & SHIFTED)) xvt_dwin_set_font_size(win, poppedBase);
    } else {
        // The last emphasis is gone, so setting the top font again brings back its own size and
        // style together.
        if (view->fontDepth > 0) {
            if (FONT_OBJ top = view->fontStack[view->fontDepth - 1].font) xvt_dwin_set_font(win, top);
        }
        color = ViewPageTextColor(view);
    }
    ViewSetTextColor(win, color);
}

// Depths that are too low are raised first, then surplus entries are popped, emphasis before
// fonts, so the last font set is the one that stays on top.
int32_t ViewUnwindStacks(PageView* view, int32_t fontDepth, int32_t emphDepth, bool report) {
    if (view->fontDepth == fontDepth && view->emphDepth == emphDepth) return fontDepth;
    if (report) NestingReport("Pelicarte font nesting is off");
    // The entries above a raised depth hold what they last held; a font the
    // stack owned there is gone, and such an entry sets no font.
    ViewStackReserveFonts(view, fontDepth);
    ViewStackReserveEmphasis(view, emphDepth);
    bool fontRaised = view->fontDepth < fontDepth, emphRaised = view->emphDepth < emphDepth;
    if (fontRaised) view->fontDepth = fontDepth;
    if (emphRaised) view->emphDepth = emphDepth;
    while (view->emphDepth > emphDepth) ViewPopEmphasis(view);
    while (view->fontDepth > fontDepth) ViewPopFont(view);
    // The window stood for the entries popped below the raised depth, not for
    // those the repair brings back: it takes them again.
    WINDOW win = view->viewWindow;
    // A raised depth is at least 1, so the index is valid.
    if (fontRaised && view->fontStack[fontDepth - 1].font) xvt_dwin_set_font(win, view->fontStack[fontDepth - 1].font);
    // Setting a font replaces the window's style, so the emphasis bits go on again even when only
    // the font stack was raised.
    if ((fontRaised || emphRaised) && view->emphDepth > 0) {
        xvt_dwin_set_font_style(win, view->emphBits[view->emphDepth - 1]);
        if (emphRaised) ViewSetTextColor(win, view->emphColor[view->emphDepth - 1]);
    }
    return view->fontDepth;
}

// Picks the nearest ladder size, the smaller on a tie: 16 lies midway between 14 and 18 and gives
// 14's index, 6. Sizes beyond either end give the end entry.
int ViewSizeLadderIndex(WINDOW window) {
    int32_t size = ViewWindowFontSize(window);
    for (int i = 0; i < VIEW_LADDER_SIZES; ++i) {
        if (ViewSizeLadder[i] < size) continue;
        if (ViewSizeLadder[i] == size || i == 0) return i;
        return size - ViewSizeLadder[i - 1] <= ViewSizeLadder[i] - size ? i - 1 : i;
    }
    return VIEW_LADDER_SIZES - 1;
}

// Only works out the size; the caller sets it. Zero steps keep a size that is not on the ladder,
// such as 13, while one step up from 13 counts from 12 and gives 14.
int32_t ViewSizeStep(WINDOW window, int32_t steps) {
    if (steps == 0) return ViewWindowFontSize(window);
    int64_t index = int64_t(ViewSizeLadderIndex(window)) + steps;
    return ViewSizeLadder[Clamp(index, 0, VIEW_LADDER_SIZES - 1)];
}

// The index comes back whether or not anything was pushed. A style adds one font, and an emphasis
// entry only if it has a colour.
int ViewPushParaStyleIndex(PageView* view, int styleIndex) {
    if (styleIndex == STYLE_PARA_NORMAL || !view->styleSheet) return styleIndex;
    const ParaStyle& style = view->styleSheet->para[styleIndex];
    ViewPushFont(view, style.font);
    // Zero bits and a relative value of 0 change the colour alone, leaving the size index as it
    // was.
    if (style.color) ViewPushEmphasis(view, 0, style.color, 0, 1);
    return styleIndex;
}

// Starts at the first leaf below vpara and climbs; the nearest style other than Normal wins and
// outer ones are not pushed. It goes on top of the Normal font, which stands alone when none is
// found or vpara is null.
void ViewPushStyleAt(PageView* view, VPara* vpara) {
    if (view->styleSheet) ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    VPara* leaf = vpara;
    while (leaf && leaf->firstChild) leaf = leaf->firstChild;
    for (VPara* p = leaf; p; p = p->parent) {
        int index = p->elem ? ViewKindStyle(p->elem->code) : STYLE_PARA_NORMAL;
        if (index != STYLE_PARA_NORMAL) {
            ViewPushParaStyleIndex(view, index);
            return;
        }
    }
}
