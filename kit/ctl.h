// Native controls: push buttons, check boxes, radio buttons, edit fields,
// static texts, group boxes, list boxes, drop-down lists, list-edits,
// scroll-bar controls and icons, in a window or a dialog.  A control sends
// E_CONTROL to its parent when the user acts on it, never when the program
// changes it; check boxes and radio buttons never change state by themselves.
#pragma once
#include "kit/res.h"
#include "kit/types.h"

// Control flags of a definition record.  4 (checked) and 0x400 (multiple
// selection) are the program's numbers; the others are ours.
constexpr long CTL_FLAG_DEFAULT = 0x1;     // push button: Enter in its dialog presses it
constexpr long CTL_FLAG_DISABLED = 0x2;
constexpr long CTL_FLAG_CHECKED = 0x4;     // check box, radio button
constexpr long CTL_FLAG_INVISIBLE = 0x10;  // the same as WSF_INVISIBLE
constexpr long CTL_FLAG_CENTER = 0x20;     // static text: centred
constexpr long CTL_FLAG_MULTIPLE = 0x400;  // list box: several rows may be selected
// Edit field: shows one '*' for each character.  The getters still answer the
// real text, and the field never copies it to the clipboard or drags it out.
constexpr long CTL_FLAG_PASSWORD = 0x800;
constexpr long CTL_FLAG_SORTED = 0x1000;   // list box, drop-down: rows sorted, ASCII case ignored

// The kinds a definition record may give: CTL_BUTTON, CTL_CHECKBOX, CTL_RADIO,
// CTL_EDIT, CTL_TEXT, CTL_GROUPBOX, CTL_LIST, CTL_DROPDOWN, CTL_LISTEDIT,
// CTL_HSCROLL, CTL_VSCROLL, CTL_ICON and WIN_PLAIN (a plain child window
// without a handler until the program sets one).  In a window's or dialog's
// definition a CTL_TEXTEDIT record makes a text edit of that window
// (textedit.h); xvt_ctl_create_def makes none.  An icon's text names its
// picture: "#" and a picture resource number, or one of the system icons
// 32512 (application), 32513 (error), 32514 (question), 32515 (warning),
// 32516 (information).
// A drop-down's or list-edit's rectangle includes its open list: the closed
// box is one edit height high and the rest is room for the list.

// Makes the control of the record in parent (a window or a dialog) with the
// app data; null when it cannot be made.  Sends no event.
WINDOW xvt_ctl_create_def(const WIN_DEF* def, WINDOW parent, long app_data);

BOOLEAN xvt_ctl_is_checked(WINDOW ctl);
void xvt_ctl_set_checked(WINDOW ctl, BOOLEAN checked);
// Checks ctl and unchecks every other control of the group (at most 160).
void xvt_ctl_check_radio_button(WINDOW ctl, const WINDOW* group, int count);

// The selection of an edit field or list-edit: first and last character
// (last is just past it); both the caret position when nothing is selected.
void xvt_ctl_get_text_sel(WINDOW ctl, int* first, int* last);
// Selects first .. last, cut to the text (0, 32767 selects all); first equal
// to last puts the caret there.
void xvt_ctl_set_text_sel(WINDOW ctl, int first, int last);
