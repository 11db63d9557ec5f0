/*
 * Finds the first link in the selection, selects it whole and toggles its type style off, then
 * folds the edits into one undo step. The user's selection is kept as paragraph indices and
 * offsets, because the selection itself is moved on the way, and is mapped over the removed
 * markers at the end.
 */
#include "shell/pageunlink.h"

#include <algorithm>
#include <string>

#include "editor/services.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// The offset once the bytes [from, from + length) of the same text are gone.
int32_t Without(int32_t offset, int32_t from, int32_t length) {
    // Offsets inside the gap fall to its start: with 12 bytes gone from 5, offset 20 becomes 8, 9
    // becomes 5 and 3 stays.
    return offset - std::clamp(offset - from, 0, length);
}

}  // namespace

void PageWinUnlink(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc) return;
    Doc* doc = view->doc;
    const UndoMarker head = UndoMarkerOf(doc, 0);
    // A bare caret has nothing to unlink: no question about the page first.
    if (view->selection.start.flags & POS_COLLAPSED) return;
    if (PageWinEditRefused(view)) return;
    // The question may have let the window show something else, so the view is looked up again.
    view = PageWinViewOf(win);
    if (!view || view->doc != doc) return;
    const Selection& sel = view->selection;
    if ((sel.start.flags & POS_COLLAPSED) || !sel.start.vpara || !sel.start.vpara->elem || !sel.end.vpara ||
        !sel.end.vpara->elem)
        return;
    const int32_t p1 = sel.start.vpara->elem->index, o1 = sel.start.offset;
    const int32_t p2 = sel.end.vpara->elem->index, o2 = sel.end.offset;
    SelHide(view, &view->selection);
    view->flags |= VIEW_SELECTION_HIDDEN;
    char* marker = nullptr;
    char* end = nullptr;
    VPara* vpara = EditFindSelElemAll(view, TAG_A, nullptr, &marker, &end);
    if (!vpara || !vpara->elem || !marker || !end || end <= marker) {
        view->flags &= uint16_t(~VIEW_SELECTION_HIDDEN);
        ViewSelectRange(view, p1, o1, p2, o2);
        return;
    }
    Elem* elem = vpara->elem;
    const int32_t index = elem->index;
    const int32_t from = int32_t(marker - elem->text);
    const int32_t to = int32_t(end - elem->text);
    const size_t limit = ElemTextLimit(elem);
    const int32_t startLength = int32_t(ElemItemLen(marker, limit - size_t(from)));
    // The end marker is the last item before the link's end.
    int32_t last = from;
    for (int32_t at = from; at < to;) {
        const size_t n = ElemItemLen(elem->text + at, limit - size_t(at));
        if (!n) break;
        last = at;
        at += int32_t(n);
    }
    const int32_t endLength = to - last;
    // A copy, since the edit changes the text that marker points into.
    const std::string start(marker, size_t(startLength));

    ViewSelectRange(view, index, from, index, to);
    EditToggleTypeStyle(view, start, 0);
    if (view->doc != doc) return;
    UndoEndGroupSel(doc, 0, head, p1, o1, p2, o2);
    view->flags &= uint16_t(~VIEW_SELECTION_HIDDEN);
    // The same text selected again: the removed markers shift what followed them.
    auto shifted = [&](int32_t para, int32_t offset) {
        if (para != index) return offset;
        // The second gap is measured after the first is closed. With a 12-byte start marker at 10
        // and a 4-byte end marker at 27, offset 40 becomes 28, then 24.
        const int32_t gone = Without(offset, from, startLength);
        return Without(gone, last - startLength, endLength);
    };
    ViewSelectRange(view, p1, shifted(p1, o1), p2, shifted(p2, o2));
}
