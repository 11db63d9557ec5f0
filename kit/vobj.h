// Calls on every kit object: windows, child windows, controls, dialogs, pixmaps.
#pragma once
#include "kit/types.h"

// Sends E_DESTROY (children first, then obj) and ends the handle at once; no
// event reaches the object afterwards.  Safe inside the object's own handler.
void xvt_vobj_destroy(WINDOW obj);
long xvt_vobj_get_data(WINDOW obj);
void xvt_vobj_set_data(WINDOW obj, long data);
// Controls and child windows: their rectangle in the parent's client
// coordinates.  Top-level windows: their frame, likewise (screen coordinates
// for the task window and native windows).  Answers rct.
RCT* xvt_vobj_get_outer_rect(WINDOW obj, RCT* rct);
// (0, 0, height, width) of the client area, without frame, menu bar or the
// window's own scroll bars.  Answers rct.
RCT* xvt_vobj_get_client_rect(WINDOW obj, RCT* rct);
// Children and controls: rct in the parent's client coordinates.  Top-level
// windows: rct is the new client area (in the task window's client
// coordinates for MDI children, in screen coordinates for the task window).
// E_SIZE goes out before the call returns when the size changed.
void xvt_vobj_move(WINDOW obj, const RCT* rct);
// The title or text, cut to size - 1 bytes; answers buf.
char* xvt_vobj_get_title(WINDOW obj, char* buf, long size);
// Never sends an event.
void xvt_vobj_set_title(WINDOW obj, const char* title);
void xvt_vobj_set_visible(WINDOW obj, BOOLEAN visible);
BOOLEAN xvt_vobj_is_visible(WINDOW obj);
void xvt_vobj_set_enabled(WINDOW obj, BOOLEAN enabled);
BOOLEAN xvt_vobj_is_enabled(WINDOW obj);
// Brings the window to the front; an MDI child is also activated.
void xvt_vobj_raise(WINDOW obj);
// MDI children answer the task window, the task window the screen window,
// controls and child windows their window.
WINDOW xvt_vobj_get_parent(WINDOW obj);
WIN_TYPE xvt_vobj_get_type(WINDOW obj);
// True while the handle names a live object.
BOOLEAN xvt_vobj_is_valid(WINDOW obj);
// Converts points from one window's client coordinates to another's; the
// screen window stands for screen coordinates.
void xvt_vobj_translate_points(WINDOW from, WINDOW to, PNT* points, int count);
