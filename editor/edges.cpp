/*
 * Tells whether white space borders a selection, and stretches a selection's end over one blank
 * when a replace would otherwise leave two side by side. Each test takes the bounded text of one
 * position, walks it item by item and answers with an offset, or -1 for no. EditAdjustEdges
 * combines the tests before and after the selection; it changes only the selection's end, never
 * the text.
 */
#include "editor/edges.h"

#include <algorithm>

#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/services.h"

namespace {

using PosText = EditPosText;

// The tests' text: none in preformatted text.
PosText TextAt(const TextPos& pos) {
    // The empty result has a null text, which every caller takes as a failed test, so blanks in
    // preformatted text are never merged.
    if (pos.vpara && pos.vpara->elem && ElemIsPreformatted(pos.vpara->elem)) return PosText{};
    return EditTextAt(pos);
}

bool IsBlankItem(const char* p) { return !ElemIsMarker(p) && HtmlIsSpace(static_cast<unsigned char>(*p)); }

// The first item at or after the offset that takes a position; the limit
// when none does.
size_t NextPlaced(const PosText& t, size_t at) {
    while (at < t.limit) {
        size_t n = ElemItemSpan(t.text + at, t.limit - at);
        // A span of zero cannot move the walk on, so it ends as if nothing were found instead of
        // looping.
        if (!n) return t.limit;
        if (ElemTakesPosition(t.text + at, t.limit - at)) return at;
        at += n;
    }
    return t.limit;
}

}  // namespace

EditPosText EditTextAt(const TextPos& pos) {
    EditPosText t;
    const Elem* e = pos.vpara ? pos.vpara->elem : nullptr;
    if (!e || !e->text) return t;
    t.text = e->text;
    t.limit = ElemTextLimit(e);
    t.offset = size_t(std::clamp<int64_t>(pos.offset, 0, int64_t(t.limit)));
    return t;
}

int32_t EditSpaceBefore(const Selection* sel) {
    if (!sel) return -1;
    PosText t = TextAt(sel->start);
    if (!t.text) return -1;
    // Markers are walked forwards only: the last placed item before the
    // offset is found from the paragraph's start.
    size_t last = SIZE_MAX;
    for (size_t at = 0; at < t.offset;) {
        size_t n = ElemItemSpan(t.text + at, t.limit - at);
        if (!n) break;
        if (ElemTakesPosition(t.text + at, t.limit - at)) last = at;
        at += n;
    }
    // With nothing but markers before the start, the paragraph's edge counts as a blank, so the
    // result is not negative.
    if (last == SIZE_MAX) return int32_t(t.offset);
    return IsBlankItem(t.text + last) ? int32_t(last) : -1;
}

int32_t EditSpaceAfter(const Selection* sel) {
    if (!sel) return -1;
    PosText t = TextAt(sel->end);
    if (!t.text) return -1;
    size_t at = NextPlaced(t, t.offset);
    return at < t.limit && IsBlankItem(t.text + at) ? int32_t(at + 1) : -1;
}

int32_t EditCharAfterCaret(PageView* view, int byte) {
    if (!view) return -1;
    const TextPos& pos = (view->selection.start.flags & POS_COLLAPSED) ? view->caret : view->selection.end;
    PosText t = TextAt(pos);
    if (!t.text) return -1;
    size_t at = NextPlaced(t, t.offset);
    if (at >= t.limit || ElemIsMarker(t.text + at) || static_cast<unsigned char>(t.text[at]) != (byte & 0xFF))
        return -1;
    return int32_t(at + 1);
}

void EditAdjustEdges(Selection* sel, const char* run, int32_t length) {
    if (!sel || !sel->start.vpara || !TextAt(sel->start).text) return;
    int32_t after = -1;
    if (length <= 0 || !run) {
        // An empty selection deletes nothing: it takes no blank along.
        bool empty = sel->start.vpara == sel->end.vpara && sel->start.offset == sel->end.offset;
        if (empty || EditSpaceBefore(sel) < 0) return;
        // With b selected in "a b c" (2 to 3), the blank at 1 precedes and the one at 3 follows.
        // The result is 4, and the deletion leaves "a c".
        after = EditSpaceAfter(sel);
    } else {
        const char* lastPlaced = nullptr;
        for (size_t at = 0; at < size_t(length);) {
            size_t n = ElemItemSpan(run + at, size_t(length) - at);
            if (!n) break;
            if (ElemTakesPosition(run + at, size_t(length) - at)) lastPlaced = run + at;
            at += n;
        }
        if (!lastPlaced || !IsBlankItem(lastPlaced)) return;
        after = EditSpaceAfter(sel);
    }
    if (after < 0) return;
    // Only the offset moves; clearing the flag keeps the old coordinates from being taken for the
    // new place.
    sel->end.offset = after;
    sel->end.flags &= uint16_t(~POS_GEOMETRY_VALID);
}
