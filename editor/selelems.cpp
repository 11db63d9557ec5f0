/*
 * Walks a paragraph's element-marked text item by item and answers pointers into that same text,
 * so a result holds only as long as the text is neither changed nor freed. There are two kinds of
 * walk: a search that stops at the first element that fits, and one pass that records the last
 * element of each kind. Both take the nesting at the selection's start, move back to an enclosing
 * marker and then scan forward to the selection's end or the text's end. The link functions build
 * on the search over all the selection's paragraphs, which may first move a collapsed selection to
 * the caret; they read the selection's positions only after it.
 */
#include "editor/selelems.h"

#include <algorithm>
#include <cstring>

#include "editor/services.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "view/services.h"

namespace {

// The bytes from p to the end of the paragraph's text: every walk of a
// page's text keeps within it.
size_t Rest(const Elem* elem, const char* p) {
    // A p at or past the end gives 0; the plain difference would wrap to a huge size_t.
    const char* end = elem->text + ElemTextLimit(elem);
    return p < end ? size_t(end - p) : 0;
}

// Clamps the offset into the text: with a limit of 10, -3 gives the first byte and 25 gives the
// end. The answer may be the end itself, so callers compare it with a limit before they read an
// item there.
char* At(const Elem* elem, int32_t offset) {
    size_t limit = ElemTextLimit(elem);
    return elem->text + std::min(size_t(std::max(offset, 0)), limit);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The place a search from p begins: moved back over the start markers that
// take no position and end right at it (a selection just after "<B>"
// begins at the marker).  With outermostLink the start marker of the
// outermost A open there wins.  Answers the index of the innermost open
// element not walked over (-1 when all were).
int32_t SearchStart(const Elem* elem, const ElemNesting& nesting, char** p, bool outermostLink) {
    int32_t i = nesting.count - 1;
    for (; i >= 0; --i) {
        char* m = nesting.positions[i];
        size_t rest = Rest(elem, m);
        // The test is against the moved p, so only an unbroken row of markers is walked over; text
        // between a marker and p ends the loop.
        if (m + ElemItemLen(m, rest) != *p || ElemTakesPosition(m, rest)) break;
        *p = m;
    }
    // Going on outward lets each further A overwrite the one before, so the outermost stands. An A
    // already walked over needs no look, as p lies at or before it.
    if (outermostLink)
        for (int32_t k = i; k >= 0; --k)
            if (nesting.codes[k] == TAG_A) *p = nesting.positions[k];
    return i;
}

// ElemGetNesting's arrays belong to its caller, so each call is paired with this one. The record
// is emptied so that no freed pointer stays in it.
void FreeNesting(ElemNesting* nesting) {
    MemFree(nesting->codes);
    MemFree(nesting->positions);
    *nesting = ElemNesting{};
}

// The end of the scan in the paragraph: the selection's end when it lies
// there, else the end of the text.
char* ScanLimit(const PageView* view, const VPara* vpara) {
    // Without a view there is no selection to stop at, and the scan runs to the end of the text.
    const Elem* elem = vpara->elem;
    if (view && view->selection.end.vpara == vpara) return At(elem, view->selection.end.offset);
    return elem->text + ElemTextLimit(elem);
}

// A bare caret finds only a link, and the selection is first made to agree
// with it; false when the search must answer "none".
bool PrepareSelection(PageView* view, int code) {
    Selection& sel = view->selection;
    if (!(sel.start.flags & POS_COLLAPSED)) return true;
    if (code != TAG_A) return false;
    // Copying the caret overwrites the start's flags, so whether the highlight is drawn has to be
    // kept from before and put back.
    uint16_t drawn = sel.start.flags & POS_HIGHLIGHT_DRAWN;
    sel.start = sel.end = view->caret;
    sel.start.flags = uint16_t((sel.start.flags & ~POS_HIGHLIGHT_DRAWN) | POS_COLLAPSED | drawn);
    // Both flags are kept on the start alone; the copy of the caret may have brought them to the
    // end as well.
    sel.end.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    return true;
}

bool HasText(const VPara* vpara) { return vpara && vpara->elem && vpara->elem->text; }

// The INPUT kinds SelElems records, by TYPE; null for any other TYPE.
SelElemPair* InputPair(SelElems* elems, const std::string& type) {
    const char* t = type.c_str();
    // EditMarkerAttr gives "" both for a missing TYPE and for an empty one, and either counts as a
    // text field.
    if (type.empty() || StrICmp(t, "text") == 0 || StrICmp(t, "password") == 0) return &elems->text;
    if (StrICmp(t, "radio") == 0) return &elems->radio;
    if (StrICmp(t, "checkbox") == 0) return &elems->checkbox;
    if (StrICmp(t, "image") == 0) return &elems->imageField;
    if (StrICmp(t, "submit") == 0) return &elems->submit;
    if (StrICmp(t, "reset") == 0) return &elems->reset;
    return nullptr;
}

void RecordLink(const Elem* elem, char* marker, SelElems* elems) {
    size_t rest = Rest(elem, marker);
    bool href = false, name = false;
    EditMarkerAttr(marker, "HREF", rest, &href);
    if (!href) EditMarkerAttr(marker, "NAME", rest, &name);
    // An A with neither attribute leaves both pairs as they were, so it does not displace a link
    // recorded earlier.
    if (!href && !name) return;
    SelElemPair& pair = href ? elems->link : elems->anchor;
    pair = SelElemPair{marker, ElemSkipElement(marker, rest)};
}

// Steps over the markers that are neither end markers nor take a position,
// up to the limit.
const char* SkipOpeners(const char* p, const char* limit) {
    while (p < limit && ElemIsMarker(p)) {
        size_t rest = size_t(limit - p);
        size_t n = ElemItemLen(p, rest);
        // A marker cut off by the limit ends the walk too, which also keeps a length of 0 from
        // looping forever.
        if (n < ELEM_MARKER_HEAD || ElemCode(p) == TAG_END || ElemTakesPosition(p, rest)) break;
        p += n;
    }
    return p;
}
const char* SkipClosers(const char* p, const char* limit) {
    while (p < limit && ElemIsMarker(p)) {
        size_t n = ElemItemLen(p, size_t(limit - p));
        if (n < ELEM_MARKER_HEAD || ElemCode(p) != TAG_END) break;
        p += n;
    }
    return p;
}

}  // namespace

std::string EditMarkerAttr(const char* marker, const char* name, size_t limit, bool* present) {
    if (present) *present = false;
    // The head must lie within the limit before the payload length is read from it.
    if (!marker || !ElemIsMarker(marker) || limit < ELEM_MARKER_HEAD) return std::string();
    // One byte more than the payload leaves room for the NUL, and the zero fill makes the later
    // strlen stop inside the buffer.
    std::string value(ElemPayloadLen(marker) + 1, '\0');
    bool found = ElemGetAttr(marker, value.data(), ptrdiff_t(value.size()), name, limit);
    if (present) *present = found;
    value.resize(std::strlen(value.c_str()));
    return value;
}

int EditFindElemInPara(PageView* view, VPara* vpara, int32_t offset, int code, const char* filter, char** marker,
                       char** end) {
    if (!HasText(vpara)) return 0;
    const Elem* elem = vpara->elem;
    char* p = At(elem, offset);
    ElemNesting nesting;
    ElemGetNesting(elem, size_t(p - elem->text), &nesting);
    // This is what lets a bare caret find its link: with the A marker at offset 4 and the caret at
    // 12, the search starts at 4 and meets the marker before the limit of 12.
    SearchStart(elem, nesting, &p, code == TAG_A);
    FreeNesting(&nesting);
    char* limit = ScanLimit(view, vpara);
    while (p < limit) {
        size_t rest = Rest(elem, p);
        // The span takes a TEXTAREA or SELECT whole, end marker included, so p + n is its end.
        size_t n = ElemItemSpan(p, rest);
        if (n == 0) break;
        if (ElemIsMarker(p) && n >= ELEM_MARKER_HEAD && ElemCode(p) == code) {
            char* found = nullptr;
            if (code == TAG_A) {
                found = ElemSkipElement(p, rest);
            } else if (code == TAG_INPUT) {
                std::string type = EditMarkerAttr(p, "TYPE", rest);
                // Both special cases compare the filter exactly: only the spelling "Text" takes in
                // a missing TYPE or a password, and only "Radio" extends the end over the label.
                // The plain comparison ignores case.
                bool text = filter && std::strcmp(filter, "Text") == 0 &&
                            (type.empty() || StrICmp(type.c_str(), "password") == 0);
                if (!filter || text || StrICmp(type.c_str(), filter) == 0) {
                    found = p + n;
                    if (filter && std::strcmp(filter, "Radio") == 0) found = EditFieldLabelEnd(found, limit);
                }
            } else {
                found = p + n;
            }
            // An element that does not fit, or an A for which no end came back, leaves found null
            // and the scan goes on with the next item.
            if (found) {
                *marker = p;
                *end = found;
                return 1;
            }
        }
        p += n;
    }
    return 0;
}

int EditFindSelElem(PageView* view, int code, const char* filter, char** marker, char** end) {
    // PrepareSelection comes first because it may replace the start that is read next.
    if (!view || !PrepareSelection(view, code)) return 0;
    const TextPos& start = view->selection.start;
    if (start.vpara) return EditFindElemInPara(view, start.vpara, start.offset, code, filter, marker, end);
    return EditFindElemInPara(view, ViewFirstLeaf(view->root), 0, code, filter, marker, end);
}

VPara* EditFindSelElemAll(PageView* view, int code, const char* filter, char** marker, char** end) {
    if (!view || !PrepareSelection(view, code)) return nullptr;
    const Selection& sel = view->selection;
    VPara* vpara = sel.start.vpara ? sel.start.vpara : ViewFirstLeaf(view->root);
    int32_t offset = sel.start.vpara ? sel.start.offset : 0;
    // The offset counts in the first paragraph only; later ones are searched from their beginning.
    for (; vpara; vpara = ViewNextLeaf(vpara), offset = 0) {
        if (EditFindElemInPara(view, vpara, offset, code, filter, marker, end)) return vpara;
        // Tested after the search, so that the end paragraph is searched too. A selection without
        // an end paragraph runs on to the last leaf.
        if (vpara == sel.end.vpara) break;
    }
    return nullptr;
}

// With the limit inside "Yes please" after "Yes pl", the scan stops at the limit, the letters
// "ease" are added and the whole label is kept. The answer is never before p.
char* EditFieldLabelEnd(char* p, const char* limit) {
    char* start = p;
    while (p < limit && *p != '\0' && !ElemIsMarker(p)) ++p;
    // This step reads beyond the limit and stops at the first byte that is no letter, so the text
    // needs a NUL or a marker after its last letter. A limit just after a blank completes nothing.
    if (p > start && IsAsciiLetter(p[-1]))
        while (IsAsciiLetter(*p)) ++p;
    while (p > start && p[-1] == ' ') --p;
    return p;
}

// Unlike the searches, this leaves a collapsed selection as it is and reads the start paragraph
// alone; elements in later paragraphs of the selection are not recorded.
void EditGetSelElems(PageView* view, SelElems* elems) {
    *elems = SelElems{};
    if (!view) return;
    const Selection& sel = view->selection;
    if ((sel.start.flags & POS_COLLAPSED) || !HasText(sel.start.vpara)) return;
    VPara* vpara = sel.start.vpara;
    const Elem* elem = vpara->elem;
    char* p = At(elem, sel.start.offset);
    ElemNesting nesting;
    ElemGetNesting(elem, size_t(p - elem->text), &nesting);
    // The elements open around the start are scanned from their markers,
    // so that a field or an image inside them before the start counts too.
    for (int32_t i = SearchStart(elem, nesting, &p, false); i >= 0; --i) {
        // p ends at the outermost open marker, and the forward scan begins there. It can therefore
        // record elements that end before the selection, which callers sort out by the pair's end.
        p = nesting.positions[i];
        if (nesting.codes[i] == TAG_A) RecordLink(elem, p, elems);
    }
    // Only the arrays go; p points into the paragraph's text and stays good.
    FreeNesting(&nesting);
    char* limit = ScanLimit(view, vpara);
    while (p < limit && *p != '\0') {
        size_t rest = Rest(elem, p);
        size_t n = ElemItemSpan(p, rest);
        if (n == 0) break;
        if (ElemIsMarker(p) && n >= ELEM_MARKER_HEAD) {
            switch (ElemCode(p)) {
            case TAG_IMG: elems->image = SelElemPair{p, p + n}; break;
            case TAG_TEXTAREA: elems->textarea = SelElemPair{p, p + n}; break;
            case TAG_SELECT: elems->select = SelElemPair{p, p + n}; break;
            case TAG_A: RecordLink(elem, p, elems); break;
            case TAG_INPUT: {
                SelElemPair* pair = InputPair(elems, EditMarkerAttr(p, "TYPE", rest));
                // Leaves the switch only, so an INPUT of another TYPE is stepped over like any
                // other item.
                if (!pair) break;
                if (pair == &elems->radio || pair == &elems->checkbox) {
                    // The label is the field's: the scan goes on after it.
                    *pair = SelElemPair{p, EditFieldLabelEnd(p + n, limit)};
                    // The label's end is never before p + n, so the scan moves forward here as
                    // well. The continue skips the step by n below, which would count from the
                    // wrong place.
                    p = pair->end;
                    continue;
                }
                *pair = SelElemPair{p, p + n};
                break;
            }
            default: break;
            }
        }
        p += n;
    }
}

int EditSelLinkFit(PageView* view) {
    if (!view || !(view->selection.start.vpara || ViewFirstLeaf(view->root))) return 0;
    char* marker = nullptr;
    char* end = nullptr;
    // For a collapsed selection this call moves start and end to the caret, so the comparisons
    // below work on the moved positions.
    VPara* vpara = EditFindSelElemAll(view, TAG_A, nullptr, &marker, &end);
    if (!vpara) return 0;
    const Selection& sel = view->selection;
    VPara* ref = sel.start.vpara ? sel.start.vpara : ViewFirstLeaf(view->root);
    // A fit needs start, end and link in one paragraph.
    if (vpara != sel.end.vpara || vpara != ref) return 1;
    const Elem* elem = vpara->elem;
    const char* textEnd = elem->text + ElemTextLimit(elem);
    // Comparing after the skip makes equal positions of those that differ only by markers. In
    // "<A><B>text</B></A>" a start before A, before B or at the t comes to the t; an end after the
    // last t or after "</A>" comes to the same place behind the end markers.
    if (SkipOpeners(At(elem, sel.start.offset), textEnd) != SkipOpeners(marker, end)) return 1;
    return SkipClosers(At(elem, sel.end.offset), textEnd) == SkipClosers(end, textEnd) ? 2 : 1;
}

int EditSelectLink(PageView* view) {
    char* marker = nullptr;
    char* end = nullptr;
    VPara* vpara = view ? EditFindSelElemAll(view, TAG_A, nullptr, &marker, &end) : nullptr;
    if (!vpara) return 0;
    const Elem* elem = vpara->elem;
    // The pointers are turned into offsets while the text they point into is known to stand.
    int32_t from = int32_t(marker - elem->text), to = int32_t(end - elem->text);
    const Selection& sel = view->selection;
    // Compares the plain offsets, markers included: a selection of just the link's words is not
    // equal and gets widened, with answer 1.
    if (sel.start.vpara == vpara && sel.end.vpara == vpara && sel.start.offset == from && sel.end.offset == to)
        return 2;
    Selection link{};
    link.start.vpara = link.end.vpara = vpara;
    link.start.offset = from;
    link.end.offset = to;
    link.start.flags = link.end.flags = POS_PARA_VALID;
    SelSet(view, &link);
    // The caret is put at the link's end before EditNoteSelChange tells of the new selection.
    view->caret = view->selection.end;
    EditNoteSelChange(view);
    return 1;
}

int EditPosAtParaStart(const TextPos* pos) {
    if (!pos || !HasText(pos->vpara)) return 1;
    const Elem* elem = pos->vpara->elem;
    const char* limit = At(elem, pos->offset);
    // Goes forward from the paragraph's first item because items differ in length and can only be
    // told apart from their starts; stepping back from the position could land inside a marker.
    for (const char* p = elem->text; p < limit;) {
        size_t rest = Rest(elem, p);
        size_t n = ElemItemSpan(p, rest);
        if (n == 0) break;
        if (ElemTakesPosition(p, rest)) return 0;
        p += n;
    }
    return 1;
}

int EditPosAtParaEnd(const TextPos* pos) {
    if (!pos || !HasText(pos->vpara)) return 1;
    const Elem* elem = pos->vpara->elem;
    for (const char* p = At(elem, pos->offset);;) {
        size_t rest = Rest(elem, p);
        size_t n = ElemItemSpan(p, rest);
        // A span of 0 is the walk's only way to answer 1: nothing but skipped markers followed the
        // position.
        if (n == 0) return 1;
        if (!ElemIsMarker(p) || ElemTakesPosition(p, rest)) return 0;
        p += n;
    }
}

int EditPageHasContent(PageView* view) {
    const VPara* root = view ? view->root : nullptr;
    if (!root) return 0;
    // A lone paragraph is judged by its length alone, so markers without words count as content.
    return root->firstChild || root->next || (root->elem && root->elem->length > 0) ? 1 : 0;
}
