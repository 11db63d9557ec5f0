#include "view/layout.h"

#include <vector>

#include "kit/app.h"
#include "lib/lhtml/elem.h"
#include "lib/memory.h"
#include "view/embeddedobj.h"
#include "view/geometry.h"
#include "view/hotspot.h"
#include "view/linebreak.h"
#include "view/linkindex.h"
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/paraformat.h"
#include "view/vpara.h"

namespace {

// One sibling list being laid out.
struct ListWalk {
    VPara* parent;
    Elem* elem;        // the next Elem to lay out
    VPara* existing;   // the VPara it reuses
    VPara* previous;   // laid out last
    VPara* result;     // the list's first
    int32_t startY;
    int32_t y;
    VPara* open;       // whose children the list above waits for
    int openStyle;
};

// The link to the list's next VPara: after the one laid out last, or the
// list's first (the parent's first child, or the view's root).
VPara** NextLink(PageView* view, ListWalk& walk) {
    if (walk.previous) return &walk.previous->next;
    return walk.parent ? &walk.parent->firstChild : &view->root;
}

VPara* NewPara(PageView* view, ListWalk& walk) {
    auto* v = static_cast<VPara*>(myalloc(sizeof(VPara)));
    *NextLink(view, walk) = v;
    return v;
}

// The list is done: what is left of the old one goes.
VPara* EndList(PageView* view, ListWalk& walk) {
    if (VPara* leftover = walk.existing) {
        *NextLink(view, walk) = nullptr;
        ViewFreeVParaList(leftover, false);
    }
    return walk.result;
}

// A whole layout puts the paragraphs in new runs of VIEW_RUN_MEMBERS each, in
// document order; the old runs go once the walk is done (the VParas it has
// not reached yet still read their y through them).  Below a parent, a new
// VPara joins the run of the one before it.
struct RunMaker {
    PageView* view;
    bool whole;
    VParaRun* old = nullptr;
    VParaRun* last = nullptr;
    int32_t members = 0;

    RunMaker(PageView* v, const VPara* parent) : view(v), whole(!parent) {
        if (whole) {
            old = v->paraRuns;
            v->paraRuns = nullptr;
        } else {
            last = parent->y.Run();
        }
    }
    ~RunMaker() {
        if (!whole) return;
        VParaRun* made = view->paraRuns;
        view->paraRuns = old;
        ViewFreeParaRuns(view);
        view->paraRuns = made;
    }
    // The VPara at y joins the current run (a new one when it is full),
    // with its objects.
    void Place(VPara* v, int32_t y) {
        if (!whole) {
            if (!v->y.Run()) v->y.SetRun(last);
            last = v->y.Run();
            v->y = y;
            return;
        }
        if (!last || members >= VIEW_RUN_MEMBERS) {
            auto* r = static_cast<VParaRun*>(myalloc(sizeof(VParaRun)));
            r->base = y;
            r->next = nullptr;
            (last ? last->next : view->paraRuns) = r;
            last = r;
            members = 0;
        }
        ++members;
        v->y.SetRun(last);
        v->y = y;
        for (int32_t i = 0; i < v->objectCount; ++i) v->objects[i].y.SetRun(last);
    }
};

void Advance(ListWalk& walk, VPara* v) {
    walk.y = ViewAddClamped(walk.y, v->height);
    walk.existing = walk.existing ? walk.existing->next : nullptr;
    walk.previous = v;
    walk.elem = walk.elem->next;
}

}  // namespace

VPara* ViewLayoutParas(PageView* view, VPara* parent, Elem* first, int32_t y, ViewObjectMode mode) {
    // A link left open at the end of the last walk from the top points into
    // a text that may since have changed or gone: the page's first lines
    // start with no link open.
    if (!parent && view->openLinkUrl) ViewCloseLink(view, view->openLinkX, true);
    ViewLinkBatchBegin(view);
    ViewListNumbersBegin();
    RunMaker runs(view, parent);
    std::vector<ListWalk> walks;
    walks.push_back({parent, first, parent ? parent->firstChild : view->root, nullptr, nullptr, y, y, nullptr, 0});
    VPara* result = nullptr;
    bool ending = false;
    while (!walks.empty()) {
        ListWalk& walk = walks.back();
        // The session is ending: the rest of the page is left unlaid, each
        // list closed where it stands, so that the quit is not held up by
        // a page of a million lines.
        if (ending || (ending = KitAppSessionEnding())) walk.elem = nullptr;
        if (!walk.elem) {
            VPara* list = EndList(view, walk);
            int32_t height = ViewClamp32(int64_t(walk.y) - walk.startY);
            walks.pop_back();
            if (walks.empty()) {
                result = list;
                break;
            }
            ListWalk& above = walks.back();
            VPara* v = above.open;
            v->firstChild = list;
            v->height = height;
            ViewPopParaStyle(view, above.openStyle);
            Advance(above, v);
            continue;
        }
        Elem* e = walk.elem;
        VPara* v = walk.existing ? walk.existing : NewPara(view, walk);
        if (!walk.result) walk.result = v;
        v->elem = e;
        v->parent = walk.parent;
        runs.Place(v, walk.y);
        int style = ViewSetParaFormat(view, v);
        if (e->children) {
            walk.open = v;
            walk.openStyle = style;
            int32_t at = walk.y;
            walks.push_back({v, e->children, v->firstChild, nullptr, nullptr, at, at, nullptr, 0});
            continue;
        }
        // Laid out as a leaf now: the children it had belong to Elems gone.
        if (v->firstChild) {
            ViewFreeVParaList(v->firstChild, false);
            v->firstChild = nullptr;
        }
        ViewLayoutLeaf(view, v, e, walk.y, mode);
        ViewPopParaStyle(view, style);
        Advance(walk, v);
    }
    ViewListNumbersEnd();
    ViewLinkBatchEnd(view);
    return result;
}
