// The custom-control layer: toolbars and picture buttons (picbutton.h).  Both
// are kit windows with handlers of their own, which the program may replace
// (xvt_win_set_handler) as long as it passes what it does not take on to the
// handler it replaced.
//
// Toolbars: kit windows along the top of their parent, light grey, holding
// picture buttons made from a property text.  Properties are
// separated by blanks or ';':
//   AUTOSIZE                the toolbar follows the parent's width (through
//                           xvtcm_process_event) and is as wide at once
//   HEIGHT=48               its height (default: the buttons' height and 6)
//   PICBUTN=id,picture,"title"  a button; the properties after it until the
//                           next PICBUTN or SEPARATOR are its own:
//     FONTSIZE=12           the size of its title, drawn when the picture is missing
//     POS="AUTO"            the next place in the row; POS="x,y" a place of its own
//     SIZE="37x37"          its size
//     STATE=PUSH            push style (the only one)
//   SEPARATOR=              a gap of 8 pixels in the row
// Buttons run across from (6, 3).  Unknown properties and malformed entries
// are passed over.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

// Starts the layer; called before xvt_app_create.
void xvtcm_initialize();
// The windows that hold custom controls hand every event here first.  A
// size event lets their self-sizing toolbars follow the window's width.
// Answers whether the layer took the event (the window then leaves it).
BOOLEAN xvtcm_process_event(WINDOW win, EVENT* ev);
// The toolbar or picture button of win with the control id, or null.
WINDOW xvtcm_get_ctl_window(WINDOW win, long id);

// Makes the toolbar as control id of parent; null when it cannot be made.
WINDOW xvtcm_create_toolbar(WINDOW parent, long id, const char* properties);
// The toolbar's button with the id, or null (also for a null toolbar).
WINDOW toolbar_get_ctl_window(WINDOW toolbar, long button_id);

struct KIT_TOOLBAR_METRICS {
    short left, top;      // where the row of buttons starts
    short button_width, button_height;
    short separator;      // the gap a separator leaves
    short height;         // the toolbar's height
};
BOOLEAN xvtcm_get_toolbar_metrics(WINDOW toolbar, KIT_TOOLBAR_METRICS* metrics);
