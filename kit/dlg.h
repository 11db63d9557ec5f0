// Dialogs: native windows of their own made from a definition (the dialog's
// record, then one record per control, ended by a record of kind WIN_NONE).
// The record's rectangle is the dialog's client area in screen coordinates;
// the controls' rectangles are in that client area.  The kit places a dialog
// where its definition says: the program moves it (WIN_DEF.placement tells
// the program how).
//
// Keys in a dialog: Tab and Shift+Tab move the focus; Enter presses the
// default button (CTL_FLAG_DEFAULT; a focused push button is pressed instead)
// even when it lies out of view; Escape and every key no control takes reach
// the dialog's handler as E_CHAR.  The close box sends E_CLOSE: a dialog is
// only ever closed by xvt_vobj_destroy.
#pragma once
#include "kit/event.h"
#include "kit/res.h"
#include "kit/types.h"

// Makes the dialog and its controls, sends E_CREATE once every control
// exists, then shows it (unless the record says WSF_INVISIBLE).
//  - WIN_MODELESS: answers the dialog at once; null when it cannot be made or
//    E_CREATE destroyed it.
//  - WIN_MODAL: runs an event loop of its own until the dialog is destroyed
//    (timers, updates and other windows go on meanwhile), then answers the
//    dialog's old handle, no longer valid; null only when it cannot be made.
// kind replaces the kind of the definition's record.
WINDOW xvt_dlg_create_res(WIN_TYPE kind, long res_id, unsigned long event_mask, EVENT_HANDLER handler,
                          long app_data);
WINDOW xvt_dlg_create_def(const WIN_DEF* def, unsigned long event_mask, EVENT_HANDLER handler, long app_data);

// Inside the kit and for its test driver.
class QKeyEvent;
// A key a dialog's control does not take (from: that control, or null).
void KitDlgKey(WINDOW dlg, WINDOW from, const QKeyEvent& event);
// Called inside each modal dialog's event loop once it shows (the test
// driver answers it there); null for none.  Answers the hook in place.
using KitModalHook = void (*)(WINDOW dlg);
KitModalHook KitSetModalHook(KitModalHook hook);
