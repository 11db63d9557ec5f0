// Window placement and creation: where the program's windows and dialogs
// open, and their making from the resources.  A window's place is its client
// area in its parent's client coordinates (for page and Sitebox windows, the
// task window's MDI area), as the kit creates and moves it.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

// Makes the window of definition res_id under parent with its handler and
// data, invisible until placed.  Near a window: at that window's left edge,
// one title bar above its top; otherwise at the next cascade place.  Then
// shown, unless the definition asks for an invisible window.  Under short
// menus the page window (101) gets menu bar 1291 and the Sitebox window
// (102) 1313.  Null when the window is refused (too many windows; the user
// has been told), the definition is missing or the kit fails.
WINDOW WinCreateFromRes(long res_id, WINDOW parent, unsigned long event_mask, EVENT_HANDLER handler, long app_data,
                        WINDOW near_win);
WINDOW WinCreate(long res_id, WINDOW parent, unsigned long event_mask, EVENT_HANDLER handler, long app_data);
// A small tool window, 74 by 148 pixels, beside its parent: left of the
// parent's client area, or right of it when there is no room on the left.
WINDOW WinCreatePopup(WINDOW parent, long res_id, unsigned long event_mask, EVENT_HANDLER handler, long app_data);
// Makes a dialog of kind WIN_MODAL or WIN_MODELESS.  Modeless dialogs open
// where their definitions say, except the chooser (140) and, under short
// menus, the Image dialog (124); those and every modal dialog are placed by
// the definition's placement kind on the screen: 0 centred across, a third
// of the free height down; 2 at a third and a fifth; any other as defined.
// The Edit Style dialog (309) is 506 by 308, centred across and two thirds
// down; the Image dialog under short menus is 160 high.  A modal dialog is
// answered once it has closed.  Null when it cannot be made.
WINDOW WinCreateDialog(WIN_TYPE kind, long res_id, unsigned long event_mask, EVENT_HANDLER handler, long app_data);
// Moves the window to the cascade place it was made at, keeping it inside
// the MDI area less its scroll bars, and steps the cascade on: down and
// right by one step, back to the left (or top) when the window would pass
// the area's right (or bottom) edge.
void WinCascade(WINDOW win);
// Enlarges the window to at least width by height, its top left corner kept.
void WinEnsureMinSize(WINDOW win, int width, int height);
// The cascade back at the top left, the screen size and frame offsets to be
// measured again (the start-up state, for tests).
void WinPlacementReset();
