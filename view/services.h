// What the page view engine serves the other upper folders: laying a page
// out in a window, painting and printing it, positions, caret and
// selection, style sheets, inline images and the form controls of a page.
// Of it the style sheets, the font mapping, the colours and the window
// palette, the image readers, the image cache, the page view and tools
// records, the view paragraphs with their link areas and anchors, the inline
// runs with their fonts and emphasis, paragraph formats, line breaking and
// placement with the typing fast path, list markers and the layout walk over
// a page's paragraphs stand so far; the caret and selection calls and the
// repaint without erasing below, the painting of the background, and most
// form control calls have their least bodies, each saying what it does now.
#pragma once
#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/event.h"
#include "kit/types.h"
#include "view/color.h"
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
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/paint.h"
#include "view/paraformat.h"
#include "view/quickedit.h"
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

// The caret: the window that has the caret focus, and the bar of a page
// window erased before its contents are scrolled or repainted and drawn
// again after a repaint.  For now no bar is drawn, so neither draws.
inline WINDOW CaretOwner = NULL_WIN;
inline void CaretErase(WINDOW) {}
inline void CaretRepaint(WINDOW) {}

// Paints what is pending in the window at once, without clearing the
// background first (a palette change repaints over what is shown).  For now
// it paints what is pending: nothing paints a page yet, so nothing clears
// it either.
inline void ViewUpdateNoErase(WINDOW win) { xvt_dwin_update(win); }

// The selection: its highlight drawn again after a repaint, and the caret
// moved to a collapsed selection.  For now neither is drawn.
inline void SelRedrawHighlight(PageView*, Selection*) {}
inline void SelShowCaret(PageView*) {}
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
// Scrolls the view to the document y (x), kept between 0 and the page's
// height (width) less the window's.  For now the origin changes and the
// window is painted again whole: nothing is scrolled in place yet.
inline void ViewScrollToY(PageView* view, int32_t y) {
    int32_t most = view->docHeight - view->clientHeight;
    if (y > most) y = most;
    if (y < 0) y = 0;
    if (y == view->yOrigin) return;
    view->yOrigin = y;
    ViewRepaint(view);
}
inline void ViewScrollToX(PageView* view, int32_t x) {
    int32_t most = view->docWidth - view->clientWidth;
    if (x > most) x = most;
    if (x < 0) x = 0;
    if (x == view->xOrigin) return;
    view->xOrigin = x;
    ViewRepaint(view);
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
// Works out the pixel place of a position.  For now nothing: positions are
// not resolved against lines yet.
inline void ViewPositionToGeometry(PageView*, TextPos*) {}
// The caret motion keys; 1 when the key moved it.  For now 0: no caret moves
// yet.
inline int ViewCursorKey(PageView*, EVENT*) { return 0; }
// The VPara of the paragraph index.  For now null: none is looked up yet.
inline VPara* ViewFindVPara(PageView*, int32_t) { return nullptr; }

// Whether the window point (v, h) lies inside the selection, by the
// geometry of its two ends.
inline bool SelContainsPoint(PageView* view, PNT where) {
    const Selection& s = view->selection;
    if (s.start.flags & POS_COLLAPSED) return false;
    int32_t y = where.v + view->yOrigin, x = where.h + view->xOrigin;
    if (y < s.start.y || y > s.end.y + s.end.lineAscent + s.end.lineDescent) return false;
    if (s.start.y == s.end.y) return s.start.x <= x && x < s.end.x;
    int32_t startBottom = s.start.y + s.start.lineAscent + s.start.lineDescent;
    if (y >= startBottom && y < s.end.y) return true;
    if (y < s.end.y) return x >= s.start.x;
    return x < s.end.x;
}
// The selection gestures.  For now extending and dragging change nothing,
// and a word, line or paragraph is not selected: positions are not resolved
// yet.  A click puts the insertion point at the document point and empties
// the selection; Select All runs from the first paragraph's start to the
// last one's end, and gives the note of a command not built yet on a page
// not laid out.
inline void SelExtendTo(PageView*, PNT) {}
inline void SelExtendToPoint(PageView*, PNT) {}
inline void SelDragMove(PageView*, PNT) {}
inline void SelCollapseQuiet(PageView* view) { view->selection.start.flags |= POS_COLLAPSED; }
inline void SelCollapse(PageView* view) { view->selection.start.flags |= POS_COLLAPSED; }
inline void SelClickAt(PageView* view, PNT where, int /*claim*/) {
    view->caret.y = where.v + view->yOrigin;
    view->caret.x = where.h + view->xOrigin;
    view->caret.vpara = nullptr;
    view->caret.offset = 0;
    view->selection.start = view->selection.end = view->caret;
    view->selection.start.flags |= POS_COLLAPSED;
}
inline void SelSelectWord(PageView*) {}
inline void SelSelectLine(PageView*) {}
inline void SelSelectParagraph(PageView*) {}
inline void SelSelectAll(PageView* view) {
    if (!view->root) {
        xvt_dm_post_note("Select All is not available yet.");
        return;
    }
    VPara* first = view->root;
    while (first && first->firstChild) first = first->firstChild;
    VPara* last = view->root;
    while (last) {
        while (last->next) last = last->next;
        if (!last->firstChild) break;
        last = last->firstChild;
    }
    view->selection.start = TextPos{};
    view->selection.start.vpara = first;
    view->selection.end = TextPos{};
    view->selection.end.vpara = last;
    view->selection.end.offset = last && last->elem ? last->elem->length : 0;
}
// The caret.  For now only its owner is kept: no bar is drawn yet.
inline void CaretEnable(WINDOW, int) {}
inline void CaretSetFocus(WINDOW win) { CaretOwner = win; }
inline void CaretLoseFocus(WINDOW win) {
    if (CaretOwner == win) CaretOwner = NULL_WIN;
}

// The tick's blink of the caret in the window that owns it.  For now
// nothing: no caret is drawn yet.
inline void CaretBlink() {}
