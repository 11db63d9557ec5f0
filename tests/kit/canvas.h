// A window to draw on for the drawing tests, and their way of setting tools.
#pragma once
#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace kitcanvas {

// A document window of the task window, cleared to white, whose handler
// ignores every event: what is drawn stays until the test draws again.
inline WINDOW Canvas(kittest::App& app, short width = 120, short height = 100) {
    RCT r{0, 0, height, width};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "canvas", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    app.run_pending();
    xvt_dwin_clear(win, 0xFFFFFF);
    return win;
}

// The pen, brush and mode, the window's other tools left as they are.
inline void SetTools(WINDOW win, CPEN pen, CBRUSH brush, DRAW_MODE mode = M_COPY) {
    DRAW_CTOOLS t;
    xvt_dwin_get_draw_ctools(win, &t);
    t.pen = pen;
    t.brush = brush;
    t.mode = mode;
    xvt_dwin_set_draw_ctools(win, &t);
}

}  // namespace kitcanvas
