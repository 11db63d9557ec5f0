// Windows: creation, handlers and dispatch.
#pragma once
#include "kit/event.h"
#include "kit/res.h"
#include "kit/types.h"

// Window flags (the program's values; what they do is ours).
constexpr long WSF_VSCROLL = 0x4;     // its own vertical scroll bar
constexpr long WSF_HSCROLL = 0x8;     // its own horizontal scroll bar
constexpr long WSF_INVISIBLE = 0x10;  // created hidden
constexpr long WSF_UTILITY = 0x800;   // hidden utility window: never shown, activated or listed

// Creates a window and sends it E_CREATE (app data already set) before
// answering it; null when it cannot be made.
//  - parent the task window: an MDI child; rct is its client area in the task
//    window's client coordinates.  While ATTR_TOOL_WINDOW is 1 it is a small
//    floating tool window instead, rct in screen coordinates.
//  - parent the screen window: a native window of its own, rct in screen
//    coordinates.
//  - any other parent: a child window, rct in the parent's client coordinates.
// The event mask is accepted and ignored: every handler gets every event.
WINDOW xvt_win_create(WIN_TYPE kind, const RCT* rct, const char* title, long menu_bar, WINDOW parent,
                      long flags, unsigned long event_mask, EVENT_HANDLER handler, long app_data);
// The same from a definition (its first record; its controls come with the
// dialog and control calls).
WINDOW xvt_win_create_def(const WIN_DEF* def, WINDOW parent, unsigned long event_mask,
                          EVENT_HANDLER handler, long app_data);

EVENT_HANDLER xvt_win_get_handler(WINDOW win);
void xvt_win_set_handler(WINDOW win, EVENT_HANDLER handler);
// Calls the window's handler with the event now.
void xvt_win_dispatch_event(WINDOW win, EVENT* ev);
// The child of win with the control id, or null.
WINDOW xvt_win_get_ctl(WINDOW win, long id);

// The topmost kit window under a screen point (the deepest child there), from
// the kit's own geometry and z-order; null when none.
WINDOW xvt_win_get_at_point(PNT screen_point);
// True when the window under the screen point is win or one of its descendants.
BOOLEAN xvt_win_is_at_point(WINDOW win, PNT screen_point);

// Inside the kit and for its test driver.
// Makes the window's record and widgets without E_CREATE or showing; null
// when it cannot be made.  KitWinFinish then sends E_CREATE and shows it
// (unless WSF_INVISIBLE); controls of a definition are made in between.
WINDOW KitWinBuild(WIN_TYPE kind, const RCT* rct, const char* title, long menu_bar, WINDOW parent, long flags,
                   EVENT_HANDLER handler, long app_data, long res_id);
WINDOW KitWinFinish(WINDOW win);
// Shown on the screen: visible itself and every window above it.
bool KitWinShowing(WINDOW win);
void KitWinSetVisible(WINDOW win, bool visible);
// Moves the window as xvt_vobj_move says.
void KitWinPlace(WINDOW win, const RCT& rct);
// Lays the client area and the scroll bars out in the window's container,
// then lets the backing image follow (KitWinSyncSize).
void KitWinLayout(WINDOW win);
// The backing image takes the client area's size, keeping its pixels; the new
// parts become invalid.  E_SIZE goes out when the size changed, or always
// when announce is set.
void KitWinSyncSize(WINDOW win, bool announce);
