/*
 * Draws, moves and blinks the caret bar of a page window. Everything on the screen passes through
 * CaretToggle, which flips the drawn flag together with the pixels; only CaretRepaint inverts
 * without the flag, because there the pixels alone were lost. Focus is held twice, in CaretOwner
 * and in the bar's focused flag, and CaretSetFocus keeps the two in step.
 */
#include "view/caret.h"

#include "kit/dwin.h"
#include "kit/vobj.h"
#include "view/pageview.h"
#include "view/viewhost.h"

WINDOW CaretOwner = NULL_WIN;

namespace {

// Null when the window has no page view, the view's tag is wrong or it has no tools record; the
// callers then do nothing.
PageWinCaret* CaretOf(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->tag == PAGEVIEW_TAG && view->tools ? &view->tools->caret : nullptr;
}

// The owner is a page window or its drawing window (the page window's
// handlers give the caret to the drawing window that has the keys).
bool CaretOwnerRegistered(WINDOW win) {
    return ViewHostGet().winIsRegistered(win) || ViewHostGet().winIsRegistered(xvt_vobj_get_parent(win));
}

// Two windows of one page view stand for the same bar.
bool SameCaret(WINDOW a, WINDOW b) {
    // No window equals only no window; without the test for null views, two windows without a view
    // would count as one bar.
    return a == b || (a && b && PageWinViewOf(a) && PageWinViewOf(a) == PageWinViewOf(b));
}

}  // namespace

void CaretDrawXor(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || !view->tools || !view->viewWindow) return;
    const PageWinCaret& c = view->tools->caret;
    WINDOW out = view->viewWindow;
    DRAW_CTOOLS saved;
    xvt_dwin_get_draw_ctools(out, &saved);
    // Only a copy of the tools is changed, so the window gets its own back after the bar is drawn.
    DRAW_CTOOLS tools = saved;
    tools.pen.pat = PAT_HOLLOW;
    tools.brush = CBRUSH{PAT_SOLID, 0x000000};
    tools.mode = M_XOR;
    xvt_dwin_set_draw_ctools(out, &tools);
    // The bar stands on its bottom edge: bottom 100 and height 12 give a top of 88.
    RCT bar{short(c.bottom - c.height), short(c.x), short(c.bottom), short(c.x + c.width)};
    xvt_dwin_draw_rect(out, &bar);
    xvt_dwin_set_draw_ctools(out, &saved);
}

void CaretToggle(WINDOW win) {
    PageWinCaret* c = CaretOf(win);
    if (!c) return;
    c->flags ^= CARET_DRAWN;
    // A turned bar starts a full new period, whatever made it turn.
    c->blinkCount = 0;
    WINDOW out = PageWinViewOf(win)->viewWindow;
    // The bar must be inverted whole: drawn under one clip and erased under another, it would
    // leave a part behind.
    RCT clip;
    bool clipped = xvt_dwin_get_clip(out, &clip);
    xvt_dwin_set_clip(out, nullptr);
    CaretDrawXor(win);
    xvt_dwin_set_clip(out, clipped ? &clip : nullptr);
}

void CaretRepaint(WINDOW win) {
    PageWinCaret* c = CaretOf(win);
    if (c && (c->flags & CARET_DRAWN)) CaretDrawXor(win);
}

void CaretErase(WINDOW win) {
    PageWinCaret* c = CaretOf(win);
    if (c && (c->flags & CARET_DRAWN)) CaretToggle(win);
}

void CaretEnable(WINDOW win, bool on) {
    PageWinCaret* c = CaretOf(win);
    if (!c) return;
    if (on)
        c->flags |= CARET_ENABLED;
    else
        c->flags &= uint16_t(~CARET_ENABLED);
    // Compared with what is drawn, not with the old enabled flag: enabling a focused bar that
    // blinking has hidden shows it at once, and disabling erases it only if it is there.
    bool wanted = on && (c->flags & CARET_FOCUSED);
    if (wanted != bool(c->flags & CARET_DRAWN)) CaretToggle(win);
}

namespace {

// Erases a drawn bar, changes it, draws it again: no trace is left.
template <typename Change>
void CaretChange(WINDOW win, PageWinCaret* c, Change change) {
    bool drawn = c->flags & CARET_DRAWN;
    if (drawn) CaretToggle(win);
    change(*c);
    if (drawn) CaretToggle(win);
}

}  // namespace

void CaretSetSize(WINDOW win, int32_t width, int32_t height) {
    PageWinCaret* c = CaretOf(win);
    // An unchanged size returns before any toggle, which would restart the blink period.
    if (!c || (c->width == width && c->height == height)) return;
    CaretChange(win, c, [&](PageWinCaret& bar) { bar.width = width, bar.height = height; });
}

void CaretMoveTo(WINDOW win, int32_t x, int32_t bottom) {
    PageWinCaret* c = CaretOf(win);
    if (!c || (c->x == x && c->bottom == bottom)) return;
    CaretChange(win, c, [&](PageWinCaret& bar) { bar.x = x, bar.bottom = bottom; });
}

void CaretSetFocus(WINDOW win) {
    if (win == CaretOwner) return;
    if (SameCaret(win, CaretOwner)) {
        CaretOwner = win;
        return;
    }
    // A window destroyed while it had the focus is no longer registered:
    // its record is gone and nothing is drawn into it.
    if (CaretOwner && CaretOwnerRegistered(CaretOwner)) {
        if (PageWinCaret* old = CaretOf(CaretOwner)) {
            if (old->flags & CARET_DRAWN) CaretToggle(CaretOwner);
            old->flags &= uint16_t(~CARET_FOCUSED);
        }
    }
    CaretOwner = win;
    PageWinCaret* c = CaretOf(win);
    if (!c) return;
    // An enabled bar shows at once on gaining the focus, without waiting for a tick.
    if ((c->flags & CARET_ENABLED) && !(c->flags & CARET_DRAWN)) CaretToggle(win);
    c->flags |= CARET_FOCUSED;
}

void CaretLoseFocus(WINDOW win) {
    if (win && SameCaret(win, CaretOwner)) CaretSetFocus(NULL_WIN);
}

void CaretBlink() {
    if (!CaretOwner) return;
    PageWinCaret* c = CaretOf(CaretOwner);
    if (!c || !(c->flags & CARET_ENABLED)) return;
    ++c->blinkCount;
    bool drawn = c->flags & CARET_DRAWN;
    // The count is raised first and must pass the limit: a shown bar turns at the 7th tick after
    // its last turn, a hidden one at the 4th.
    if ((drawn && c->blinkCount > CARET_SHOWN_TICKS) || (!drawn && c->blinkCount > CARET_HIDDEN_TICKS))
        CaretToggle(CaretOwner);
}
