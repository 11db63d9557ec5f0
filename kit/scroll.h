// A window's own scroll bars (and scroll-bar controls).
#pragma once
#include "kit/types.h"

enum SCROLL_TYPE : int {
    HSCROLL = 0,
    VSCROLL = 1,
};

// The thumb runs over min .. max - proportion.  Setting never sends an event,
// and the getters answer the values as set.  A scroll-bar control has one bar,
// whatever the type given.
void xvt_sbar_set_range(WINDOW win, SCROLL_TYPE type, long min, long max);
void xvt_sbar_get_range(WINDOW win, SCROLL_TYPE type, long* min, long* max);
void xvt_sbar_set_proportion(WINDOW win, SCROLL_TYPE type, long proportion);
long xvt_sbar_get_proportion(WINDOW win, SCROLL_TYPE type);
void xvt_sbar_set_pos(WINDOW win, SCROLL_TYPE type, long pos);
long xvt_sbar_get_pos(WINDOW win, SCROLL_TYPE type);

// Inside the kit and for its test driver.
class QScrollBar;
struct KitObject;
// Makes bar one of obj's scroll bars: user actions go to obj as E_HSCROLL or
// E_VSCROLL (to its parent as E_CONTROL for a scroll-bar control), and the
// bar never moves by itself.
void KitScrollAttach(KitObject& obj, SCROLL_TYPE type, QScrollBar* bar);
// A turn of the mouse wheel for win's bar of type, in Qt's angle units (a
// notch is 120, positive away from the user): three line steps a notch, up
// or left for a turn away from the user, sent as the bar's own line actions
// are (also for a window without that bar).  rest carries what falls short
// of a step to the next turn, as fine wheels and touch pads send a notch in
// parts.
void KitScrollWheel(WINDOW win, SCROLL_TYPE type, int delta, int& rest);
