// What the page view engine serves the other upper folders: laying a page
// out in a window, painting and printing it, positions, caret and
// selection, style sheets, inline images and the form controls of a page.
// Of it the style sheets in memory and the image readers stand so far.
#pragma once
#include "kit/attr.h"
#include "kit/types.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "view/imagecache.h"
#include "view/jpeg.h"
#include "view/stylefile.h"
#include "view/stylesheet.h"
#include "view/xbm.h"

// The records of a laid-out page, which the view engine owns.
// The view of a page window or a print job.
struct PageView;
// The laid-out form of one Elem in one PageView.
struct VPara;
// A position in a view: an offset in a VPara's text with its geometry.
struct TextPos;
// A pair of TextPos, start and end, of a PageView.
struct Selection;

// The hidden window that text is measured on.  For now always the "Junk"
// window, made on first use (and again once the application that held it
// has gone): no page window exists yet to measure on.
inline WINDOW StyleFontProbeWindow() {
    static WINDOW probe = NULL_WIN;
    if (probe && xvt_vobj_is_valid(probe)) return probe;
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    RCT rct{-2, -2, 1, 1};
    probe = xvt_win_create(WIN_DOC, &rct, "Junk", 0, task, WSF_UTILITY | WSF_INVISIBLE, 0,
                           [](WINDOW, EVENT*) -> long { return 0; }, 0);
    return probe;
}
