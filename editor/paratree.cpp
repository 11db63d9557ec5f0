#include "editor/paratree.h"

#include <type_traits>

#include "editor/selwalk.h"
#include "editor/shownviews.h"
#include "editor/viewentries.h"
#include "lib/error.h"
#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "view/services.h"

namespace {

constexpr int32_t NEW_PARA_BLOCK = 10;

// The node after n in a pre-order walk of top's subtree; null past its end.
template <typename Node, typename Children>
Node* NextInSubtree(Node* n, const std::type_identity_t<Node>* top, Children children) {
    if (Node* first = children(n)) return first;
    while (n != top && !n->next) n = n->parent;
    return n == top ? nullptr : n->next;
}
Elem* ElemChildren(const Elem* e) { return e->children; }
VPara* VParaChildren(const VPara* v) { return v->firstChild; }

Elem* NextInPreorder(Elem* e) {
    if (e->children) return e->children;
    while (e && !e->next) e = e->parent;
    return e ? e->next : nullptr;
}

// A zeroed VPara for the Elem, linked after the VPara given, or else as
// the first child of the parent, or else at the head of the view's list.
VPara* LinkNewVPara(PageView* view, Elem* elem, VPara* parent, VPara* after) {
    auto* v = static_cast<VPara*>(myalloc(sizeof(VPara)));
    v->elem = elem;
    v->parent = parent;
    ViewJoinRunAfter(v, after, parent, view->root);
    if (after) {
        v->next = after->next;
        after->next = v;
        v->y = after->y;
    } else if (parent) {
        v->next = parent->firstChild;
        parent->firstChild = v;
        v->y = parent->y;
    } else {
        v->next = view->root;
        view->root = v;
    }
    return v;
}

// The VPara of the Elem the insertion is made at: the hint first.
VPara* InsertionPoint(PageView* view, const Elem* elem) {
    if (view->foundPara && view->foundPara->elem == elem) return view->foundPara;
    return ViewFindVParaByElem(view, elem);
}

// Sets the new paragraph's format at once, as layout would.
void SetFormat(PageView* view, VPara* v) { ViewPopParaStyle(view, ViewSetParaFormat(view, v)); }

// The positions of the view that stood on from move onto to.
void MovePositions(PageView* view, const VPara* from, VPara* to) {
    for (TextPos* p : {&view->selection.start, &view->selection.end, &view->caret}) {
        if (p->vpara != from) continue;
        p->vpara = to;
        p->flags = uint16_t((p->flags | POS_PARA_VALID) & ~POS_GEOMETRY_VALID);
    }
}

// Mirrors the Elem's subtree with VParas under parent after after (see
// LinkNewVPara); the one made for last, when met, goes to *made.
VPara* MirrorSubtree(PageView* view, Elem* top, VPara* parent, VPara* after, const Elem* last, VPara** made) {
    VPara* topV = LinkNewVPara(view, top, parent, after);
    if (top == last) *made = topV;
    Elem* e = top;
    VPara* v = topV;
    for (;;) {
        if (e->children) {
            e = e->children;
            v = LinkNewVPara(view, e, v, nullptr);
        } else {
            while (e != top && !e->next) {
                e = e->parent;
                v = v->parent;
            }
            if (e == top) break;
            e = e->next;
            v = LinkNewVPara(view, e, v->parent, v);
        }
        if (e == last) *made = v;
    }
    return topV;
}

// The removal walk over one of the two trees, from the start paragraph:
// the leading children whose subtrees end by the last number go, a child
// that holds it is descended into, then the following siblings that end by
// it go, climbing when none is left; it stops at the first paragraph
// numbered beyond it.
template <typename Tree>
void RemoveRange(typename Tree::Node* start, int32_t last, Tree& tree) {
    using Node = typename Tree::Node;
    Node* cur = start;
    for (;;) {
        for (;;) {
            Node* child;
            while ((child = tree.FirstChild(cur)) && tree.EndsBy(child, last)) tree.FreeFirstChild(cur);
            if (!child) break;
            if (tree.Index(child) > last) return;
            cur = child;
        }
        for (;;) {
            Node* next;
            while ((next = tree.Next(cur)) && tree.EndsBy(next, last)) tree.FreeNext(cur);
            if (next) {
                if (tree.Index(next) > last) return;
                cur = next;
                break;
            }
            cur = tree.Parent(cur);
            if (!cur) return;
        }
    }
}

struct ElemTree {
    using Node = Elem;
    Doc* doc;
    Elem* FirstChild(Elem* e) { return e->children; }
    Elem* Next(Elem* e) { return e->next; }
    Elem* Parent(Elem* e) { return e->parent; }
    int32_t Index(Elem* e) { return e->index; }
    bool EndsBy(Elem* e, int32_t last) { return ElemSubtreeEndsBy(e, last); }
    void FreeFirstChild(Elem* e) { EditFreeElem(doc, nullptr, e->children); }
    void FreeNext(Elem* e) { EditFreeElem(doc, e, e->next); }
};

int32_t IndexOf(const VPara* v) { return v->elem ? v->elem->index : -1; }

struct VParaTree {
    using Node = VPara;
    PageView* view;
    int notify;
    const TextPos* refuge;
    VPara* FirstChild(VPara* v) { return v->firstChild; }
    VPara* Next(VPara* v) { return v->next; }
    VPara* Parent(VPara* v) { return v->parent; }
    int32_t Index(VPara* v) { return IndexOf(v); }
    bool EndsBy(VPara* top, int32_t last) {
        for (VPara* v = top; v; v = NextInSubtree(v, top, VParaChildren))
            if (IndexOf(v) > last) return false;
        return true;
    }
    void FreeFirstChild(VPara* v) { EditFreeVPara(view, &v->firstChild, v->firstChild, notify, refuge); }
    void FreeNext(VPara* v) { EditFreeVPara(view, &v->next, v->next, notify, refuge); }
};

}  // namespace

Elem* ElemNewPara() {
    auto* e = static_cast<Elem*>(myalloc(sizeof(Elem)));
    e->code = TAG_P;
    e->text = static_cast<char*>(myalloc(NEW_PARA_BLOCK));
    e->capacity = NEW_PARA_BLOCK;
    return e;
}

void EditRenumberElems(Doc* doc) {
    if (!doc) return;
    int32_t index = 0;
    for (Elem* e = doc->root; e; e = NextInPreorder(e)) e->index = index++;
}

void EditRenumberElemsFrom(Elem* from) {
    if (!from) return;
    int32_t index = from->index;
    for (Elem* e = from; e; e = NextInPreorder(e)) e->index = index++;
}

void InsertParaAfter(Elem* elem, Elem* prev, Doc* doc) {
    EditForEachShownView(doc, [&](PageView* view) {
        VPara* before = InsertionPoint(view, prev);
        if (!before) {
            InternalError("vprev==NULL in InsertParaAfter");
            view->foundPara = nullptr;
            return;
        }
        view->foundPara = LinkNewVPara(view, elem, before->parent, before);
    });
}

void InsertParaUnder(Elem* elem, Elem* parent, Doc* doc, int format) {
    EditForEachShownView(doc, [&](PageView* view) {
        VPara* above = InsertionPoint(view, parent);
        if (!above) {
            InternalError("vpar==NULL in InsertParaUnder");
            view->foundPara = nullptr;
            return;
        }
        VPara* v = LinkNewVPara(view, elem, above, nullptr);
        if (format) {
            SetFormat(view, v);
            MovePositions(view, above, v);
        }
        view->foundPara = v;
    });
}

void InsertParaFirst(Elem* elem, Doc* doc, int format) {
    EditForEachShownView(doc, [&](PageView* view) {
        VPara* v = LinkNewVPara(view, elem, nullptr, nullptr);
        if (format) {
            SetFormat(view, v);
            MovePositions(view, nullptr, v);
        }
        view->foundPara = v;
    });
}

VPara* CreateVParas(PageView* view, Elem* prev, Elem* last) {
    if (!view || !view->doc) return nullptr;
    Doc* doc = view->doc;
    VPara* result = nullptr;
    for (PageView* w = doc->views; w; w = w->nextView) {
        // A view not laid out is laid out whole when it is shown.
        if (!w->root) continue;
        VPara* before = nullptr;
        if (prev) {
            before = ViewFindVParaByElem(w, prev);
            if (!before) {
                InternalError("Couldn't find initial vpara in CreateVParas");
                continue;
            }
        }
        // The new Elems run up to the one the old next VPara lays out.
        VPara* kept = before ? before->next : w->root;
        const Elem* oldNext = kept ? kept->elem : nullptr;
        VPara* made = nullptr;
        VPara* after = before;
        VPara* parent = before ? before->parent : nullptr;
        for (Elem* e = prev ? prev->next : doc->root; e && e != oldNext; e = e->next) {
            after = MirrorSubtree(w, e, parent, after, last, &made);
            if (made) break;
        }
        if (w == view) result = made;
    }
    if (!result) InternalError("Couldn't find final vpara in CreateVParas");
    return result;
}

void EditFreeElem(Doc* doc, Elem* prevSibling, Elem* elem) {
    if (!elem) return;
    Elem** link = prevSibling ? &prevSibling->next : elem->parent ? &elem->parent->children : doc ? &doc->root : nullptr;
    if (!link || *link != elem) {
        InternalError("Elem not linked where EditFreeElem looked");
        return;
    }
    *link = elem->next;
    elem->next = nullptr;
    ElemFreeList(elem);
}

void EditFreeVPara(PageView* view, VPara** link, VPara* vpara, int notify, const TextPos* refuge) {
    if (!vpara) return;
    if (link && *link == vpara) *link = vpara->next;
    for (VPara* v = vpara; v; v = NextInSubtree(v, vpara, VParaChildren)) {
        EditDropVParaEntries(view, v, notify);
        // A link left open at a paragraph's end (an A never closed) must not
        // name the paragraph's Elem at the next layout: it goes with it.
        if (v->elem && v->elem == view->openLinkElem) {
            ViewCloseLink(view, view->openLinkX, true);
            view->openLinkElem = nullptr;
            view->openLinkMarker = nullptr;
        }
    }
    auto inside = [&](const TextPos& p) { return p.vpara && VParaIsAncestor(vpara, p.vpara); };
    // A position cannot stay in text that is gone: it goes to the refuge,
    // and the selection collapses there.
    TextPos place{};
    if (refuge) place = *refuge;
    place.flags = uint16_t((place.flags | POS_PARA_VALID) & ~(POS_GEOMETRY_VALID | POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    if (inside(view->caret) || inside(view->selection.start) || inside(view->selection.end)) {
        view->caret = view->selection.end = view->selection.start = place;
        view->selection.start.flags |= POS_COLLAPSED;
    }
    EditForEachViewPos(view, [&](TextPos& p) {
        if (inside(p)) p = place;
    });
    for (VPara** hint : {&view->foundPara, &view->breakingPara, &view->lastFormPara})
        if (*hint && VParaIsAncestor(vpara, *hint)) *hint = nullptr;
    ViewFreeVPara(vpara, false);
}

bool ElemSubtreeEndsBy(const Elem* top, int32_t last) {
    for (const Elem* e = top; e; e = NextInSubtree(e, top, ElemChildren))
        if (e->index > last) return false;
    return true;
}

void EditRemoveElemRange(Doc* doc, const Selection* sel) {
    if (!doc || !sel || !sel->start.vpara || !sel->end.vpara) return;
    Elem* start = sel->start.vpara->elem;
    Elem* end = sel->end.vpara->elem;
    if (!start || !end) return;
    const int32_t last = end->index;
    bool first = true;
    EditForEachShownView(doc, [&](PageView* view) {
        view->foundPara = nullptr;
        VPara* from = EditVParaOf(view, start);
        if (!from) return;  // out of step with the tree: laid out whole
        TextPos refuge{};
        refuge.vpara = from;
        refuge.offset = sel->start.offset;
        refuge.flags = POS_PARA_VALID;
        VParaTree tree{view, first ? 1 : 0, &refuge};
        RemoveRange(from, last, tree);
        view->foundPara = nullptr;
        first = false;
    });
    ElemTree tree{doc};
    RemoveRange(start, last, tree);
}
