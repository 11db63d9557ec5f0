// Timers on the program's one clock (plat/tick.h).
#pragma once
#include <cstdint>

#include "kit/types.h"

// A repeating timer: every interval, E_TIMER{id} goes to win.  Answers a
// non-zero id, never reused, or 0 when win is no live window.
long xvt_timer_create(WINDOW win, long interval_ms);
// Allowed inside the timer's own E_TIMER.  Destroying a window destroys its timers.
void xvt_timer_destroy(long id);

// Inside the kit and for its test driver.
// Sends E_TIMER for every timer due at the clock's present tick, earliest
// deadline first (equal deadlines in creation order); each fires at most once.
void KitTimersRunDue();
// The earliest deadline; false when no timer runs.
bool KitTimersNextDue(uint32_t* deadline);
// Manual: no Qt timer wakes the kit; the driver's clock moves time and calls
// KitTimersRunDue itself.
void KitTimersSetManual(bool on);
void KitTimerForgetOwner(WINDOW win);
void KitTimersReset();
