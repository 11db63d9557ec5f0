// The screen: keyboard focus and the beep.
#pragma once
#include "kit/types.h"

void xvt_scr_set_focus_vobj(WINDOW obj);
// The kit object with the keyboard focus; a widget inside a composite answers
// its kit owner.  Null when the focus is outside the kit.
WINDOW xvt_scr_get_focus_vobj();
void xvt_scr_beep();

// Inside the kit and for its test driver.
long KitScrBeepCount();
void KitScrResetCounters();
