// Cursors and the mouse pointer.
#pragma once
#include "kit/types.h"

using CURSOR = long;
constexpr CURSOR CURSOR_ARROW = 0;
constexpr CURSOR CURSOR_IBEAM = 1;
constexpr CURSOR CURSOR_CROSS = 2;
constexpr CURSOR CURSOR_LINK = 3;  // a pointing hand
constexpr CURSOR CURSOR_WAIT = 4;
// Other numbers are cursor resources (KitResRegisterCursors); unknown ones
// show the arrow.

// The window's cursor, shown while the pointer is over it (everywhere while
// the window holds the pointer).  Dispatches no event.
void xvt_win_set_cursor(WINDOW win, CURSOR cursor);
// The wait cursor until the program next returns to the event loop.
void xvt_scr_set_busy_cursor();
// Hides the pointer until it next moves.
void xvt_scr_hide_cursor();
// Every mouse event goes to win, in its client coordinates, even outside it.
// Trapping again while trapped moves the trap.
void xvt_win_trap_pointer(WINDOW win);
void xvt_win_release_pointer();

// Inside the kit and for its test driver.
CURSOR KitCursorOf(WINDOW win);
WINDOW KitPointerTrapOwner();
long KitBusyCursorCount();
// The wait cursor is up now; the pointer is hidden now.
bool KitBusyCursorShown();
bool KitPointerHidden();
long KitHideCursorCount();
void KitCursorResetCounters();
// The window is going: its trap ends.
void KitPointerForget(WINDOW win);
// The pointer moved: a hidden pointer shows again.
void KitCursorPointerMoved();
