/*
 * Keeps text positions correct in the views that show a document while its element text changes. A
 * view's caret, selection ends and anchor are visited together with positions registered for the
 * lifetime of an EditTrackedPos, all through one shared list. An edit inside one element shifts
 * them in place; text moving to another element takes two steps, collecting before the change and
 * placing after it. Separate helpers record a view and later test whether it still stands, and set
 * a caret.
 */
#include "editor/shownviews.h"

#include <algorithm>
#include <iterator>

#include "kit/vobj.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

struct Tracked {
    const EditTrackedPos* owner;
    PageView* view;
    TextPos* pos;
};
std::vector<Tracked> g_tracked;

}  // namespace

bool EditViewIsShown(const PageView* view) {
    return view && view->window && PageWinViewOf(view->window) == view;
}

// Tries the paragraphs the view's own positions name before falling back to the search by element.
VPara* EditVParaOf(PageView* view, const Elem* elem) {
    if (!view || !elem) return nullptr;
    for (VPara* v : {view->foundPara, view->selection.start.vpara, view->selection.end.vpara, view->caret.vpara})
        if (v && v->elem == elem) return v;
    return ViewFindVParaByElem(view, elem);
}

EditTrackedPos::EditTrackedPos(PageView* view, TextPos* pos) { g_tracked.push_back({this, view, pos}); }

EditTrackedPos::~EditTrackedPos() {
    // Searches from the back, so the most recently registered position is found first;
    // std::next(it).base() below turns the reverse iterator into a forward one to the same entry.
    auto it = std::find_if(g_tracked.rbegin(), g_tracked.rend(), [this](const Tracked& t) { return t.owner == this; });
    if (it != g_tracked.rend()) g_tracked.erase(std::next(it).base());
}

void EditForEachViewPos(PageView* view, void (*fn)(TextPos&, void*), void* context) {
    for (TextPos* p : {&view->caret, &view->selection.start, &view->selection.end, &view->anchor}) fn(*p, context);
    // The callback must not create or destroy an EditTrackedPos, as that would change the vector
    // during this loop.
    for (const Tracked& t : g_tracked)
        if (t.view == view) fn(*t.pos, context);
}

void EditShiftPositions(Doc* doc, const Elem* elem, int32_t offset, int32_t removed, int32_t inserted,
                        const Selection* except) {
    if (!elem || (removed == 0 && inserted == 0)) return;
    EditForEachShownView(doc, [&](PageView* view) {
        // Compared by VPara, never through one: a collapsed selection's ends
        // may name paragraphs that are gone.
        const VPara* mine = EditVParaOf(view, elem);
        if (!mine) return;
        EditForEachViewPos(view, [&](TextPos& p) {
            if (except && (&p == &except->start || &p == &except->end)) return;
            if (p.vpara != mine || p.offset <= offset) return;
            // With offset 10, removed 5 and inserted 2, a position at 10 stays, 12 falls back to
            // 10, and 15 becomes 12.
            if (int64_t(p.offset) < int64_t(offset) + removed)
                p.offset = offset;
            else
                p.offset = int32_t(int64_t(p.offset) + inserted - removed);
            p.flags &= uint16_t(~POS_GEOMETRY_VALID);
        });
    });
}

// The result holds pointers to the positions themselves, so these must outlive the matching
// EditPlacePositions call.
std::vector<EditMovingPos> EditPositionsFrom(Doc* doc, const Elem* elem, int32_t offset, const Selection* except) {
    std::vector<EditMovingPos> out;
    if (!elem) return out;
    EditForEachShownView(doc, [&](PageView* view) {
        const VPara* mine = EditVParaOf(view, elem);
        if (!mine) return;
        EditForEachViewPos(view, [&](TextPos& p) {
            if (except && (&p == &except->start || &p == &except->end)) return;
            if (p.vpara == mine && p.offset >= offset) out.push_back({view, &p, p.offset - offset});
        });
    });
    return out;
}

void EditPlacePositions(const std::vector<EditMovingPos>& moving, const Elem* elem, int32_t offset) {
    if (!elem) return;
    for (const EditMovingPos& m : moving) {
        VPara* v = EditVParaOf(m.view, elem);
        if (!v) continue;
        m.pos->vpara = v;
        // A distance of 4 placed at offset 6 gives 10, or 8 if the element's text is only 8 long.
        m.pos->offset = int32_t(std::min<int64_t>(int64_t(offset) + m.distance, elem->length));
        m.pos->flags = uint16_t((m.pos->flags | POS_PARA_VALID) & ~POS_GEOMETRY_VALID);
    }
}

EditHeldView EditHoldView(const PageView* view) {
    if (!view || !view->doc) return EditHeldView{NULL_WIN, -1, nullptr};
    return EditHeldView{view->window, view->doc->id, view->doc->root};
}

bool EditHeldViewStands(const PageView* view, const EditHeldView& held, bool sameTree) {
    if (!held.window || !xvt_vobj_is_valid(held.window) || !WinIsRegistered(held.window)) return false;
    // Compares the pointer with the window's current view before view->doc is read, since the held
    // view may be gone.
    if (PageWinViewOf(held.window) != view) return false;
    Doc* doc = DocFindById(held.docId);
    return doc && view->doc == doc && (!sameTree || doc->root == held.root);
}

void EditCaretAt(PageView* view, TextPos pos) {
    ViewPositionToGeometry(view, &pos);
    Selection at{pos, pos};
    // The collapsed flag belongs on the selection's start only; the stored caret has it cleared.
    at.start.flags = uint16_t((at.start.flags | POS_COLLAPSED) & ~POS_HIGHLIGHT_DRAWN);
    view->caret = pos;
    view->caret.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    SelSet(view, &at);
}
