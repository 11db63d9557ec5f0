/*
 * Manages the life of page view records and of the tools records beside them. A view is linked
 * into its Doc's list when made, can be emptied and laid out again, and is unlinked before it is
 * emptied and freed. Clearing resets counts and pointers along with the memory they describe, so a
 * later clear or layout starts from an empty state.
 */
#include "view/pageview.h"

#include "kit/attr.h"
#include "kit/font.h"
#include "kit/pixmap.h"
#include "kit/vobj.h"
#include "lib/form.h"
#include "lib/memory.h"
#include "view/linestate.h"
#include "view/linkindex.h"
#include "view/parahint.h"
#include "view/services.h"
#include "view/viewhost.h"
#include "view/widthcache.h"

namespace {

// Taking the pointer by reference lets the view's own field become null, so no stale address stays
// behind.
template <typename T>
void ViewRelease(T*& field) {
    MemFree(field);
    field = nullptr;
}

void ViewFreeStacks(PageView* view) {
    // The loop covers the capacity, not just the depth, so whoever pops an entry and destroys its
    // font must also clear owned, or the font would be destroyed twice here.
    for (int32_t i = 0; i < view->fontCapacity; ++i)
        if (view->fontStack[i].owned) xvt_font_destroy(view->fontStack[i].font);
    ViewRelease(view->fontStack);
    view->fontDepth = view->fontCapacity = 0;
    ViewRelease(view->emphBits);
    ViewRelease(view->emphColor);
    ViewRelease(view->emphSizeIndex);
    ViewRelease(view->emphBaseSize);
    view->emphDepth = view->emphCapacity = 0;
}

// The tree these positions pointed into is gone: from now on their points
// count, as after a new layout, never the freed paragraphs.
void ViewForgetParas(TextPos& pos) {
    pos.flags &= uint16_t(~(POS_GEOMETRY_VALID | POS_PARA_VALID));
    pos.vpara = nullptr;
}

}  // namespace

// Fields not set here, such as root, the arrays and their counts, have to start as zero, because
// PageWinClearView reads them even in a view that was never laid out.
PageView* PageWinCreateView(Doc* doc) {
    auto* view = static_cast<PageView*>(myalloc(sizeof(PageView)));
    view->tag = PAGEVIEW_TAG;
    view->styleSheet = StyleDefault;
    if (doc) {
        view->doc = doc;
        ViewDocFields fields = ViewDocRead(doc);
        // The old head is kept as the next view before docSetViews replaces it; otherwise the rest
        // of the list would be lost.
        view->nextView = fields.views;
        ViewHostGet().docSetViews(doc, view);
        view->styleSheet = fields.styleSheet;
    }
    view->selection.start.flags = POS_COLLAPSED;
    view->caret.y = 18;
    view->scaleX = view->scaleY = 1;
    view->resolutionX = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_PPI_X));
    view->resolutionY = int32_t(xvt_vobj_get_attr(NULL_WIN, ATTR_PPI_Y));
    view->outlineMarker = -1;
    view->flags = VIEW_ANCHORS_CHANGED;
    return view;
}

PageView* PageWinViewOf(WINDOW window) {
    if (!window) return nullptr;
    return reinterpret_cast<PageView*>(xvt_vobj_get_data(window));
}

void PageWinUnlinkView(PageView* view) {
    Doc* doc = view->doc;
    if (!doc) return;
    PageView* first = ViewDocRead(doc).views;
    // The Doc holds the head, so removing it goes through the host; a later view is removed by
    // changing its predecessor's link.
    if (first == view) {
        ViewHostGet().docSetViews(doc, view->nextView);
        view->nextView = nullptr;
        return;
    }
    // A view not found in the list keeps its nextView, which in a print view leads to the screen
    // view.
    for (PageView* before = first; before; before = before->nextView) {
        if (before->nextView != view) continue;
        before->nextView = view->nextView;
        view->nextView = nullptr;
        return;
    }
}

void PageWinClearView(PageView* view, bool keepControls) {
    ViewFreeVParaList(view->root, keepControls);
    view->root = nullptr;
    ViewFreeParaRuns(view);
    // The strings go before the array that holds their only pointers; the hotspots below follow
    // the same order.
    for (int32_t i = 0; i < view->anchorCount; ++i) MemFree(view->anchors[i].name);
    ViewRelease(view->anchors);
    view->anchorCount = view->anchorCapacity = 0;
    for (int32_t i = 0; i < view->hotspotCount; ++i) {
        MemFree(view->hotspots[i].url);
        MemFree(view->hotspots[i].href);
    }
    ViewRelease(view->hotspots);
    view->hotspotCount = view->hotspotCapacity = 0;
    // It pointed into the array just freed.
    view->hoverHotspot = nullptr;
    ViewLinkIndexFree(view);
    // A link left open at the end of the last layout still owns its strings.
    ViewRelease(view->openLinkUrl);
    ViewRelease(view->openLinkHref);
    view->openLinkElem = nullptr;
    view->openLinkMarker = nullptr;
    ViewRelease(view->editSnapshot.following);
    view->editSnapshot.followingCount = view->editSnapshot.followingCapacity = 0;
    ViewRelease(view->editSnapshot.rangeCopy);
    view->editSnapshot.rangeCopyCapacity = 0;
    view->editSnapshot.rangePara = nullptr;
    ViewFreeStacks(view);
    ViewRelease(view->armedLink);
    // These three point into the freed tree without owning anything, so they are only reset.
    view->lastFormPara = nullptr;
    view->foundPara = nullptr;
    view->breakingPara = nullptr;
    ViewForgetParas(view->selection.start);
    ViewForgetParas(view->selection.end);
    ViewForgetParas(view->caret);
    ViewForgetParas(view->anchor);
}

void PageWinFreeView(PageView* view, bool keepControls) {
    // Unlinking comes first, while doc and nextView are intact, so the Doc's list no longer leads
    // to a view being taken apart.
    PageWinUnlinkView(view);
    PageWinClearView(view, keepControls);
    // The request and the URL text are not layout results: they outlive a clear and are freed only
    // with the view.
    FormFree(view->pendingRequest);
    MemFree(view->savedUrlField);
    ViewHostGet().viewFreed(view);
    // A view made later at the same address must not meet this one's lines.
    ViewForgetLineStateOfView(view);
    ViewHintForgetView(view);
    ImageForgetView(view);
    ViewWidthCacheForget(view);
    MemFree(view);
}

PageWinTools* PageWinCreateTools() {
    auto* tools = static_cast<PageWinTools*>(myalloc(sizeof(PageWinTools)));
    tools->toolFlags = TOOLS_SELECT_ALL;
    return tools;
}

void PageWinFreeTools(PageWinTools* tools) {
    if (!tools) return;
    if (tools->offscreen) xvt_pmap_destroy(tools->offscreen);
    if (tools->backgroundPixmap) xvt_pmap_destroy(tools->backgroundPixmap);
    MemFree(tools->optionFlags);
    MemFree(tools);
}

// The null test matters for a view just made: both its windows are still null and would compare
// equal.
bool PageWinIsPrintView(const PageView* view) { return view->window && view->window == view->viewWindow; }
