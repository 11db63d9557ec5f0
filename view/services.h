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

// The caret: the window that has the caret focus, and the bar of a page
// window erased before its contents are scrolled or repainted and drawn
// again after a repaint.  For now no bar is drawn, so neither draws.
inline WINDOW CaretOwner = NULL_WIN;
inline void CaretErase(WINDOW) {}
inline void CaretRepaint(WINDOW) {}
// Takes the caret focus from the window when it holds it.  For now nothing:
// no window holds it yet.
inline void CaretLoseFocus(WINDOW) {}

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
// The whole view painted again.  For now its drawing window is invalidated.
inline void ViewRepaint(PageView* view) {
    if (view && view->viewWindow) xvt_dwin_invalidate_rect(view->viewWindow, nullptr);
}
// Print Setup and Print of the page window, and Select All of its view.
// For now each gives the note of a command not built yet, as the shell's
// CmdNoteUnavailable words it.
inline void PrintSetup(WINDOW) { xvt_dm_post_note("Print Setup is not available yet."); }
inline void PrintDocument(WINDOW) { xvt_dm_post_note("Print is not available yet."); }
inline void SelSelectAll(PageView*) { xvt_dm_post_note("Select All is not available yet."); }
