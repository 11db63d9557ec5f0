/*
 * Keeps each shown view's anchors, link areas and inline objects in step with edits to the text
 * they point into. Anchors and link areas sit in arrays of the view and are filtered by Elem,
 * while objects sit in arrays of VParas, so those are reached by climbing from the paragraph
 * through its containers. Dropping entries closes up the object arrays in place; moving them
 * rewrites only the Elem and the offset.
 */
#include "editor/viewentries.h"

#include "editor/shownviews.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

bool IsImage(const EmbeddedObj& obj) { return obj.kind == OBJ_IMAGE_INPUT || obj.kind == OBJ_IMAGE; }

// Drops the objects of the Elem for which drop answers true, keeping the
// array's order; the others see adjust.
template <typename Drop, typename Adjust>
void EditObjects(VPara* holder, const Elem* elem, Doc* doc, bool notify, Drop drop, Adjust adjust) {
    // Closes up the array in place: with A B C D and B dropped, kept stays at 1, so C moves to
    // slot 1 and D to slot 2, and the count becomes 3.
    int32_t kept = 0;
    for (int32_t i = 0; i < holder->objectCount; ++i) {
        EmbeddedObj& obj = holder->objects[i];
        // One holder's array can mix objects of several Elems, as a FORM's does, so those of other
        // Elems are kept as they are.
        if (obj.element == elem && drop(obj)) {
            if (notify && IsImage(obj)) SiteboxImageLinkRemoved(doc);
            ViewFreeEmbeddedObj(&obj, false);
            continue;
        }
        if (obj.element == elem) adjust(obj);
        if (kept != i) holder->objects[kept] = obj;
        ++kept;
    }
    holder->objectCount = kept;
}

// The VPara of the Elem, and each container around it holding objects (a
// FORM's fields; a FORM made another kind keeps those it had until its next
// layout), in turn.
template <typename Fn>
void ForEachObjectHolder(VPara* vpara, Fn fn) {
    if (!vpara) return;
    fn(vpara);
    // The first VPara is visited even without objects; of those around it, only FORMs and holders
    // that have some.
    for (VPara* v = vpara->parent; v; v = v->parent)
        if (v->objectCount || (v->elem && v->elem->code == TAG_FORM)) fn(v);
}

}  // namespace

void EditDropRangeEntries(Doc* doc, Elem* elem, int32_t offset, int32_t length) {
    if (!elem || length <= 0) return;
    // The range is half open. With offset 5 and length 3, after is 8: an entry at 4 stays, one at
    // 7 goes, one at 8 moves to 5.
    const int32_t after = offset + length;
    bool notify = true;
    EditForEachShownView(doc, [&](PageView* view) {
        auto inRange = [&](int32_t at) { return at >= offset && at < after; };
        ViewEditAnchorsOf(view, elem, [&](AnchorEntry& a) {
            if (inRange(a.offset)) return false;
            if (a.offset >= after) a.offset -= length;
            return true;
        });
        ViewEditHotspotsOf(view, elem, [&](Hotspot& h) {
            if (inRange(h.offset)) {
                if (notify) SiteboxLinkRemoved(doc);
                return false;
            }
            if (h.offset >= after) h.offset -= length;
            return true;
        });
        ForEachObjectHolder(EditVParaOf(view, elem), [&](VPara* holder) {
            EditObjects(
                holder, elem, doc, notify, [&](const EmbeddedObj& obj) { return inRange(obj.tagOffset); },
                [&](EmbeddedObj& obj) {
                    if (obj.tagOffset >= after) obj.tagOffset -= length;
                });
        });
        // The same link or image has an entry in each view showing it, so only the first view's
        // pass reports its removal.
        notify = false;
    });
}

void EditDropVParaEntries(PageView* view, VPara* vpara, int notify) {
    if (!view || !vpara) return;
    Doc* doc = view->doc;
    Elem* elem = vpara->elem;
    if (elem) {
        ViewEditAnchorsOf(view, elem, [](AnchorEntry&) { return false; });
        ViewEditHotspotsOf(view, elem, [&](Hotspot&) {
            if (notify) SiteboxLinkRemoved(doc);
            return false;
        });
    }
    // A FORM's array also holds the objects of Elems inside it, so all are freed whatever their
    // element, and the containers around it are not searched.
    if (elem && elem->code == TAG_FORM) {
        for (int32_t i = 0; i < vpara->objectCount; ++i) ViewFreeEmbeddedObj(&vpara->objects[i], false);
        vpara->objectCount = 0;
        if (notify) SiteboxLinkRemoved(doc);
        return;
    }
    // The objects may lie in a container's array instead of this VPara's own; left there, they
    // would still name an Elem whose VPara is going.
    ForEachObjectHolder(vpara, [&](VPara* holder) {
        EditObjects(
            holder, elem, doc, notify != 0, [](const EmbeddedObj&) { return true; }, [](EmbeddedObj&) {});
    });
}

// With offset 10, an entry at 14 goes to 4 in the new Elem. Taking it back with no Elem and offset
// -10 makes 4 into 14 again.
void EditMoveEntries(Doc* doc, Elem* elem, int32_t offset, Elem* to) {
    EditForEachShownView(doc, [&](PageView* view) {
        bool moved = false;
        for (int32_t i = 0; i < view->anchorCount; ++i) {
            AnchorEntry& a = view->anchors[i];
            if (a.name && a.elem == elem && a.offset >= offset) {
                a.elem = to;
                a.offset -= offset;
                moved = true;
            }
        }
        for (int32_t i = 0; i < view->hotspotCount; ++i) {
            Hotspot& h = view->hotspots[i];
            if (h.url && h.elem == elem && h.offset >= offset) {
                h.elem = to;
                h.offset -= offset;
                moved = true;
            }
        }
        // The index of the entries by Elem is made again from the arrays.
        if (moved) ViewLinkIndexFree(view);
        // A detached entry has no Elem to find its paragraph by, so the FORM is then sought from
        // the new Elem. The objects stay in that FORM's array.
        VPara* form = FormCtlFormOf(EditVParaOf(view, elem ? elem : to));
        for (int32_t i = 0; form && i < form->objectCount; ++i) {
            EmbeddedObj& obj = form->objects[i];
            if (obj.element == elem && obj.tagOffset >= offset) {
                obj.element = to;
                obj.tagOffset -= offset;
            }
        }
    });
}
