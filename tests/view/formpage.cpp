/*
 * Gives form tests a simple layout to work on: paragraph records that mirror the element tree,
 * stacked from top to bottom, with the embedded objects created and placed along the way.
 * MakeObjects has to run first, because the finders walk the tree under view->root and read the
 * objects that placing creates. The finders return pointers into the view's own records, not
 * copies.
 */
#include "tests/view/formpage.h"

#include <algorithm>
#include <cstring>

#include "document/services.h"
#include "kit/textedit.h"
#include "lib/memory.h"
#include "view/inlineobj.h"

namespace formtest {

namespace {

constexpr int32_t EMPTY_LINE = 16;

// Visits a paragraph before its children and those before its next sibling, so results come in
// document order.
template <typename Visit>
void EachVPara(VPara* first, Visit visit) {
    for (VPara* v = first; v; v = v->next) {
        visit(v);
        EachVPara(v->firstChild, visit);
    }
}

// Lays the chain out from y; answers the height it takes.
int32_t Place(PageView* view, VPara* first, int32_t y) {
    int32_t top = y;
    for (VPara* v = first; v; v = v->next) {
        v->y = y;
        if (v->firstChild) {
            v->height = Place(view, v->firstChild, y);
        } else {
            const Elem* elem = v->elem;
            int32_t ascent = 0, descent = 0, x = 0;
            const char* end = elem->text ? elem->text + elem->length : nullptr;
            // Two passes are needed: the baseline is known only once the objects on the line have
            // reported their ascent. Plain text is stepped over and takes no width. Null text
            // skips both loops.
            for (const char* p = elem->text; p && p < end; p += ElemItemSpan(p, size_t(end - p)))
                if (ElemIsMarker(p)) x += ViewInlineObject(view, v, p, VIEW_OBJ_CREATE, x, 0, &ascent, &descent);
            x = 0;
            for (const char* p = elem->text; p && p < end; p += ElemItemSpan(p, size_t(end - p)))
                if (ElemIsMarker(p)) x += ViewInlineObject(view, v, p, VIEW_OBJ_PLACE, x, y + ascent, nullptr, nullptr);
            // With ascent 20 and descent 5 the line is 25 high; a line without objects still gets
            // 16.
            v->height = std::max(EMPTY_LINE, ascent + descent);
        }
        y += v->height;
    }
    return y - top;
}

}  // namespace

void MakeObjects(testsupport::ViewPage& page) {
    page.MirrorParas();
    Place(page.view());
}

void Place(PageView* view) { view->docHeight = Place(view, view->root, 0); }

VPara* MirrorFor(PageView* view) {
    VPara* root = nullptr;
    struct Pending {
        Elem* elem;
        VPara* parent;
        VPara** link;
    };
    // An explicit stack replaces recursion. An entry carries the link its first record must be
    // written to, so the order in which child lists are taken up does not affect the result.
    std::vector<Pending> pending{{view->doc->root, nullptr, &root}};
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        for (Elem* e = p.elem; e; e = e->next) {
            // The last sibling's next and a leaf's firstChild are not set here, so the tree relies
            // on myalloc handing out zeroed memory.
            auto* vpara = static_cast<VPara*>(myalloc(sizeof(VPara)));
            vpara->elem = e;
            vpara->parent = p.parent;
            *p.link = vpara;
            p.link = &vpara->next;
            if (e->children) pending.push_back({e->children, vpara, &vpara->firstChild});
        }
    }
    return root;
}

std::vector<EmbeddedObj*> Objects(PageView* view) {
    std::vector<EmbeddedObj*> objects;
    EachVPara(view->root, [&](VPara* v) {
        for (int32_t i = 0; i < v->objectCount; ++i) objects.push_back(&v->objects[i]);
    });
    return objects;
}

EmbeddedObj* ObjectOf(PageView* view, int kind, int nth) {
    // nth counts from zero and drops only on a matching kind, since && stops earlier otherwise:
    // with nth 1 the first match lowers it to 0 and the second is returned.
    for (EmbeddedObj* obj : Objects(view))
        if ((kind == OBJ_ANY || obj->kind == kind) && nth-- == 0) return obj;
    return nullptr;
}

EmbeddedObj* Named(PageView* view, const std::string& name) {
    // Where several objects share a name, as radios do, the first in document order wins.
    for (EmbeddedObj* obj : Objects(view))
        if (obj->name && name == obj->name) return obj;
    return nullptr;
}

VPara* FirstForm(PageView* view) {
    VPara* form = nullptr;
    EachVPara(view->root, [&](VPara* v) {
        if (!form && v->elem && v->elem->code == TAG_FORM) form = v;
    });
    return form;
}

std::vector<std::string> Paragraphs(TXEDIT tx) {
    std::vector<std::string> pars;
    for (long par = 0; tx && par < xvt_tx_get_num_pars(tx); ++par) {
        long length = 0;
        const char* line = xvt_tx_get_line(tx, par, 0, TX_LINE_GET, &length);
        // A null line still adds an empty string, which keeps indices equal to paragraph numbers.
        pars.push_back(line ? std::string(line, size_t(length)) : std::string());
    }
    return pars;
}

std::vector<std::string> Paragraphs(WINDOW area) { return Paragraphs(xvt_win_get_tx(area, 1)); }

}  // namespace formtest
