// The views of a page that the editor keeps in step with its element tree:
// those its windows show now, and the positions in them that follow the
// text as it changes.  A view kept only in a window's history is not shown;
// it is laid out whole when it is shown again.
#pragma once
#include <cstdint>
#include <vector>

#include "document/services.h"
#include "kit/types.h"

// The view is the one its window shows.
bool EditViewIsShown(const PageView* view);

// A position at the offset of the VPara, its geometry still to be found.
inline TextPos EditPosAt(VPara* vpara, int32_t offset) {
    TextPos p{};
    p.vpara = vpara;
    p.offset = offset;
    p.flags = POS_PARA_VALID;
    return p;
}

// Makes the view's selection the empty one at the position (its geometry
// worked out), the caret there.
void EditCaretAt(PageView* view, TextPos pos);

// Calls fn for every shown view of the Doc, in the order of its views.
template <typename Fn>
void EditForEachShownView(Doc* doc, Fn fn) {
    if (!doc) return;
    for (PageView* v = doc->views; v; v = v->nextView)
        if (EditViewIsShown(v)) fn(v);
}

// The view's VPara of the Elem: the hint of the view (the paragraph found
// or made last) or a paragraph of its selection when that is it, else a
// walk of its tree; null when it has none.
VPara* EditVParaOf(PageView* view, const Elem* elem);

// A position a command keeps in a view across its own edits (a drop point,
// a selection to come back to): while it lives it follows the text as the
// view's caret does.
class EditTrackedPos {
public:
    EditTrackedPos(PageView* view, TextPos* pos);
    ~EditTrackedPos();
    EditTrackedPos(const EditTrackedPos&) = delete;
    EditTrackedPos& operator=(const EditTrackedPos&) = delete;
};
// Calls fn for the positions of the view that follow its text: the caret,
// the selection's ends, the Shift anchor and the tracked positions.
void EditForEachViewPos(PageView* view, void (*fn)(TextPos&, void*), void* context);
template <typename Fn>
void EditForEachViewPos(PageView* view, Fn fn) {
    EditForEachViewPos(
        view, [](TextPos& pos, void* context) { (*static_cast<Fn*>(context))(pos); }, &fn);
}

// In every shown view, the positions in the Elem's text follow a change of
// removed bytes at the offset into inserted ones: one inside the removed
// bytes goes to the offset, one after them moves by the difference.  The
// positions of except (the selection the edit itself places) are left to
// their owner.
void EditShiftPositions(Doc* doc, const Elem* elem, int32_t offset, int32_t removed, int32_t inserted,
                        const Selection* except);

// The positions of every shown view in the Elem's text from the offset on
// (but except's), each with its distance from there: the text that moves
// elsewhere as a whole, and they with it (EditPlacePositions).
struct EditMovingPos {
    PageView* view;
    TextPos* pos;
    int32_t distance;
};
std::vector<EditMovingPos> EditPositionsFrom(Doc* doc, const Elem* elem, int32_t offset, const Selection* except);
// Puts them at their distances from the offset of the Elem's text, in
// their views' VParas of it; one past its end goes to the end.
void EditPlacePositions(const std::vector<EditMovingPos>& moving, const Elem* elem, int32_t offset);

// A view held across a modal box: a box runs the tick, whose steps (a timed
// reload, a deferred close) may free the page's tree, its Doc or the view.
struct EditHeldView {
    WINDOW window;
    int64_t docId;
    const Elem* root;
};
EditHeldView EditHoldView(const PageView* view);
// Does the window still show the view, on the same Doc (with the same tree,
// unless the holder changed the tree itself meanwhile)?
bool EditHeldViewStands(const PageView* view, const EditHeldView& held, bool sameTree = true);
