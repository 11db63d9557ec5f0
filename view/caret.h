// The caret: the blinking bar of a page window's insertion point, which the
// view draws itself by inverting a small rectangle of the drawing window,
// where it is, whether it is wanted, which window has the caret focus, and
// its blinking on the application's 50 ms tick.
//
// Every operation takes the page window (its data is the PageView, whose
// tools record holds the bar).  The bar is drawn in the exclusive-or mode,
// so drawing it twice takes it away; its drawn flag says what the screen
// shows, and every move or resize erases it first and draws it again after.
#pragma once
#include "kit/types.h"

// Ticks a shown bar stays shown, and a hidden one hidden, before it turns.
constexpr int32_t CARET_SHOWN_TICKS = 6;
constexpr int32_t CARET_HIDDEN_TICKS = 3;

// The window that has the caret focus; none at first.
extern WINDOW CaretOwner;

// Inverts the bar once in the view's drawing window.
void CaretDrawXor(WINDOW win);
// Flips the drawn flag and inverts the bar, past any clip the window has.
void CaretToggle(WINDOW win);
// After a repaint painted over a drawn bar: draws it again.
void CaretRepaint(WINDOW win);
// Before the window's contents are scrolled or repainted: takes a drawn bar
// away.
void CaretErase(WINDOW win);
// Wants the bar or not; it shows at once when wanted in the focused window.
void CaretEnable(WINDOW win, bool on);
void CaretSetSize(WINDOW win, int32_t width, int32_t height);
// The bar's left edge and bottom, in the drawing window.
void CaretMoveTo(WINDOW win, int32_t x, int32_t bottom);
// Gives the caret focus to the window (none: to no window): the bar leaves
// the old owner, while that is still a registered window, and shows in the
// new one when it is wanted there.
void CaretSetFocus(WINDOW win);
// CaretSetFocus (none) when the window has the focus.
void CaretLoseFocus(WINDOW win);
// One tick of the application timer.
void CaretBlink();
