/*
 * Cuts bytes out of a paragraph through one routine, which records them for undo, closes the gap
 * and then brings the selection and the shown views into step. Removing a pair measures two
 * neighbouring items and hands that routine a single range. The squeeze scans the text with a
 * stack of open start markers and repeats while a pass has cut something. Offsets count bytes and
 * stay usable across cuts behind them, while pointers into the text are taken afresh after each
 * cut.
 */
#include "editor/paratext.h"

#include <cstring>
#include <utility>
#include <vector>

#include "editor/runbuffer.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "editor/undo.h"
#include "editor/viewentries.h"
#include "lib/error.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "view/services.h"

namespace {

// A position of the selection moves with the text when it lies in this
// paragraph.
void MoveWithRemoval(TextPos& pos, const Elem* elem, int32_t offset, int32_t count) {
    if (pos.vpara && pos.vpara->elem != elem) return;
    // For 5 bytes cut at 10, a position at 20 moves to 15, one at 12 falls back to 10, and one at
    // 10 stays.
    if (pos.offset > offset + count)
        pos.offset -= count;
    else if (pos.offset > offset)
        pos.offset = offset;
}

// The offset must not lie beyond the text limit, or the unsigned subtraction wraps to a huge
// length.
size_t ItemAt(const Elem* elem, int32_t offset) {
    return ElemItemLen(elem->text + offset, ElemTextLimit(elem) - size_t(offset));
}

}  // namespace

void RemoveAt(Doc* doc, Elem* elem, Selection* sel, int32_t offset, int32_t count, int side) {
    if (!elem || !elem->text || count <= 0 || offset < 0 || offset > elem->length) return;
    // Compared by subtraction, so a large count cannot overflow. An offset at the very end passes
    // the guard above, is reported here and leaves nothing to cut.
    if (count > elem->length - offset) {
        InternalError("tlen negative in RemoveAt");
        count = elem->length - offset;
        if (count == 0) return;
    }
    // Must come before the move below, which overwrites the bytes being copied.
    UndoAddReplace(doc, side, elem->index, offset, elem->index, offset,
                   EditTextDup(elem->text + offset, size_t(count)));
    // The extra byte carries the ending null along. With length 10, offset 4 and count 3, four
    // bytes move: three of text and the null.
    std::memmove(elem->text + offset, elem->text + offset + count, size_t(elem->length - offset - count) + 1);
    elem->length -= count;
    if (sel) {
        MoveWithRemoval(sel->end, elem, offset, count);
        MoveWithRemoval(sel->start, elem, offset, count);
    }
    EditShiftPositions(doc, elem, offset, count, 0, sel);
    EditDropRangeEntries(doc, elem, offset, count);
}

void RemovePair(Doc* doc, Elem* elem, Selection* sel, int32_t offset, int side) {
    if (!elem || !elem->text || offset < 0 || offset >= elem->length) return;
    size_t first = ItemAt(elem, offset);
    // When the first item ends the text, it goes alone. Both go in one RemoveAt call, so undo
    // holds them as one record.
    size_t second = offset + first < size_t(elem->length) ? ItemAt(elem, int32_t(offset + first)) : 0;
    RemoveAt(doc, elem, sel, offset, int32_t(first + second), side);
}

void SqueezeOutNoOps(Doc* doc, Elem* elem, Selection* sel, int side) {
    if (!elem || !elem->text || (doc && (doc->flags & DOC_REPLAYING))) return;
    const bool pre = ElemIsPreformatted(elem);
    std::vector<std::pair<TagCode, int32_t>> open;  // the start markers open, as code and offset
    bool removed;
    bool reported = false;  // once, not again on every pass
    // A cut can bring together blanks the scan has already passed. In "a <b></b> b" the empty pair
    // goes first, and only the next pass sees the two blanks side by side.
    do {
        removed = false;
        open.clear();
        int textareas = 0;  // TEXTAREAs open: their text is the field's value
        int32_t pos = 0;
        while (pos < elem->length) {
            const char* text = elem->text;
            const char* p = text + pos;
            if (*p == '\0') break;
            if (!ElemIsMarker(p)) {
                if (!pre && !textareas && HtmlIsSpace(*p)) {
                    int32_t more = 0;
                    while (pos + 1 + more < elem->length && HtmlIsSpace(text[pos + 1 + more])) ++more;
                    if (more) {
                        // The first blank of a run stays, whichever kind it is; "a", three blanks
                        // and "b" lose the last two.
                        RemoveAt(doc, elem, sel, pos + 1, more, side);
                        removed = true;
                    }
                }
                ++pos;
                continue;
            }
            size_t len = ItemAt(elem, pos);
            if (len < ELEM_MARKER_HEAD) break;  // a marker cut off by the text's end
            TagCode code = ElemCode(p);
            if (code == TAG_END) {
                TagCode closed = len > ELEM_MARKER_HEAD ? TagCode(p[ELEM_MARKER_HEAD]) : 0;
                if (HtmlIsBlockCode(closed)) {
                    pos += int32_t(len);
                    continue;
                }
                if (open.empty()) {
                    if (!NestingQuiet && !reported) InternalError("Nesting screwed up in SqueezeOutNoOps");
                    reported = true;
                    pos += int32_t(len);
                    continue;
                }
                // Copied out, not referenced, because the pop destroys the stack's entry. The
                // pairing goes by nesting alone.
                auto [qcode, q] = open.back();
                open.pop_back();
                if (qcode == TAG_TEXTAREA) --textareas;
                const char* start = text + q;
                size_t startLen = ItemAt(elem, q);
                // An element that holds nothing and takes no place.
                if (size_t(q) + startLen == size_t(pos) && !ElemTakesPosition(start, ElemTextLimit(elem) - size_t(q))) {
                    RemovePair(doc, elem, sel, q, side);
                    removed = true;
                    // The text after the pair now begins at q. Going on from there lets an
                    // enclosing element that has just become empty be removed in the same pass.
                    pos = q;
                    continue;
                }
                // Closed and opened again at once: one element.
                size_t after = size_t(pos) + len;
                // The start markers must match byte for byte, attributes included.
                // "<b>x</b><b>y</b>" becomes "<b>xy</b>": the first start stays open, so it goes
                // back on the stack, and pos already points at what follows.
                if (after < size_t(elem->length) && ItemAt(elem, int32_t(after)) == startLen &&
                    std::memcmp(text + after, start, startLen) == 0 && !ElemTakesPosition(p)) {
                    RemovePair(doc, elem, sel, pos, side);
                    removed = true;
                    open.emplace_back(qcode, q);
                    if (qcode == TAG_TEXTAREA) ++textareas;
                    continue;
                }
                pos += int32_t(len);
                continue;
            }
            // Only markers that expect an end are stacked; any other would be paired with an end
            // marker that is not its own.
            if (code != TAG_UNKNOWN && code != TAG_ERROR && HtmlIsContainer(code)) {
                open.emplace_back(code, pos);
                if (code == TAG_TEXTAREA) ++textareas;
            }
            pos += int32_t(len);
        }
    } while (removed);
}

void EditSqueezeSel(PageView* view, int side) {
    if (!view || !view->doc) return;
    // Points at the view's own selection, so the cuts in the first paragraph have already moved it
    // when the second is squeezed.
    Selection* sel = &view->selection;
    VPara* start = sel->start.vpara;
    VPara* end = sel->end.vpara;
    Elem* first = start ? start->elem : nullptr;
    Elem* last = end ? end->elem : nullptr;
    if (first) SqueezeOutNoOps(view->doc, first, sel, side);
    if (last && last != first) SqueezeOutNoOps(view->doc, last, sel, side);
}
