// Picture buttons: kit windows of 37 x 37 pixels, a 35 x 35 client area
// inside a 1-pixel line, that show a picture resource on a face of their
// state's colour.  Their title is "#" and the picture number.  They never
// take the keyboard focus.
//
// The button's own handler: a press (not in a disabled state) shows it down
// and holds the pointer until the release; a release inside the client area
// (0 .. 34 on both axes) sends E_USER{id, l} to the parent, both the button's
// id.  A toolbar passes its buttons' E_USER on to its own parent as
// E_USER{toolbar id, button id} (toolbar.h).
#pragma once
#include "kit/types.h"

enum : int {
    PB_UP = 0,
    PB_DOWN = 1,
    PB_LATCHED = 2,  // held down by the program
    PB_DISABLED = 4,
    PB_DISABLED_LATCHED = 5,
};

// A push-style picture button with the control id, at rct in parent's client
// coordinates; null rct places it after the parent's other buttons in a row
// from (6, 3).  Sends it E_CREATE; null when it cannot be made.
WINDOW xvtcm_create_picbutton(WINDOW parent, long id, long picture, const RCT* rct);
// The state (PB_*); a null or unknown button answers PB_UP.  Setting a state
// repaints the button; nothing happens for a null button.
int xvtcm_picbutton_get_state(WINDOW button);
void xvtcm_picbutton_set_state(WINDOW button, int state);
// A word of the program's own, beside the button's app data.
long xvtcm_picbutton_get_data(WINDOW button);
void xvtcm_picbutton_set_data(WINDOW button, long data);
// Repaints the button now.
void xvtcm_picbutton_redraw(WINDOW button);
// The face colour of picture buttons in each state 0 to 5; every state
// starts light grey.
void xvtcm_set_button_colors(const COLOR colors[6]);

// Inside the kit.
// The button's side, and where a row of buttons starts in its parent (the
// row of a toolbar too).
constexpr short KIT_PICBUTTON_SIZE = 37;
constexpr short KIT_PICBUTTON_ROW_LEFT = 6, KIT_PICBUTTON_ROW_TOP = 3;
// A button in a toolbar: its tool tip is the entry's title, its text drawn
// in font_size points when the picture is missing.
WINDOW KitPicButtonCreate(WINDOW parent, long id, long picture, const RCT& rct, const char* tip, int font_size);
