// What the page view engine serves the other upper folders: laying a page
// out in a window, painting and printing it, positions, caret and
// selection, style sheets, inline images and the form controls of a page.
// Of it the style sheets, the font mapping, the colours and the window
// palette, the image readers, the image cache, the page view and tools
// records, the view paragraphs with their link areas and anchors, the inline
// runs with their fonts and emphasis, paragraph formats, line breaking and
// placement with the typing fast path, list markers and the layout walk over
// a page's paragraphs, positions and hit testing, the caret, the selection
// with cursor motion and mouse selection stand so far; the repaint without
// erasing below, the painting of the background, scrolling and most form
// control calls have their least bodies, each saying what it does now.
#pragma once
#include <algorithm>

#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/event.h"
#include "kit/types.h"
#include "view/caret.h"
#include "view/color.h"
#include "view/cursor.h"
#include "view/editsnapshot.h"
#include "view/embeddedobj.h"
#include "view/fontmap.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/formevent.h"
#include "view/formrequest.h"
#include "view/hotspot.h"
#include "view/imagecache.h"
#include "view/inlineobj.h"
#include "view/inlinetag.h"
#include "view/jpeg.h"
#include "view/layout.h"
#include "view/linebreak.h"
#include "view/lineplace.h"
#include "view/linestate.h"
#include "view/linkindex.h"
#include "view/mousesel.h"
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/paint.h"
#include "view/paraformat.h"
#include "view/position.h"
#include "view/quickedit.h"
#include "view/selection.h"
#include "view/stylefile.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textarea.h"
#include "view/textpos.h"
#include "view/textrun.h"
#include "view/vpara.h"
#include "view/widthcache.h"
#include "view/xbm.h"
#include "lib/lhtml/elem.h"

// Paints what is pending in the window at once, without clearing the
// background first (a palette change repaints over what is shown).  For now
// it paints what is pending: nothing paints a page yet, so nothing clears
// it either.
inline void ViewUpdateNoErase(WINDOW win) { xvt_dwin_update(win); }

// After the window changed size the insertion point and both ends of the
// selection need their geometry worked out again.
inline void SelInvalidateGeometry(PageView* view) {
    view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.start.flags &= uint16_t(~POS_GEOMETRY_VALID);
    view->selection.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
}

// The menu commands of a page window that the view engine carries out.
// Print Setup and Print of the page window.
// For now each gives the note of a command not built yet, as the shell's
// CmdNoteUnavailable words it.
inline void PrintSetup(WINDOW) { xvt_dm_post_note("Print Setup is not available yet."); }
inline void PrintDocument(WINDOW) { xvt_dm_post_note("Print is not available yet."); }

// What the page window calls of layout, painting, scrolling, the selection,
// the caret and the form controls.  Each body says what it does now.
//
// Lays the page out at the view's document width.  For now nothing: the
// VParas stay as they are.
inline void ViewLayout(PageView*) {}
// Paints the update event's rectangle of the drawing window.  For now it
// clears it with the window's background colour: no page is painted yet.
inline void ViewOnUpdate(WINDOW win, EVENT*) {
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(win, &tools);
    xvt_dwin_clear(win, tools.back_color);
}
// Repaints the whole client area of the view's drawing window.
inline void ViewRepaint(PageView* view) {
    if (view && view->outputWindow) xvt_dwin_invalidate_rect(view->outputWindow, nullptr);
}
// The distance a scroll event asks for: 13 pixels a line, the window's size
// a page, the thumb's place less the origin.
inline int32_t ViewScrollAmount(SCROLL_CONTROL what, int pos, int32_t origin, int32_t page) {
    switch (what) {
        case SC_LINE_UP: return -13;
        case SC_LINE_DOWN: return 13;
        case SC_PAGE_UP: return -page;
        case SC_PAGE_DOWN: return page;
        case SC_THUMB:
        case SC_THUMBTRACK: return pos - origin;
        default: return 0;
    }
}
inline int32_t ViewVScrollAmount(PageView* view, EVENT* ev) {
    return ViewScrollAmount(ev->v.scroll.what, ev->v.scroll.pos, view->yOrigin, view->clientHeight);
}
inline int32_t ViewHScrollAmount(PageView* view, EVENT* ev) {
    return ViewScrollAmount(ev->v.scroll.what, ev->v.scroll.pos, view->xOrigin, view->clientWidth);
}
// Called when the pointer is released after a scroll by dragging.  Nothing.
inline void ViewScrollEndHook(PageView*) {}

// Scrolling, as positions and the selection use it.  For now scrolling to a
// document y (x) only moves the origin, held to 0 .. the height less half
// the window (an x past the width pulled back to the width less 13), with
// the caret and the highlight taken off before and drawn again after at
// their new places; nothing paints what the window uncovers.
inline void ViewScrollMoveOrigin(PageView* view, int32_t* origin, int32_t to, bool down) {
    if (to == *origin) return;
    bool caret = view->tools && (view->tools->caret.flags & CARET_DRAWN);
    CaretErase(view->window);
    bool lit = view->selection.start.flags & POS_HIGHLIGHT_DRAWN;
    if (lit) SelToggleHighlight(view, &view->selection);
    if (view->tools) (down ? view->tools->caret.bottom : view->tools->caret.x) -= to - *origin;
    *origin = to;
    if (lit) SelToggleHighlight(view, &view->selection);
    if (caret) CaretToggle(view->window);
}
inline void ViewScrollToY(PageView* view, int32_t y) {
    y = std::clamp(y, 0, std::max(0, view->docHeight - view->clientHeight / 2));
    ViewScrollMoveOrigin(view, &view->yOrigin, y, true);
}
inline void ViewScrollToX(PageView* view, int32_t x) {
    if (x > view->docWidth) x = view->docWidth - 13;
    ViewScrollMoveOrigin(view, &view->xOrigin, std::max(0, x), false);
}
// Called on every step of an automatic scroll.  For now nothing needs it.
inline void ViewScrollTrackHook(PageView*) {}
