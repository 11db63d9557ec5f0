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
#include "lib/lhtml/elem.h"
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
#include "view/layoutdoc.h"
#include "view/linebreak.h"
#include "view/lineplace.h"
#include "view/linestate.h"
#include "view/linkindex.h"
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/paint.h"
#include "view/paraformat.h"
#include "view/quickedit.h"
#include "view/rect.h"
#include "view/scroll.h"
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

// What the page window calls of positions, the selection, the caret and
// the form controls.  Each body says what it does now.
//
// Works out the pixel place of a position.  For now nothing: positions are
// not resolved against lines yet.
inline void ViewPositionToGeometry(PageView*, TextPos*) {}
// The caret motion keys; 1 when the key moved it.  For now 0: no caret moves
// yet.
inline int ViewCursorKey(PageView*, EVENT*) { return 0; }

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

// Document layout, scrolling and painting stand; these are what they use of
// positions and of the edit hooks.
//
// The VPara of the Elem with that index.  For now a plain walk of the
// view's tree in document order from its root; the hint is not used.
inline VPara* ViewFindVPara(PageView* view, VPara* /*hint*/, int32_t index) {
    VPara* v = view ? view->root : nullptr;
    while (v) {
        if (v->elem && v->elem->index == index) return v;
        if (v->firstChild) {
            v = v->firstChild;
            continue;
        }
        while (v && !v->next) v = v->parent;
        if (v) v = v->next;
    }
    return nullptr;
}
inline VPara* ViewFindVPara(PageView* view, int32_t index) { return ViewFindVPara(view, nullptr, index); }
// Around a change of the Doc's tree over the range: before it, the
// paragraphs laid out again after it, and the views painted.  For now
// nothing is recorded before, the views that show the Doc are laid out
// whole, and they are painted whole after.
// (view/edithooks.cpp)
void ViewBeforeEdit(Doc* doc, Selection* range);
void ViewRelayoutEdit(Doc* doc, Selection* range);
void ViewAfterEdit(Doc* doc, Selection* range, int content);
