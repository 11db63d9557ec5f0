// The field tool palette (window 291): a small tool window of eight picture
// buttons beside the page window, one for each field palette.  It is shown
// while the selection is inside a form and hidden outside.
#pragma once
#include "kit/event.h"
#include "kit/types.h"

// The buttons' pictures, in button order: radio button, check box, text
// field, text area, selection list, image field, reset button, submit
// button.
constexpr long FIELD_TOOL_PICTURES[8] = {300, 310, 320, 330, 340, 350, 360, 370};

// The palette's handler steps: its buttons made, their places, a key typed
// in it (a beep), a button released (its palette opened), and its end.
void FormPalToolsCreate(WINDOW pal);
void FormPalToolsLayout(WINDOW pal);
void FormPalToolsKey(WINDOW pal, EVENT* ev);
void FormPalToolsButton(WINDOW pal, long button);
void FormPalToolsClosed(WINDOW pal);
