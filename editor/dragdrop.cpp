#include "editor/dragdrop.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "document/services.h"
#include "editor/edges.h"
#include "editor/replace.h"
#include "editor/runbuffer.h"
#include "editor/selwalk.h"
#include "editor/shownviews.h"
#include "editor/undo.h"
#include "kit/attr.h"
#include "kit/event.h"
#include "kit/vobj.h"
#include "lib/error.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

WINDOW ScreenWindow() { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)); }

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int32_t IndexOf(const TextPos& pos) { return pos.vpara && pos.vpara->elem ? pos.vpara->elem->index : -1; }

// Document order of two positions of one page, by paragraph number and
// offset (the views may differ).
bool Before(const TextPos& a, const TextPos& b) {
    int32_t ia = IndexOf(a), ib = IndexOf(b);
    return ia < ib || (ia == ib && a.offset < b.offset);
}

// Is the offset a place the text's walk stops at (never inside a marker)?
bool IsItemBoundary(const Elem* e, int32_t offset) {
    if (!e || !e->text || offset < 0 || offset > e->length) return false;
    size_t limit = ElemTextLimit(e);
    size_t at = 0;
    while (at < size_t(offset)) {
        size_t n = ElemItemSpan(e->text + at, limit - at);
        if (!n) return false;
        at += n;
    }
    return at == size_t(offset);
}

// Makes the view's selection the empty one at the position, its caret there.
void CaretAt(PageView* view, const TextPos& pos) {
    Selection at{pos, pos};
    at.start.flags = uint16_t((at.start.flags | POS_COLLAPSED) & ~POS_HIGHLIGHT_DRAWN);
    view->caret = pos;
    view->caret.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    SelSet(view, &at);
}

}  // namespace

void EditDragDrop(PageView* source, EVENT* ev) {
    if (!source || source->tag != PAGEVIEW_TAG || !source->doc || !ev) return;
    Selection& sel = source->selection;
    if ((sel.start.flags & POS_COLLAPSED) || !sel.end.vpara) return;

    // The window under the point: another page window is the target, any
    // other place this one.
    PageView* target = source;
    PNT point = ev->v.mouse.where;
    PNT screen = point;
    xvt_vobj_translate_points(source->viewWindow, ScreenWindow(), &screen, 1);
    void* found = WinFindAtPoint(source, screen);
    if (found && found != source && *static_cast<const uint16_t*>(found) == PAGEVIEW_TAG &&
        static_cast<PageView*>(found)->doc) {
        target = static_cast<PageView*>(found);
        point = screen;
        xvt_vobj_translate_points(ScreenWindow(), target->viewWindow, &point, 1);
    }
    EditHeldView heldSource = EditHoldView(source), heldTarget = EditHoldView(target);
    auto bothStand = [&] { return EditHeldViewStands(source, heldSource) && EditHeldViewStands(target, heldTarget); };
    if (PageWinEditRefused(target) || !bothStand()) return;
    const bool samePage = target->doc == source->doc;
    bool copy = ev->v.mouse.control;
    // A page that may not change gives a copy of its text, never loses it.
    if (!copy && !samePage && PageWinEditRefused(source)) copy = true;
    if (!bothStand()) return;

    Doc* sourceDoc = source->doc;
    const UndoMarker marker = UndoMarkerOf(sourceDoc, 0);
    const int32_t para1 = sel.start.vpara ? IndexOf(sel.start) : -1, off1 = sel.start.offset;
    const int32_t para2 = IndexOf(sel.end), off2 = sel.end.offset;

    // The drop position, found and checked before anything changes.
    TextPos drop{};
    drop.y = Clamp32(int64_t(point.v) + target->yOrigin);
    drop.x = Clamp32(int64_t(point.h) + target->xOrigin);
    ViewPointToPosition(target, &drop, 1);
    if (!drop.vpara) {
        VPara* first = ViewFirstLeaf(target->root);
        if (!first) return;
        drop = TextPos{};
        drop.vpara = first;
        drop.flags = POS_PARA_VALID;
    }
    ViewPositionToGeometry(target, &drop);
    if (!IsItemBoundary(drop.vpara->elem, drop.offset)) {
        InternalError("Drag&Drop offset wrong");
        return;
    }

    const Selection original = sel;
    SelHide(source, &sel);
    EditAdjustEdges(&sel, "", 0);
    if (samePage && !Before(drop, sel.start) && !Before(sel.end, drop)) {
        if (!copy) {
            // Moved onto itself: the page stays as it is.
            sel = original;
            SelShow(source, &sel);
            return;
        }
        drop = sel.start;
    }
    EditSelToRun(source, &sel, 1);
    const std::string run = EditBufString();
    const int32_t runLength = run.empty() ? 0 : int32_t(run.size()) - 1;

    // Within a page the later place changes first, so that the other
    // keeps its paragraph numbers and offsets; both follow the text.
    Selection moved = sel;
    TextPos inserted{};
    {
        EditTrackedPos trackStart(source, &moved.start), trackEnd(source, &moved.end);
        EditTrackedPos trackDrop(target, &drop), trackInserted(target, &inserted);
        const bool deleteFirst = !copy && (!samePage || Before(drop, sel.start));
        auto remove = [&] {
            source->selection = moved;
            source->selection.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
            return EditReplaceSel(source, "", 0, 0, 0) && EditHeldViewStands(source, heldSource, false);
        };
        if (deleteFirst && !remove()) return;
        if (!EditHeldViewStands(target, heldTarget, false)) return;
        CaretAt(target, drop);
        if (!EditReplaceSel(target, run.data(), runLength, 0, 0) || !EditHeldViewStands(target, heldTarget, false))
            return;
        inserted = target->caret;
        if (!copy && !deleteFirst && !remove()) return;
        if (!EditHeldViewStands(target, heldTarget, false)) return;
        if (target->caret.vpara != inserted.vpara || target->caret.offset != inserted.offset) {
            inserted.flags &= uint16_t(~POS_GEOMETRY_VALID);
            CaretAt(target, inserted);
            SelShowCaret(target);
        }
    }
    if (samePage) {
        UndoEndGroupSel(sourceDoc, 0, marker, para1, off1, para2, off2);
    } else if (copy && EditHeldViewStands(source, heldSource)) {
        // The source is as it was, its selection shown again.
        sel = original;
        SelShow(source, &sel);
    }
}
