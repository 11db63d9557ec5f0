/*
 * Changes a paragraph's kind, lifts a container's children into its place, or puts a container
 * around a run of siblings, keeping the Elem tree and the shown views' VPara trees in step.
 * ParaSetKind, ParaUnwrap and ParaWrap pick the first shown view and hand over to the InView
 * forms. Those bracket the change with ViewBeforeEdit, ViewRelayoutEdit and ViewAfterEdit on one
 * range, then record the undo step. Where the tree's shape changes, the Elems are renumbered
 * before the relayout and the undo record, which stores the new numbers.
 */
#include "editor/parawrap.h"

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/shownviews.h"
#include "editor/undo.h"
#include "lib/error.h"
#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "view/services.h"

namespace {

// The link that points at the node among its siblings: the previous
// sibling's next, the parent's first child, or the head of the top list.
template <typename Node, typename Head, typename FirstOf>
Node** LinkOf(Node* node, Head** head, FirstOf firstOf) {
    Node** link = node->parent ? &firstOf(node->parent) : head;
    while (*link && *link != node) link = &(*link)->next;
    // Null means the node is not in the list its parent or the head leads to; callers then give up
    // before changing any link.
    return *link ? link : nullptr;
}
Elem** ElemLink(Doc* doc, Elem* e) {
    return LinkOf(e, &doc->root, [](Elem* p) -> Elem*& { return p->children; });
}
VPara** VParaLink(PageView* view, VPara* v) {
    return LinkOf(v, &view->root, [](VPara* p) -> VPara*& { return p->firstChild; });
}

// Null when no view is shown: the Doc-level calls then change nothing and record no undo step.
PageView* FirstShownView(Doc* doc) {
    PageView* first = nullptr;
    EditForEachShownView(doc, [&](PageView* v) {
        if (!first) first = v;
    });
    return first;
}

// From the start of the first leaf below first to the end of the last leaf
// below last.
Selection SpanOf(VPara* first, VPara* last) {
    Selection range{};
    VPara* a = ViewFirstLeaf(first);
    VPara* b = ViewLastLeaf(last);
    range.start = EditPosAt(a, 0);
    // The end offset is the last leaf's whole text length, or 0 when there is no leaf or it has no
    // Elem.
    range.end = EditPosAt(b, b && b->elem ? b->elem->length : 0);
    return range;
}

}  // namespace

void ParaSetKindInView(PageView* view, VPara* vpara, int kind, int side) {
    if (!view || !view->doc || !vpara || !vpara->elem || vpara->elem->code == kind) return;
    Doc* doc = view->doc;
    Elem* elem = vpara->elem;
    SelHide(view, &view->selection);
    Selection range{};
    SelSpanVPara(vpara, &range);
    ViewBeforeEdit(doc, &range);
    const int old = elem->code;
    elem->code = TagCode(kind);
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, 1);
    // The tree keeps its shape here, so the paragraph's number is still right without renumbering;
    // the old kind is what undo needs.
    UndoAddParaKind(doc, side, elem->index, old);
    DocSetModified(doc, 1);
}

void ParaSetKind(Doc* doc, Elem* elem, int kind, int side) {
    PageView* view = FirstShownView(doc);
    if (view) ParaSetKindInView(view, EditVParaOf(view, elem), kind, side);
}

void UnwrapVParas(PageView* view, Elem* container, int notify) {
    VPara* k = EditVParaOf(view, container);
    if (!k || !k->firstChild) return;
    VPara** link = VParaLink(view, k);
    if (!link) return;
    VPara* first = k->firstChild;
    VPara* last = first;
    for (VPara* c = first; c; c = c->next) {
        c->parent = k->parent;
        last = c;
    }
    // With siblings A, K, D and K holding B and C, C now leads to D and K to B. Freeing K puts its
    // next into A's link, which gives A, B, C, D. K's firstChild must be null by then, or B and C
    // would go as its subtree.
    last->next = k->next;
    k->next = first;
    k->firstChild = nullptr;
    TextPos refuge = EditPosAt(ViewFirstLeaf(first), 0);
    // The link then takes the container's next: its first former child.
    EditFreeVPara(view, link, k, notify, &refuge);
}

void UnwrapElem(Doc* doc, Elem* container) {
    Elem** link = ElemLink(doc, container);
    if (!link || !container->children) return;
    Elem* first = container->children;
    Elem* last = first;
    for (Elem* c = first; c; c = c->next) {
        c->parent = container->parent;
        last = c;
    }
    last->next = container->next;
    *link = first;
    // Both links are cut before the free, because the children and the following siblings live on
    // in the tree.
    container->children = nullptr;
    container->next = nullptr;
    ElemFreeList(container);
}

void ParaUnwrapInView(PageView* view, VPara* container, int side) {
    if (!view || !view->doc || !container || !container->elem || !container->firstChild) return;
    Doc* doc = view->doc;
    Elem* k = container->elem;
    if (!k->children) return;
    Elem* first = k->children;
    Elem* last = first;
    while (last->next) last = last->next;
    // Kind and attributes are read now, since UnwrapElem frees the container.
    const int kind = k->code;
    // Undo wraps the children again in a container of this kind, which
    // takes these attributes back (a list's TYPE, a quote's CLASS).
    char* attributes = k->attributes ? StrDup(k->attributes) : nullptr;
    SelHide(view, &view->selection);
    Selection range{};
    SelSpanVPara(container, &range);
    ViewBeforeEdit(doc, &range);
    // The views' paragraphs go first: freeing one reads its Elem.
    EditForEachShownView(doc, [&](PageView* v) { UnwrapVParas(v, k, v == view); });
    UnwrapElem(doc, k);
    EditRenumberElems(doc);
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &range, 1);
    // These are the numbers after the unwrap: a container numbered 5 with leaf children 6 and 7
    // leaves them as 5 and 6.
    UndoAddUnwrap(doc, side, first->index, last->index, kind, attributes);
    DocSetModified(doc, 1);
}

void ParaUnwrap(Doc* doc, Elem* container, int side) {
    PageView* view = FirstShownView(doc);
    if (view) ParaUnwrapInView(view, EditVParaOf(view, container), side);
}

// The last Elem must be first itself or a later sibling, as the loop stops nowhere else. The
// container's index stays -1 until the caller renumbers.
Elem* WrapElems(Doc* doc, Elem* first, Elem* last, int kind) {
    Elem** link = ElemLink(doc, first);
    if (!link) return nullptr;
    Elem* c = ElemNewPara();
    c->code = TagCode(kind);
    c->index = -1;
    c->parent = first->parent;
    *link = c;
    c->children = first;
    for (Elem* e = first;; e = e->next) {
        e->parent = c;
        if (e == last) break;
    }
    // Done only after the loop, which walks the run by the same next links; last is then cut off
    // so that the container's children end with it.
    c->next = last->next;
    last->next = nullptr;
    return c;
}

// Finds last by walking on from first's VPara. A view lacking either one is left as it was.
void WrapVParas(PageView* view, Elem* container, Elem* first, Elem* last) {
    VPara* f = EditVParaOf(view, first);
    VPara* l = f;
    while (l && l->elem != last) l = l->next;
    if (!f || !l) return;
    VPara** link = VParaLink(view, f);
    if (!link) return;
    auto* c = static_cast<VPara*>(myalloc(sizeof(VPara)));
    c->elem = container;
    c->parent = f->parent;
    ViewJoinRunOf(c, f);
    c->y = f->y;
    *link = c;
    c->firstChild = f;
    for (VPara* v = f;; v = v->next) {
        v->parent = c;
        if (v == l) break;
    }
    c->next = l->next;
    l->next = nullptr;
}

void ParaWrapInView(PageView* view, VPara* first, VPara* last, int kind, int side, bool emptySelection,
                    const char* attributes) {
    if (!view || !view->doc || !first || !last || !first->elem || !last->elem) return;
    Doc* doc = view->doc;
    // A shared parent is not enough: last must also be reachable from first, so a run given
    // backwards is refused too.
    bool siblings = first->parent == last->parent;
    if (siblings) {
        VPara* v = first;
        while (v && v != last) v = v->next;
        siblings = v == last;
    }
    if (!siblings) {
        InternalError("Wrapped paragraphs are not siblings");
        return;
    }
    Elem* f = first->elem;
    Elem* l = last->elem;
    Selection range = SpanOf(first, last);
    ViewBeforeEdit(doc, &range);
    Elem* container = WrapElems(doc, f, l, kind);
    if (!container) return;
    if (attributes && *attributes) container->attributes = StrDup(attributes);
    EditForEachShownView(doc, [&](PageView* v) { WrapVParas(v, container, f, l); });
    EditRenumberElems(doc);
    Selection& sel = view->selection;
    if (emptySelection)
        sel.start.flags |= POS_COLLAPSED;
    else
        sel.start.flags &= uint16_t(~POS_COLLAPSED);
    // The first VPara's parent is now the new container's, so the range grows to start there and
    // the relayout takes in the container.
    VPara* vc = first->parent;
    range.start = EditPosAt(vc, 0);
    ViewRelayoutEdit(doc, &range);
    sel.start.flags &= uint16_t(~POS_GEOMETRY_VALID);
    sel.end.flags &= uint16_t(~POS_GEOMETRY_VALID);
    ViewAfterEdit(doc, &range, 1);
    // After renumbering, the container has the number first had: wrapping leaves 3 and 4 makes the
    // container 3 and the leaves 4 and 5.
    UndoAddWrap(doc, side, container->index);
    DocSetModified(doc, 1);
}

void ParaWrap(Doc* doc, int32_t first, int32_t last, int kind, int side) {
    PageView* view = FirstShownView(doc);
    if (!view) return;
    VPara* f = ViewFindVPara(view, nullptr, first);
    VPara* l = ViewFindVPara(view, f, last);
    // Passing the view's present collapsed flag leaves its selection empty or not, as it was.
    ParaWrapInView(view, f, l, kind, side, view->selection.start.flags & POS_COLLAPSED);
}
