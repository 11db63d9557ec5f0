#include "editor/replace.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "document/services.h"
#include "editor/edges.h"
#include "editor/paratext.h"
#include "editor/paratree.h"
#include "editor/runblocks.h"
#include "editor/runbuffer.h"
#include "editor/selwalk.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "editor/undo.h"
#include "editor/viewentries.h"
#include "lib/error.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// Typing may take the view engine's one-line re-layout while this is 1.
constexpr int QUICK_RELAYOUT = 1;
// Attribute texts of start records are taken when they are this long at most.
constexpr size_t RECORD_ATTRS_MAX = 32767;
constexpr size_t END_RECORD_LENGTH = 5;

bool IsContainerKind(int code) { return code >= TAG_DL - 1 && code <= TAG_H7; }

TextPos PosAt(VPara* vpara, int32_t offset) {
    TextPos p{};
    p.vpara = vpara;
    p.offset = offset;
    p.flags = POS_PARA_VALID;
    return p;
}

int32_t IndexOf(const TextPos& pos) { return pos.vpara && pos.vpara->elem ? pos.vpara->elem->index : 0; }

// A block start or end record at the head of the run, whole.
bool HeadIsBlockStart(std::string_view run) {
    if (run.size() < ELEM_MARKER_HEAD || !ElemIsMarker(run.data())) return false;
    return HtmlIsBlockCode(ElemCode(run.data())) && ELEM_MARKER_HEAD + ElemPayloadLen(run.data()) <= run.size();
}
bool HeadIsBlockEnd(std::string_view run) {
    return run.size() >= END_RECORD_LENGTH && ElemIsMarker(run.data()) && ElemPayloadLen(run.data()) == 1 &&
           ElemCode(run.data()) == TAG_END && HtmlIsBlockCode(static_cast<unsigned char>(run[ELEM_MARKER_HEAD]));
}

// Takes the block start record at the run's head: its kind, and its
// attribute text in *attrs.
int TakeBlockStart(std::string_view& run, char** attrs) {
    size_t length = ElemPayloadLen(run.data());
    *attrs = length >= 1 && length <= RECORD_ATTRS_MAX ? StrNDup(run.data() + ELEM_MARKER_HEAD, ptrdiff_t(length))
                                                        : nullptr;
    int kind = ElemCode(run.data());
    run.remove_prefix(ELEM_MARKER_HEAD + length);
    return kind;
}

// A new paragraph Elem of the kind; a container holds no text of its own.
Elem* NewParaOfKind(int kind, char* attrs) {
    Elem* e = ElemNewPara();
    e->code = TagCode(kind);
    e->attributes = attrs;
    if (IsContainerKind(kind)) {
        MemFree(e->text);
        e->text = nullptr;
        e->capacity = 0;
    }
    return e;
}

// The run's whole items, up to a NUL that ends it: a marker cut off by the
// run's end (a run from outside, a clipboard's) is left out, as the
// paragraphs built from runs leave it, so that no text holds part of one.
size_t WholeItems(std::string_view run) {
    size_t at = 0;
    while (at < run.size()) {
        const char* p = run.data() + at;
        if (*p == '\0') break;
        size_t n = 1;
        if (ElemIsMarker(p)) {
            if (run.size() - at < ELEM_MARKER_HEAD) break;
            n = ELEM_MARKER_HEAD + ElemPayloadLen(p);
            if (n > run.size() - at) break;
        }
        at += n;
    }
    return at;
}

// Makes sure the selection's start lies in a leaf paragraph: an empty page
// (or a start before everything) gets a new first paragraph, an empty
// container a first child, a start on a container its first leaf.
void EnsureLeafStart(PageView* view, Doc* doc, Selection* sel, std::string_view& run, int side, bool recordUndo) {
    bool made = false;  // a paragraph made already: what it holds goes with it
    for (;;) {
        VPara* start = sel->start.vpara;
        if (!start) {
            while (HeadIsBlockEnd(run)) run.remove_prefix(END_RECORD_LENGTH);
            int kind = TAG_P;
            char* attrs = nullptr;
            if (HeadIsBlockStart(run) && ParaKindFitsUnder(ElemCode(run.data()), nullptr, nullptr))
                kind = TakeBlockStart(run, &attrs);
            Elem* e = NewParaOfKind(kind, attrs);
            e->next = doc->root;
            doc->root = e;
            InsertParaFirst(e, doc, 1);
            // Undone on its own, with the children made in it below: the
            // replace's own undo empties it but would leave it there.
            if (recordUndo && !made) UndoAddFirstPara(doc, side);
            made = true;
            EditRenumberElems(doc);
            VPara* v = EditVParaOf(view, e);
            if (!v) return;  // the view was not laid out: nothing to edit in
            sel->start = PosAt(v, 0);
            if (!sel->end.vpara) sel->end = sel->start;
            continue;
        }
        Elem* e = start->elem;
        if (!e) return;
        if (start->firstChild) {
            // An insertion point on the container goes with it: the end
            // left behind would make a range of the leaf's whole text.
            const bool endToo = sel->end.vpara == start && sel->end.offset <= sel->start.offset;
            sel->start = PosAt(ViewFirstLeaf(start), 0);
            if (endToo) sel->end = sel->start;
            continue;
        }
        // A container made a leaf by an edit may hold text of its own (an
        // item holding its text): that text stays its paragraph, emptied
        // too, so that no child comes that no undo record names.
        if (!EditIsEmptyContainer(e)) return;
        int kind = e->code == TAG_DL ? TAG_DT : e->code >= TAG_DL - 1 && e->code <= TAG_UL ? TAG_LI : TAG_P;
        char* attrs = nullptr;
        if (HeadIsBlockStart(run)) {
            int offered = ElemCode(run.data());
            if ((offered == kind || kind == TAG_P) && ParaKindFitsUnder(offered, nullptr, e))
                kind = TakeBlockStart(run, &attrs);
        }
        const bool endToo = sel->end.vpara == start;
        Elem* child = NewParaOfKind(kind, attrs);
        child->parent = e;
        e->children = child;
        InsertParaUnder(child, e, doc, 1);
        EditRenumberElemsFrom(e);
        // Undone on its own, as the first paragraph of an empty page is,
        // with the children made in it.
        if (recordUndo && !made) UndoAddFirstChild(doc, side, e->index);
        made = true;
        VPara* v = EditVParaOf(view, child);
        if (!v) return;
        sel->start = PosAt(v, 0);
        if (endToo) sel->end = sel->start;
    }
}

// An element open at an offset of a paragraph's text: its code, its start
// marker's bytes and where that marker stands.
struct OpenElement {
    TagCode code;
    std::string marker;
    size_t at;
};

std::vector<OpenElement> OpenAt(const Elem* elem, int32_t offset) {
    std::vector<OpenElement> out;
    ElemNesting nesting;
    ElemGetNesting(elem, size_t(offset), &nesting);
    size_t limit = ElemTextLimit(elem);
    for (int32_t i = 0; i < nesting.count; ++i) {
        size_t at = size_t(nesting.positions[i] - elem->text);
        size_t length = ElemItemLen(nesting.positions[i], limit - at);
        out.push_back({nesting.codes[i], std::string(nesting.positions[i], length), at});
    }
    MemFree(nesting.codes);
    MemFree(nesting.positions);
    return out;
}

std::string EndMarkerOf(TagCode code) { return std::string{char(ELEM_MARK), 0, 1, char(TAG_END), char(code)}; }

// Gives the paragraph's text room for length bytes and its NUL.  A block
// that must grow grows by an eighth as well, so that typing into a long
// paragraph does not copy it at every few keys; the new block is another
// one, so line tables into the old one are never taken for current.
void ReserveText(Elem* p, int64_t length) {
    if (p->text && length + 1 <= p->capacity) return;
    int64_t capacity = length + 10 + length / 8;
    char* grown = EditTextAlloc(size_t(capacity));
    if (p->text) {
        std::memcpy(grown, p->text, size_t(p->length));
        MemFree(p->text);
    }
    p->text = grown;
    p->capacity = int32_t(capacity);
}

}  // namespace

void EditSnapToItem(TextPos* pos, bool up) {
    const Elem* e = pos && pos->vpara ? pos->vpara->elem : nullptr;
    if (!e || !e->text) return;
    const size_t limit = ElemTextLimit(e);
    const size_t target = size_t(std::clamp<int64_t>(pos->offset, 0, int64_t(limit)));
    size_t at = 0;
    while (at < target) {
        size_t n = ElemItemSpan(e->text + at, limit - at);
        if (!n) break;
        if (at + n > target) {
            if (up) at += n;
            break;
        }
        at += n;
    }
    if (int32_t(at) == pos->offset) return;
    pos->offset = int32_t(at);
    pos->flags &= uint16_t(~POS_GEOMETRY_VALID);
}

void EditSnapSelection(PageView* view) {
    if (!view) return;
    Selection& sel = view->selection;
    if (sel.start.flags & POS_COLLAPSED) {
        EditSnapToItem(&view->caret, false);
        return;
    }
    EditSnapToItem(&sel.start, false);
    EditSnapToItem(&sel.end, true);
}

EditParaEnd EditReplaceInPara(Doc* doc, Selection* sel, const char* run, int32_t length, int typing) {
    EditParaEnd out{};
    VPara* sv = sel ? sel->start.vpara : nullptr;
    Elem* p = sv ? sv->elem : nullptr;
    if (!p) return out;
    if (!p->text) ReserveText(p, 0);
    const int32_t old = p->length;
    const int32_t s = std::clamp(sel->start.offset, 0, old);
    const int32_t e = sel->end.vpara == sv ? std::clamp(sel->end.offset, s, old) : old;
    out.runStart = out.caret = out.end = s;
    EditDropRangeEntries(doc, p, s, e - s);

    bool replay = doc && (doc->flags & DOC_REPLAYING);
    std::vector<OpenElement> a, b;
    if (!replay) {
        a = OpenAt(p, s);
        b = OpenAt(p, e);
    }
    size_t common = 0;
    if (typing) {
        while (common < a.size() && common < b.size() && a[common].code == b[common].code &&
               a[common].marker == b[common].marker)
            ++common;
    } else if (length > 0) {
        // Links the range lies inside stay whole around a paste.
        while (common < a.size() && common < b.size() && a[common].code == TAG_A && b[common].code == TAG_A &&
               a[common].at == b[common].at)
            ++common;
    }
    // A run that opens a style open here already (a paste with its open
    // styles in front) goes on inside it: its own end record closes it.
    std::string_view text(run ? run : "", run ? size_t(std::max(length, 0)) : 0);
    size_t unmatched = a.size();
    while (unmatched > common) {
        const OpenElement& open = a[unmatched - 1];
        if (open.marker.size() != ELEM_MARKER_HEAD || text.size() < ELEM_MARKER_HEAD ||
            text.compare(0, ELEM_MARKER_HEAD, open.marker) != 0)
            break;
        text.remove_prefix(ELEM_MARKER_HEAD);
        out.dropped += int32_t(ELEM_MARKER_HEAD);
        --unmatched;
    }
    std::string ends, reopen;
    for (size_t i = unmatched; i-- > common;) ends += EndMarkerOf(a[i].code);
    for (size_t i = common; i < b.size(); ++i) reopen += b[i].marker;
    std::string replacement;
    replacement.reserve(ends.size() + text.size() + reopen.size());
    if (typing) {
        replacement.append(text).append(ends);
    } else {
        replacement.append(ends).append(text);
    }
    replacement.append(reopen);

    int64_t grown = int64_t(old) - (e - s) + int64_t(replacement.size());
    if (grown > INT32_MAX - 64) {
        InternalError("Paragraph text too long in EditReplaceInPara");
        return out;
    }
    ReserveText(p, grown);
    std::memmove(p->text + s + replacement.size(), p->text + e, size_t(old - e));
    std::memcpy(p->text + s, replacement.data(), replacement.size());
    p->length = int32_t(grown);
    p->text[p->length] = '\0';
    EditShiftPositions(doc, p, s, e - s, int32_t(replacement.size()), sel);

    out.runStart = s + (typing ? 0 : int32_t(ends.size()));
    out.caret = out.runStart + int32_t(text.size());
    out.end = s + int32_t(replacement.size());
    return out;
}

EditInsertEnd EditInsertRun(PageView* view, Doc* doc, Selection* sel, const char* run, int32_t length, int typing,
                            int side, bool recordUndo) {
    EditInsertEnd out{IndexOf(sel->start), sel->start.offset, sel->start.offset};
    if (!view || !doc || !sel) return out;
    doc->flags2 &= uint16_t(~DOC2_PLAIN_TYPING);
    std::string_view whole(run ? run : "", run ? size_t(std::max(length, 0)) : 0);
    EnsureLeafStart(view, doc, sel, whole, side, recordUndo);
    VPara* startV = sel->start.vpara;
    if (!startV || !startV->elem) return out;
    if (!sel->end.vpara) sel->end = sel->start;
    Elem* start = startV->elem;
    const int32_t b = RunFirstBlockRecord(whole);
    const int32_t n = int32_t(whole.size());

    if (sel->end.vpara == startV && b < 0) {
        if (sel->end.offset == sel->start.offset && EditTyping) {
            if (QUICK_RELAYOUT == 1) doc->flags2 |= DOC2_PLAIN_TYPING;
        }
        EditParaEnd done = EditReplaceInPara(doc, sel, whole.data(), n, typing);
        return EditInsertEnd{start->index, done.end, done.caret};
    }

    // The text after the end moves, as a run of its own with its open styles
    // in front, to the end of what the run builds.
    std::string tail;
    int32_t prefix = 0;
    std::vector<EditMovingPos> moving;  // the other positions in the tail go with it
    Elem* endElem = sel->end.vpara->elem;
    if (endElem && endElem->text && sel->end.offset < endElem->length) {
        const int32_t from = std::max(sel->end.offset, 0);
        EditMoveEntries(doc, endElem, from, nullptr);
        moving = EditPositionsFrom(doc, endElem, from, sel);
        Selection rest{PosAt(sel->end.vpara, from), PosAt(sel->end.vpara, endElem->length)};
        EditSelToRun(view, &rest, (doc->flags & DOC_REPLAYING) ? 0 : 1);
        prefix = EditRunPrefixLen;
        tail = EditBufString();
        if (!tail.empty()) tail.pop_back();  // the run's NUL
        sel->end.offset = endElem->length;
    }
    const bool tailCut = !tail.empty();

    EditReplaceInPara(doc, sel, whole.data(), b < 0 ? n : b, typing);
    // A paragraph split removes none: the walks for the range are saved.
    if (sel->end.vpara != startV) EditRemoveElemRange(doc, sel);
    Elem* last = start;
    int32_t endOffset;
    if (b >= 0) {
        // The new paragraphs go after the start's: each view's hint saves
        // the walk that would find it.
        EditForEachShownView(doc, [&](PageView* v) { v->foundPara = v == view ? startV : EditVParaOf(v, start); });
        last = RunBuildParasAfter(doc, sel, whole.substr(size_t(b)), tail);
        if (!last) last = start;
        endOffset = sel->end.offset;
    } else if (tailCut) {
        Selection atEnd{PosAt(startV, start->length), PosAt(startV, start->length)};
        EditParaEnd put = EditReplaceInPara(doc, &atEnd, tail.data(), int32_t(tail.size()), 0);
        endOffset = put.runStart;
        prefix = std::max(0, prefix - put.dropped);
    } else {
        endOffset = start->length;
    }
    endOffset += prefix;
    // Everything that came or went lies after the start paragraph.
    EditRenumberElemsFrom(start);
    if (tailCut) {
        EditMoveEntries(doc, nullptr, -endOffset, last);
        EditPlacePositions(moving, last, endOffset);
    }
    return EditInsertEnd{last->index, endOffset, endOffset};
}

int EditReplaceSelCore(PageView* view, const char* run, int32_t length, int side, int typing, int relayout,
                       int saveUndo) {
    if (!view || !view->doc) return 0;
    Doc* doc = view->doc;
    // The run may lie in the shared buffer, which the readers below reuse.
    std::string_view given(run ? run : "", run ? size_t(std::max(length, 0)) : 0);
    // The form guard may give a pasted field a free name in this copy.
    std::string runCopy(given.substr(0, WholeItems(given)));
    UndoMarker marker = UndoMarkerOf(doc, side);
    if (!FormPalCheckInsert(view, runCopy.data(), int32_t(runCopy.size()))) return 0;

    Selection* sel = &view->selection;
    const Selection before = *sel;
    const bool empty = sel->start.flags & POS_COLLAPSED;
    auto caretToEnds = [&] {
        uint16_t collapsed = sel->start.flags & POS_COLLAPSED;
        sel->start = sel->end = view->caret;
        sel->start.flags = uint16_t((sel->start.flags & ~POS_HIGHLIGHT_DRAWN) | collapsed);
        sel->end.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    };
    if (empty) caretToEnds();
    SelHide(view, sel);
    EditSnapSelection(view);
    if (empty) caretToEnds();
    if (!(doc->flags & DOC_REPLAYING)) EditAdjustEdges(sel, runCopy.data(), int32_t(runCopy.size()));

    char* saved = nullptr;
    bool record = saveUndo != 0;
    if (record) {
        // Undo and Redo put back what passed once: a paste of more than the
        // limit is taken back, and its inverse kept, without the question.
        if (!(doc->flags & DOC_REPLAYING) && EditSelTooBig(view, sel, 0, EDIT_RUN_LIMIT)) {
            // Paragraph numbers and offsets survive the box; pointers may not.
            Selection kept = before;
            TextPos* positions[] = {&sel->start, &sel->end, &view->caret, &kept.start, &kept.end};
            int32_t indexes[std::size(positions)];
            for (size_t i = 0; i < std::size(positions); ++i)
                indexes[i] = positions[i]->vpara ? IndexOf(*positions[i]) : -1;
            const EditHeldView held = EditHoldView(view);
            int answer = MsgAskIds(0, STR_PROCEED, STR_CANCEL, 0, 0, 0, STR_CANNOT_UNDO);
            if (!EditHeldViewStands(view, held)) return 0;
            for (size_t i = 0; i < std::size(positions); ++i) {
                if (indexes[i] < 0) continue;
                VPara* v = ViewFindVPara(view, nullptr, indexes[i]);
                if (!v || !v->elem || positions[i]->offset > v->elem->length) return 0;
                positions[i]->vpara = v;
            }
            if (answer != 1) {
                *sel = kept;
                SelShow(view, sel);
                return 0;
            }
            UndoDropLists(doc, UNDO_DROP_UNSAVED);
            marker = UndoMarkerOf(doc, side);
            record = false;
        } else {
            EditSelToRun(view, sel, 0);
            saved = EditBufDup();
        }
    }

    if (relayout) ViewBeforeEdit(doc, sel);
    if (empty) caretToEnds();
    sel->start.flags |= POS_COLLAPSED;
    EditInsertEnd end = EditInsertRun(view, doc, sel, runCopy.data(), int32_t(runCopy.size()), typing, side, record);
    const int32_t startPara = IndexOf(sel->start);
    const int32_t startOffset = sel->start.offset;
    if (saved) {
        // Nothing replaced by nothing: no step to undo.
        if (ElemTextLen(saved) == 0 && end.para == startPara && end.offset == startOffset)
            MemFree(saved);
        else if (typing && side == 0)
            UndoAddTyping(doc, side, startPara, startOffset, end.para, end.offset, saved);
        else
            UndoAddReplace(doc, side, startPara, startOffset, end.para, end.offset, saved);
    }
    VPara* endV = ViewFindVPara(view, sel->start.vpara, end.para);
    sel->end = endV ? PosAt(endV, end.caret) : PosAt(sel->start.vpara, startOffset);
    if (!(doc->flags2 & DOC2_PLAIN_TYPING)) EditSqueezeSel(view, side);
    UndoEndGroup(doc, side, marker);
    if (relayout) ViewRelayoutEdit(doc, sel);
    view->caret = sel->end;
    view->caret.flags = uint16_t((view->caret.flags | POS_PARA_VALID) & ~(POS_GEOMETRY_VALID | POS_COLLAPSED));
    sel->start.flags |= POS_COLLAPSED;
    DocSetModified(doc, 1);
    if (relayout) ViewAfterEdit(doc, sel, 1);
    doc->flags2 &= uint16_t(~DOC2_PLAIN_TYPING);
    return 1;
}

int EditReplaceSel(PageView* view, const char* run, int32_t length, int side, int typing) {
    return EditReplaceSelCore(view, run, length, side, typing, 1, 1);
}

bool EditIsEmptyContainer(const Elem* elem) {
    return elem && IsContainerKind(elem->code) && !elem->children && !elem->text;
}

void EditEnsureInsertPoint(PageView* view) {
    if (!view || !view->doc) return;
    Selection& sel = view->selection;
    const bool empty = sel.start.flags & POS_COLLAPSED;
    if (empty ? view->caret.vpara != nullptr : sel.start.vpara != nullptr) return;
    if (VPara* leaf = ViewFirstLeaf(view->root)) {
        SelHide(view, &sel);
        TextPos at = PosAt(leaf, 0);
        if (empty) {
            view->caret = sel.start = sel.end = at;
            sel.start.flags |= POS_COLLAPSED;
            return;
        }
        sel.start = at;
        if (!sel.end.vpara) sel.end = at;
        if (!view->caret.vpara) view->caret = at;
        return;
    }
    sel.start.flags |= POS_COLLAPSED;
    view->caret = TextPos{};
    EditReplaceSel(view, "", 0, 0, 0);
    if (view->root) {
        view->caret = PosAt(view->root, 0);
        ViewPositionToGeometry(view, &view->caret);
    }
}
