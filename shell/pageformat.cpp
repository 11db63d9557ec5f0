/*
 * Changes the paragraph structure around the caret by first moving the selection and then calling
 * the editor's paragraph commands, which act on where it stands. Both commands obtain their view
 * through one check that also asks whether the page may be edited. Removal starts from the first
 * leaf of the block or list, while exit starts from the last.
 */
#include "shell/pageformat.h"

#include "document/services.h"
#include "editor/services.h"
#include "lib/lhtml/tags.h"
#include "shell/pageguard.h"
#include "shell/pagewin.h"
#include "view/services.h"

namespace {

bool Collapsed(const PageView* view) { return view->selection.start.flags & POS_COLLAPSED; }
bool IsEntry(int code) { return code == TAG_DD || code == TAG_DT || code == TAG_LI; }
// A missing paragraph or element counts as plain.
int KindOf(const VPara* v) { return v && v->elem ? int(v->elem->code) : int(TAG_P); }

PageView* EditableView(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    // PageWinEditRefused may open a box, so it is asked last, once there is a page to ask about.
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc || PageWinEditRefused(view)) return nullptr;
    return view;
}

// The paragraph of the caret, or of the selection's start.
VPara* StartPara(const PageView* view) { return Collapsed(view) ? view->caret.vpara : view->selection.start.vpara; }

// An empty selection at the start of the leaf, the caret there.
void CaretAtStart(PageView* view, VPara* leaf) {
    if (!leaf) return;
    TextPos at{};
    at.vpara = leaf;
    // Geometry is not marked valid, as only paragraph and offset 0 are known.
    at.flags = POS_PARA_VALID;
    SelHide(view, &view->selection);
    view->caret = at;
    Selection sel{at, at};
    sel.start.flags |= POS_COLLAPSED;
    SelSet(view, &sel);
}

}  // namespace

void PageWinRemoveFormat(WINDOW win) {
    PageView* view = EditableView(win);
    if (!view) return;
    VPara* para = StartPara(view);
    if (!para) return;
    // Compared at the end to see whether the position stayed put. The paragraph pointer must not
    // be followed then, since the edit may have rebuilt the paragraphs.
    const TextPos before = Collapsed(view) ? view->caret : view->selection.start;
    VPara* block = para->parent;
    if (block && IsEntry(KindOf(block))) {
        // From any entry the whole list goes: its first entry is where the
        // removal begins.
        VPara* list = block->parent;
        if (list) CaretAtStart(view, ViewFirstLeaf(list));
        ParaSetList(view, 0);
    } else if (!block) {
        EditExitPara(view);
        return;
    } else {
        CaretAtStart(view, ViewFirstLeaf(block));
        const int kind = KindOf(block);
        // Both range tests rely on the tag codes being consecutive.
        if (kind >= TAG_H1 && kind <= TAG_H7) {
            ParaSetHeading(view, 0);
        } else if (kind >= TAG_DL && kind <= TAG_UL) {
            ParaSetList(view, 0);
        } else if (kind == TAG_FORM) {
            // A FORM is removed by the form dialog's FormPalRemoveForm,
            // which refuses while fields remain in it.
            return;
        } else {
            ParaSetBlock(view, TAG_P);
        }
    }
    // The edit may have changed what the window shows.
    if (PageWinViewOf(win) != view || !view->doc) return;
    const TextPos& now = view->selection.start;
    if (now.vpara == before.vpara && now.offset == before.offset) {
        view->selection.start.flags |= POS_COLLAPSED;
        view->caret = now;
        SelScrollToCaret(view);
    }
}

void PageWinExitFormat(WINDOW win) {
    PageView* view = EditableView(win);
    if (!view) return;
    VPara* para = StartPara(view);
    if (!para) {
        EditExitPara(view);
        return;
    }
    // With the caret in the first of three entries, the target is the last leaf of the third, so
    // the new paragraph does not split the list.
    VPara* target = para->parent && IsEntry(KindOf(para->parent)) && para->parent->parent
                        ? ViewLastLeaf(para->parent->parent)
                        : ViewLastLeaf(para->parent ? para->parent : para);
    if (target) {
        TextPos at{};
        at.vpara = target;
        // The end of the text; a leaf without an element has length 0.
        at.offset = target->elem ? target->elem->length : 0;
        at.flags = POS_PARA_VALID;
        ViewPositionToGeometry(view, &at);
        SelHide(view, &view->selection);
        view->caret = at;
        Selection sel{at, at};
        sel.start.flags |= POS_COLLAPSED;
        SelSet(view, &sel);
    }
    EditExitPara(view);
}
