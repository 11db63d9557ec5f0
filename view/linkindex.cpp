/*
 * Keeps, for each of a view's two arrays, lists of entry positions by Elem, so that one Elem's
 * entries are edited without scanning the whole array. HotspotArray and AnchorArray supply what
 * differs, and the templates do the work for both. Edit looks the Elem up through Current, which
 * first rebuilds stale lists, and turns refused entries into holes. Compact then closes the holes
 * and rebuilds the lists, at once or, inside a batch, when the outermost one ends.
 */
#include "view/linkindex.h"

#include <unordered_map>
#include <vector>

#include "lib/memory.h"
#include "view/hotspot.h"
#include "view/pageview.h"

// Positions of one array's entries by Elem, each list in array order.
struct ViewLinkSide {
    std::unordered_map<const Elem*, std::vector<int32_t>> byElem;
    int32_t indexed = 0;  // the array's count the lists stand for
    bool holes = false;   // removed entries wait for the batch's end
};

// A new index has both counts at 0, so an array that already holds entries looks stale and is
// listed on its first look-up.
struct ViewLinkIndex {
    ViewLinkSide hotspots;
    ViewLinkSide anchors;
    int32_t batch = 0;
};

namespace {

// What sets a view's two arrays apart: where they are, how a removed entry
// is marked and freed.
struct HotspotArray {
    using Entry = Hotspot;
    static Entry* Items(PageView* v) { return v->hotspots; }
    static int32_t& Count(PageView* v) { return v->hotspotCount; }
    static ViewLinkSide& Side(ViewLinkIndex* index) { return index->hotspots; }
    static bool IsHole(const Entry& e) { return !e.url; }
    // The null url is what marks the entry as a hole. The hover pointer is dropped here because
    // the slot may later be taken by another entry.
    static void Release(PageView* v, Entry& e) {
        MemFree(e.url);
        MemFree(e.href);
        e.url = e.href = nullptr;
        if (v->hoverHotspot == &e) v->hoverHotspot = nullptr;
    }
    // The area under the pointer moves with its entry.
    static void Moved(PageView* v, Entry* from, Entry* to) {
        if (v->hoverHotspot == from) v->hoverHotspot = to;
    }
};

struct AnchorArray {
    using Entry = AnchorEntry;
    static Entry* Items(PageView* v) { return v->anchors; }
    static int32_t& Count(PageView* v) { return v->anchorCount; }
    static ViewLinkSide& Side(ViewLinkIndex* index) { return index->anchors; }
    static bool IsHole(const Entry& e) { return !e.name; }
    static void Release(PageView* v, Entry& e) {
        MemFree(e.name);
        e.name = nullptr;
        v->flags |= VIEW_ANCHORS_CHANGED;
    }
    static void Moved(PageView*, Entry*, Entry*) {}
};

ViewLinkIndex* IndexOf(PageView* view) {
    if (!view->linkIndex) view->linkIndex = new ViewLinkIndex();
    return view->linkIndex;
}

template <typename A>
void Rebuild(PageView* view, ViewLinkSide& side) {
    // Holes are skipped, so a rebuild in the middle of a batch never lists a freed entry.
    side.byElem.clear();
    typename A::Entry* items = A::Items(view);
    int32_t count = A::Count(view);
    for (int32_t i = 0; i < count; ++i)
        if (!A::IsHole(items[i])) side.byElem[items[i].elem].push_back(i);
    side.indexed = count;
}

// The side, rebuilt when its array's count changed without it.
template <typename A>
ViewLinkSide& Current(PageView* view) {
    ViewLinkSide& side = A::Side(IndexOf(view));
    // Only the counts are compared: code that reorders entries or changes their Elem without
    // changing the count would go unnoticed.
    if (side.indexed != A::Count(view)) Rebuild<A>(view, side);
    return side;
}

// Closes the holes up in one pass, keeping the order.
template <typename A>
void Compact(PageView* view, ViewLinkSide& side) {
    if (!side.holes) return;
    typename A::Entry* items = A::Items(view);
    // A reference, so that setting it below shortens the view's own array.
    int32_t& count = A::Count(view);
    int32_t kept = 0;
    // With five entries and holes at 1 and 3, entry 2 moves to 1, entry 4 to 2, and the count
    // becomes 3. An entry only moves down into a slot already visited, so none is overwritten
    // before it is read.
    for (int32_t i = 0; i < count; ++i) {
        if (A::IsHole(items[i])) continue;
        if (kept != i) {
            items[kept] = items[i];
            A::Moved(view, &items[i], &items[kept]);
        }
        ++kept;
    }
    count = kept;
    side.holes = false;
    // The moves have changed positions, so the old lists no longer fit.
    Rebuild<A>(view, side);
}

template <typename A>
void Added(PageView* view) {
    if (!view->linkIndex) return;  // made from the array when first needed
    ViewLinkSide& side = A::Side(view->linkIndex);
    int32_t count = A::Count(view);
    if (side.indexed != count - 1) return;  // stale already: rebuilt on the next look-up
    // The new position is the highest so far, so appending it keeps the list in array order.
    side.byElem[A::Items(view)[count - 1].elem].push_back(count - 1);
    side.indexed = count;
}

template <typename A, typename Keep>
void Edit(PageView* view, const Elem* elem, const Keep& keep) {
    ViewLinkSide& side = Current<A>(view);
    auto found = side.byElem.find(elem);
    if (found == side.byElem.end()) return;
    std::vector<int32_t>& positions = found->second;
    typename A::Entry* items = A::Items(view);
    size_t kept = 0;
    // Filters the list in place while keep runs. keep must not add or remove entries of this
    // array, since the list and the items pointer are held across the call.
    for (int32_t position : positions) {
        if (keep(items[position])) {
            positions[kept++] = position;
        } else {
            A::Release(view, items[position]);
            side.holes = true;
        }
    }
    positions.resize(kept);
    // No empty list stays behind, which lets ViewHasLinksOf answer from the mere presence of the
    // Elem. The positions reference is dead after this.
    if (positions.empty()) side.byElem.erase(found);
    if (view->linkIndex->batch == 0) Compact<A>(view, side);
}

}  // namespace

void ViewLinkIndexAddedHotspot(PageView* view) { Added<HotspotArray>(view); }
void ViewLinkIndexAddedAnchor(PageView* view) { Added<AnchorArray>(view); }

void ViewEditHotspotsOf(PageView* view, const Elem* elem, const std::function<bool(Hotspot&)>& keep) {
    Edit<HotspotArray>(view, elem, keep);
}

void ViewEditAnchorsOf(PageView* view, const Elem* elem, const std::function<bool(AnchorEntry&)>& keep) {
    Edit<AnchorArray>(view, elem, keep);
}

bool ViewHasLinksOf(PageView* view, const Elem* elem) {
    return Current<HotspotArray>(view).byElem.count(elem) || Current<AnchorArray>(view).byElem.count(elem);
}

void ViewRemoveLinksOf(PageView* view, const Elem* elem) {
    Edit<HotspotArray>(view, elem, [](Hotspot&) { return false; });
    Edit<AnchorArray>(view, elem, [](AnchorEntry&) { return false; });
}

// Works on the array directly and makes no index. An open batch stays open, since its depth is not
// touched.
void ViewClearHotspots(PageView* view) {
    for (int32_t i = 0; i < view->hotspotCount; ++i) {
        MemFree(view->hotspots[i].url);
        MemFree(view->hotspots[i].href);
    }
    view->hotspotCount = 0;
    view->hoverHotspot = nullptr;
    if (view->linkIndex) {
        view->linkIndex->hotspots.byElem.clear();
        view->linkIndex->hotspots.indexed = 0;
        view->linkIndex->hotspots.holes = false;
    }
}

// Makes the index if need be, because the depth is kept in it.
void ViewLinkBatchBegin(PageView* view) { ++IndexOf(view)->batch; }

void ViewLinkBatchEnd(PageView* view) {
    ViewLinkIndex* index = view->linkIndex;
    // An end without a begin does nothing; an inner end only lowers the depth, and the one that
    // brings it to 0 goes on to close the holes.
    if (!index || index->batch == 0 || --index->batch > 0) return;
    Compact<HotspotArray>(view, index->hotspots);
    Compact<AnchorArray>(view, index->anchors);
}

// The batch depth and the hole marks go with the index, so this belongs outside a batch.
void ViewLinkIndexFree(PageView* view) {
    delete view->linkIndex;
    view->linkIndex = nullptr;
}
