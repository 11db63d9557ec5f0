/*
 * Records where links and anchors land while lines are placed. At most one link is open in a view,
 * and a non-null openLinkUrl is what marks it. ViewOpenLink stores its address and start; each
 * line's end records the part on that line, the next line's start moves the open area there, and
 * ViewCloseLink records the last part. A link opened at 100, broken at 300, restarted at 10 and
 * closed at 80 gives the areas 100 to 300 and 10 to 80.
 */
#include "view/hotspot.h"

#include <string>

#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/url.h"
#include "view/arraygrow.h"
#include "view/linkindex.h"
#include "view/pageview.h"
#include "view/viewhost.h"

namespace {

constexpr int32_t HOTSPOT_STEP = 20;
constexpr int32_t ANCHOR_STEP = 5;

// The marker must point into elem's text. A missing element, text or marker gives 0, the same as a
// marker at the very start.
int32_t MarkerOffset(const Elem* elem, const char* marker) {
    return elem && elem->text && marker ? int32_t(marker - elem->text) : 0;
}

// The null matters as much as the free: the line functions take a non-null openLinkUrl for an open
// link.
void LinkRelease(char*& field) {
    MemFree(field);
    field = nullptr;
}

}  // namespace

void ViewAddHotspot(PageView* view, const char* url, const char* href, const char* marker, Elem* elem,
                    uint16_t flags, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (view->hotspotCount == view->hotspotCapacity) {
        int32_t grown = ViewGrownCapacity(view->hotspotCapacity, HOTSPOT_STEP);
        // The hover pointer points into the array, which may move.
        ptrdiff_t hover = view->hoverHotspot ? view->hoverHotspot - view->hotspots : -1;
        ViewGrowArray(&view->hotspots, view->hotspotCapacity, grown);
        view->hotspotCapacity = grown;
        if (hover >= 0) view->hoverHotspot = view->hotspots + hover;
    }
    Hotspot& spot = view->hotspots[view->hotspotCount++];
    spot.top = top;
    spot.bottom = bottom;
    spot.left = left;
    spot.right = right;
    spot.url = StrDup(url ? url : "");
    spot.href = StrDup(href ? href : "");
    spot.elem = elem;
    spot.offset = MarkerOffset(elem, marker);
    spot.flags = flags;
    // Comes after the count and every field are set, so that the index meets a finished entry.
    ViewLinkIndexAddedHotspot(view);
}

void ViewAddAnchor(PageView* view, const char* name, int32_t y, Elem* elem, const char* marker) {
    if (!name || !*name) return;
    if (view->anchorCount == view->anchorCapacity) {
        int32_t grown = ViewGrownCapacity(view->anchorCapacity, ANCHOR_STEP);
        ViewGrowArray(&view->anchors, view->anchorCapacity, grown);
        view->anchorCapacity = grown;
    }
    AnchorEntry& anchor = view->anchors[view->anchorCount++];
    anchor.name = StrDup(name);
    anchor.y = y;
    anchor.elem = elem;
    anchor.offset = MarkerOffset(elem, marker);
    view->flags |= VIEW_ANCHORS_CHANGED;
    ViewLinkIndexAddedAnchor(view);
}

// A null href changes only the position, which is how an open link moves to a new line. An href
// passed in must not be the view's own openLinkHref, which is freed before href is read.
void ViewOpenLink(PageView* view, const char* href, int32_t x, int32_t top, int32_t bottom, const char* marker,
                  Elem* elem) {
    if (href) {
        LinkRelease(view->openLinkUrl);
        LinkRelease(view->openLinkHref);
        const Doc* doc = view->doc;
        std::string url, fragment;
        // Sized from the inputs: a cut address would follow another link, a
        // cut fragment scroll to another place.
        if (!UrlResolveString(href, doc ? ViewDocRead(doc).url : nullptr, doc ? ViewDocRead(doc).baseHref : nullptr, url, &fragment))
            url = href;
        if (!fragment.empty()) url += "#" + fragment;
        view->openLinkUrl = StrDup(url.c_str());
        view->openLinkHref = StrDup(href);
        view->openLinkMarker = marker;
        view->openLinkElem = elem;
    }
    view->openLinkX = x;
    view->openLinkTop = top;
    view->openLinkBottom = bottom;
}

void ViewRestartLineLink(PageView* view, int32_t x, int32_t top, int32_t bottom) {
    if (view->openLinkUrl) ViewOpenLink(view, nullptr, x, top, bottom, nullptr, nullptr);
}

void ViewEndLineLink(PageView* view, int32_t x) {
    if (view->openLinkUrl) ViewCloseLink(view, x, false);
}

void ViewCloseLink(PageView* view, int32_t x, bool forget) {
    // A link opened exactly at a line's end, say at 300 with the line ending at 300, leaves
    // nothing there.
    if (view->openLinkUrl && x != view->openLinkX)
        ViewAddHotspot(view, view->openLinkUrl, view->openLinkHref, view->openLinkMarker, view->openLinkElem, 0,
                       view->openLinkX, x, view->openLinkTop, view->openLinkBottom);
    if (forget) {
        LinkRelease(view->openLinkUrl);
        LinkRelease(view->openLinkHref);
    }
}
