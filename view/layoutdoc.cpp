/*
 * Runs one full layout pass per view: old link areas, line states and style stacks are cleared
 * first, the paragraph walk then rebuilds the tree, and height, scroll bars and cursor follow from
 * its result. The order matters, since the scroll check reads the height just summed.
 */
#include "view/layoutdoc.h"

#include "kit/cursor.h"
#include "view/geometry.h"
#include "view/imagecache.h"
#include "view/inlineobj.h"
#include "view/layout.h"
#include "view/linestate.h"
#include "view/linkindex.h"
#include "view/pageview.h"
#include "view/scroll.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/viewhost.h"
#include "view/vpara.h"

namespace {

void MarkStale(TextPos& pos) { pos.flags &= uint16_t(~(POS_GEOMETRY_VALID | POS_PARA_VALID)); }

}  // namespace

bool ViewLayout(PageView* view) {
    Doc* doc = view ? view->doc : nullptr;
    // True here means only that there was nothing to lay out.
    if (!doc || !view->styleSheet) return true;
    // Kept so that a lock already held on entry survives the layout.
    bool wasLocked = ViewDocRead(doc).locked;
    ViewHostGet().docSetLocked(doc, true);
    if (ViewDocRead(doc).bgImage) ImageRequest(ViewDocRead(doc).bgImage, view, false);
    if (!PageWinIsPrintView(view)) {
        // Nothing may paint the tree while it is being rebuilt.
        VPara* root = view->root;
        view->root = nullptr;
        xvt_win_set_cursor(view->viewWindow, CURSOR_WAIT);
        view->root = root;
    }
    ViewClearHotspots(view);
    ViewForgetLineStateOfView(view);
    ViewUnwindStacks(view, 0, 0, false);
    const ParaStyle& normal = view->styleSheet->para[STYLE_PARA_NORMAL];
    ViewPushFont(view, normal.font);
    if (normal.color) ViewPushEmphasis(view, 0, normal.color, 0, 1);
    ViewObjectMode mode = view->root ? VIEW_OBJ_FIND : VIEW_OBJ_CREATE;
    // Taken after the base font and colour are pushed, so the comparison below sees only what the
    // paragraphs left behind.
    int32_t fontDepth = view->fontDepth, emphDepth = view->emphDepth;
    view->root = ViewLayoutParas(view, nullptr, ViewDocRead(doc).root, view->topMargin, mode);
    bool balanced = view->fontDepth == fontDepth && view->emphDepth == emphDepth;
    int64_t height = view->topMargin;
    // Top-level paragraphs suffice, as a container's height already includes its children.
    for (const VPara* v = view->root; v; v = v->next) height += v->height;
    view->docHeight = ViewClamp32(height);
    ViewUpdateScrollBars(view);
    // With a client height of 600, a document of 299 returns to the top and one of 300 stays.
    if (view->yOrigin != 0 && view->docHeight < view->clientHeight / 2) ViewScrollToY(view, 0);
    MarkStale(view->caret);
    MarkStale(view->selection.start);
    MarkStale(view->selection.end);
    ViewHostGet().pageWinUpdateCursor(view);
    ViewUnwindStacks(view, 0, 0, false);
    ViewHostGet().docSetLocked(doc, wasLocked);
    return balanced;
}

void ViewLayoutDocViews(Doc* doc) {
    if (!doc) return;
    for (PageView* v = ViewDocRead(doc).views; v; v = v->nextView)
        if (PageWinViewOf(v->window) == v) ViewLayout(v);
}
