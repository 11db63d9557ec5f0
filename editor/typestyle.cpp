/*
 * Puts character elements such as bold or an anchor on and off in a page's paragraphs and shows
 * the styles at the caret in the menu. WalkPart cuts a range into items, each with the stack of
 * elements open around it; a command supplies a function that changes those stacks, and Rebuild
 * writes the markers anew from the differences between neighbours. Install then replaces the text,
 * shifts positions and records the undo step, while the commands put the view's edit hooks around
 * it and join the steps into one group. EditSplitStylesAt and EditSplitStylesSel change the text
 * directly and record no undo.
 */
#include "editor/typestyle.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/replace.h"
#include "editor/services.h"
#include "editor/shownviews.h"
#include "editor/undo.h"
#include "editor/viewentries.h"
#include "kit/menu.h"
#include "lib/error.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// An element open around an item: the offset of its start marker in the
// old text names it (NEW_ELEMENT for the one a command adds).
constexpr size_t NEW_ELEMENT = SIZE_MAX;
// The marker keeps the start marker's whole bytes, so an element closed and opened again elsewhere
// has its attributes back. Elements are compared by id and not by code, which keeps two
// neighbouring bold elements apart.
struct Open {
    size_t id;
    std::string marker;
    TagCode code;
};
using Stack = std::vector<Open>;

// One item of the text as it will be written out, with the elements around it listed outermost
// first. Markers that only open or close an element become part of the stacks and get no item of
// their own.
struct Item {
    std::string bytes;
    Stack stack;
};

// The menu items of the mask's bits, bit 0 upward.
constexpr long STYLE_ITEMS[] = {1161, 1169, 1171, 1173, 1115, 1192, 1216, 1217,
                                1218, 1220, 1221, 1222, 1005, 1017, 1223};
// A bit's position must match its menu item's index in STYLE_ITEMS: TAG_SUB has 0x1000, which is
// bit 12, and STYLE_ITEMS[12] is 1005, the subscript item.
constexpr struct {
    TagCode code;
    uint32_t bit;
} STYLE_BITS[] = {
    {TAG_B, 0x1},      {TAG_I, 0x2},     {TAG_U, 0x4},     {TAG_TT, 0x8},       {TAG_ADDRESS, 0x10},
    {TAG_CITE, 0x20},  {TAG_CODE, 0x40}, {TAG_DFN, 0x80},  {TAG_EM, 0x100},     {TAG_KBD, 0x200},
    {TAG_SAMP, 0x400}, {TAG_STRONG, 0x800}, {TAG_SUB, 0x1000}, {TAG_SUP, 0x2000}, {TAG_VAR, 0x4000},
};
constexpr long MENU_SUBSCRIPT = 1005;
constexpr long MENU_SUPERSCRIPT = 1017;
// With short menus just bits 0 to 3 are shown: TAG_B, TAG_I, TAG_U and TAG_TT. These must
// therefore stay first in STYLE_ITEMS.
constexpr int SHORT_MENU_BITS = 4;

bool IsCharacterStyle(int code) { return code >= STYLE_FIRST_CODE && code <= STYLE_LAST_CODE; }

// The braces build the string byte by byte, which keeps the zero bytes; a string made from a C
// literal would end at the first of them. The result is four bytes, without attributes.
std::string StartOf(TagCode code) { return std::string{char(ELEM_MARK), 0, 0, char(code)}; }
// Five bytes: the code of the closed element follows the marker's head, where WalkPart reads it
// back.
std::string EndOf(TagCode code) { return std::string{char(ELEM_MARK), 0, 1, char(TAG_END), char(code)}; }

const char* TextOf(const Elem* e) { return e->text ? e->text : ""; }
size_t LengthOf(const Elem* e) { return e->text ? size_t(e->length) : 0; }

// The length must exceed the head, because the closed element's code is the byte right after it.
bool IsEndMarker(const char* p, size_t n) { return n > ELEM_MARKER_HEAD && ElemIsMarker(p) && ElemCode(p) == TAG_END; }
// A start marker of an element that an end marker closes (not a form
// field: its span is one item).
bool IsOpening(const char* p, size_t n, size_t span) {
    return n >= ELEM_MARKER_HEAD && ElemIsMarker(p) && ElemCode(p) != TAG_END && HtmlIsContainer(ElemCode(p)) &&
           span == n;
}

// The ids are offsets in the present text, so stacks can be compared with each other only while
// that text is unchanged. ElemGetNesting's two arrays are freed here once the marker bytes have
// been copied out.
Stack OpenAt(const Elem* elem, size_t offset) {
    Stack out;
    ElemNesting nesting;
    ElemGetNesting(elem, offset, &nesting);
    const size_t limit = ElemTextLimit(elem);
    for (int32_t i = 0; i < nesting.count; ++i) {
        size_t at = size_t(nesting.positions[i] - elem->text);
        size_t length = ElemItemLen(nesting.positions[i], limit - at);
        out.push_back({at, std::string(nesting.positions[i], length), nesting.codes[i]});
    }
    MemFree(nesting.codes);
    MemFree(nesting.positions);
    return out;
}

// The offsets where the items of the text begin, and its length last.
std::vector<size_t> ItemStarts(const Elem* elem) {
    // The closing length lets item i be read as starts[i] to starts[i + 1]. An empty text gives
    // just {0}. If an item cannot be measured, its start is already listed, so the rest of the
    // text counts as one item.
    std::vector<size_t> out;
    const char* text = TextOf(elem);
    const size_t length = LengthOf(elem);
    for (size_t at = 0; at < length;) {
        out.push_back(at);
        size_t n = ElemItemSpan(text + at, length - at);
        if (!n) break;
        at += n;
    }
    out.push_back(length);
    return out;
}

// From one item's elements to the next's: those no longer open closed,
// innermost first, then the new ones opened, outermost first.
std::string Transition(const Stack& from, const Stack& to) {
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common].id == to[common].id) ++common;
    std::string out;
    for (size_t i = from.size(); i-- > common;) out += EndOf(from[i].code);
    for (size_t i = common; i < to.size(); ++i) out += to[i].marker;
    return out;
}

// A paragraph's part [from, to) walked item by item, each with the elements
// open around it; the range first takes in the start markers just before it
// and the end markers just after it, so that elements the range begins or
// ends with are rebuilt with it.
struct Part {
    // Offsets in the text before the change, both at item boundaries; the part can be wider than
    // the range asked for.
    int32_t from;
    int32_t to;
    Stack before;  // open at from
    Stack after;   // open at to
    std::vector<Item> items;
};

Part WalkPart(const Elem* elem, int32_t from, int32_t to) {
    const char* text = TextOf(elem);
    const size_t length = LengthOf(elem);
    const std::vector<size_t> starts = ItemStarts(elem);
    auto indexOf = [&](size_t offset) {
        // An offset inside an item goes on to the start of the next one, so an item is never cut.
        // The list ends with the text's length, so a clamped offset finds an index.
        return size_t(std::lower_bound(starts.begin(), starts.end(), offset) - starts.begin());
    };
    size_t a = indexOf(size_t(std::clamp<int32_t>(from, 0, int32_t(length))));
    size_t b = indexOf(size_t(std::clamp<int32_t>(to, from, int32_t(length))));
    // Take a bold ab: its start marker at 0 to 4, the letters to 6, the end marker to 11. A range
    // of 4 to 6 widens to 0 to 11, so removing bold takes both markers away and leaves no empty
    // pair behind.
    while (a > 0) {
        size_t at = starts[a - 1], n = starts[a] - at;
        if (!IsOpening(text + at, n, n)) break;
        --a;
    }
    while (b + 1 < starts.size()) {
        size_t at = starts[b], n = starts[b + 1] - at;
        if (!IsEndMarker(text + at, n)) break;
        ++b;
    }
    Part part;
    part.from = int32_t(starts[a]);
    part.to = int32_t(starts[b]);
    part.before = OpenAt(elem, starts[a]);
    // The walk begins with what is open at the widened start and keeps cur up to date from there.
    // It gives an element its start marker's offset as id, as OpenAt does, so both kinds of stack
    // can be compared.
    Stack cur = part.before;
    for (size_t i = a; i < b; ++i) {
        const size_t at = starts[i], n = starts[i + 1] - at;
        const char* p = text + at;
        if (IsOpening(p, n, n)) {
            // An element with nothing but markers inside stays as it is (an
            // anchor's name, say).
            const char* endOf = ElemSkipElement(p, length - at);
            // Looks ahead for an element that holds no item with a position. Since markers around
            // nothing are not written by Rebuild, such an element would otherwise vanish from the
            // text.
            size_t j = i + 1;
            bool hollow = true;
            while (j < b && starts[j] < size_t(endOf - text)) {
                const char* q = text + starts[j];
                if (!ElemIsMarker(q) || ElemTakesPosition(q, length - starts[j])) hollow = false;
                ++j;
            }
            // The whole element must end inside the part. It then becomes one item, and i is set
            // to its last piece so that the loop goes on right after it.
            if (hollow && j < b + 1 && starts[j] == size_t(endOf - text)) {
                part.items.push_back({std::string(p, size_t(endOf - p)), cur});
                i = j - 1;
                continue;
            }
            cur.push_back({at, std::string(p, n), ElemCode(p)});
            continue;
        }
        if (IsEndMarker(p, n)) {
            const TagCode closed = TagCode(static_cast<unsigned char>(p[ELEM_MARKER_HEAD]));
            // Searching from the innermost outward closes the nearest element of that code, even
            // when others opened inside it are still open; those stay in the stack. An end marker
            // that closes nothing falls through and is kept as an item.
            auto it = std::find_if(cur.rbegin(), cur.rend(), [&](const Open& o) { return o.code == closed; });
            if (it != cur.rend()) {
                // A reverse iterator's base is one place further on, so std::next(it).base() names
                // the very element that was found.
                cur.erase(std::next(it).base());
                continue;
            }
        }
        part.items.push_back({std::string(p, n), cur});
    }
    part.after = cur;
    return part;
}

// Takes bold off bc in a bold abcd: before and after are both {B} and the items' stacks become
// empty, so the output is B's end, bc, B's start. The last transition leads back to the old stack
// at the part's end, which the unchanged text behind it relies on.
std::string Rebuild(const Part& part, const std::function<Stack(const Stack&)>& change) {
    std::string out;
    Stack prev = part.before;
    for (const Item& item : part.items) {
        Stack now = change(item.stack);
        out += Transition(prev, now);
        out += item.bytes;
        prev = std::move(now);
    }
    out += Transition(prev, part.after);
    return out;
}

// The paragraph's text becomes the bytes, in a grown block when they do
// not fit its own.
void SetText(Elem* elem, const std::string& text) {
    // One byte more than the text is needed for the closing zero. A new block has some room for
    // growth: 80 bytes of text get 80 + 10 + 10 = 100. The old block is freed, so pointers into
    // the old text are dead afterwards.
    if (!elem->text || text.size() + 1 > size_t(elem->capacity)) {
        size_t capacity = text.size() + 10 + text.size() / 8;
        char* block = EditTextAlloc(capacity);
        MemFree(elem->text);
        elem->text = block;
        elem->capacity = int32_t(capacity);
    }
    std::memcpy(elem->text, text.data(), text.size());
    elem->length = int32_t(text.size());
    elem->text[elem->length] = '\0';
}

// Gives the paragraph's text the bytes in place of [from, to), recorded on
// the side as one replace; the positions of the other views follow.
void Install(Doc* doc, Elem* elem, int32_t from, int32_t to, const std::string& bytes, int side) {
    const std::string old(TextOf(elem) + from, size_t(to - from));
    // Equal bytes leave no undo entry, so a command without effect leaves the undo marker where it
    // was, which EndGroup tests.
    if (old == bytes) return;
    // Summed in 64 bits so that the sum cannot overflow before it is compared with the limit. A
    // text that would be too long is left as it was.
    const int64_t grown = int64_t(LengthOf(elem)) - (to - from) + int64_t(bytes.size());
    if (grown > INT32_MAX - 64) {
        InternalError("Paragraph text too long for a type style");
        return;
    }
    // Runs before the text is replaced, while from and to still describe the old bytes. The
    // positions are shifted after it, when the new length is in place.
    EditDropRangeEntries(doc, elem, from, to - from);
    std::string text(TextOf(elem), LengthOf(elem));
    text.replace(size_t(from), size_t(to - from), bytes);
    SetText(elem, text);
    EditShiftPositions(doc, elem, from, to - from, int32_t(bytes.size()), nullptr);
    // The old bytes go to the undo entry in a block of their own, which is not freed here. The
    // entry's range covers the new bytes, the ones an undo has to replace.
    char* data = EditTextAlloc(old.size() + 1);
    std::memcpy(data, old.data(), old.size());
    UndoAddReplace(doc, side, elem->index, from, elem->index, from + int32_t(bytes.size()), data);
}

// The rebuilt part's new end.
int32_t Restyle(Doc* doc, Elem* elem, int32_t from, int32_t to, const std::function<Stack(const Stack&)>& change,
                int side, int32_t* start = nullptr) {
    // The part can begin before from, because WalkPart takes in start markers; a caller that needs
    // the true beginning asks for it through start.
    Part part = WalkPart(elem, from, to);
    std::string bytes = Rebuild(part, change);
    Install(doc, elem, part.from, part.to, bytes, side);
    if (start) *start = part.from;
    return part.from + int32_t(bytes.size());
}

// Where a command looks at the styles: the offset, moved over the markers
// that take no position, up to limit.
int32_t StepOverMarkers(const Elem* elem, int32_t offset, int32_t limit) {
    const char* text = TextOf(elem);
    const int32_t length = int32_t(LengthOf(elem));
    limit = std::min(limit, length);
    // With the caret right before a four-byte bold marker at 0, the place looked at is 4, where
    // bold is open, so text that begins bold counts as bold. The limit keeps the look inside the
    // selection.
    while (offset < limit && ElemIsMarker(text + offset) && !ElemTakesPosition(text + offset, size_t(length - offset))) {
        size_t n = ElemItemLen(text + offset, size_t(length - offset));
        if (!n) break;
        offset += int32_t(n);
    }
    return offset;
}

// With an empty selection the caret holds the place, otherwise the selection's start does.
TextPos InsertionPoint(PageView* view) {
    return (view->selection.start.flags & POS_COLLAPSED) ? view->caret : view->selection.start;
}

// Leaves the elements open at the caret that the predicate names: closed
// before the caret and opened again after it, the ones inside them kept
// open around the caret.  Answers false when none of them is open there.
bool ExitAt(PageView* view, const std::function<bool(const Open&)>& leaves, int side) {
    Doc* doc = view->doc;
    TextPos caret = view->caret;
    if (!caret.vpara || !caret.vpara->elem) return false;
    Elem* elem = caret.vpara->elem;
    const int32_t o = std::clamp<int32_t>(caret.offset, 0, int32_t(LengthOf(elem)));
    Stack open = OpenAt(elem, size_t(o));
    Stack kept;
    for (const Open& e : open)
        if (!leaves(e)) kept.push_back(e);
    if (kept.size() == open.size()) return false;
    const std::string first = Transition(open, kept);
    const std::string second = Transition(kept, open);
    // The range is empty for the hook before the edit. Its end then moves over all inserted bytes,
    // so the layout after it covers them.
    Selection range{EditPosAt(caret.vpara, o), EditPosAt(caret.vpara, o)};
    range.start.flags |= POS_COLLAPSED;
    ViewBeforeEdit(doc, &range);
    Install(doc, elem, o, o, first + second, side);
    view->caret = EditPosAt(caret.vpara, o + int32_t(first.size()));
    view->selection.start = view->selection.end = view->caret;
    view->selection.start.flags |= POS_COLLAPSED;
    range.end.offset = o + int32_t(first.size() + second.size());
    ViewRelayoutEdit(doc, &range);
    ViewAfterEdit(doc, &view->selection, 1);
    return true;
}

// Notes the selection as paragraph indexes and offsets, with -1 for no paragraph. It has to be
// called before the change, since EndGroup hands these numbers to the undo group as the selection
// to go with it.
void NoteGroup(PageView* view, int32_t* p1, int32_t* o1, int32_t* p2, int32_t* o2) {
    const bool empty = view->selection.start.flags & POS_COLLAPSED;
    const TextPos& s = empty ? view->caret : view->selection.start;
    const TextPos& e = empty ? view->caret : view->selection.end;
    *p1 = s.vpara && s.vpara->elem ? s.vpara->elem->index : -1;
    *o1 = s.offset;
    *p2 = e.vpara && e.vpara->elem ? e.vpara->elem->index : -1;
    *o2 = e.offset;
}

void EndGroup(Doc* doc, int side, UndoMarker marker, int32_t p1, int32_t o1, int32_t p2, int32_t o2) {
    // An unchanged marker means that nothing was recorded since the command began, so no group is
    // closed around nothing.
    if (UndoMarkerOf(doc, side) != marker) UndoEndGroupSel(doc, side, marker, p1, o1, p2, o2);
}

// Each leaf paragraph of the selection with its part of it, the edit hooks
// around the change: fn answers the part's new start and end.
void ForEachLeafPart(PageView* view, Selection sel,
                     const std::function<void(Elem*, int32_t, int32_t, int32_t*, int32_t*)>& fn,
                     Selection* changed) {
    Doc* doc = view->doc;
    SelDescendToLeaves(&sel);
    VPara* first = sel.start.vpara;
    VPara* last = sel.end.vpara;
    if (!first || !last) return;
    bool started = false;
    // The first paragraph is taken from the selection's start, the last up to its end, those
    // between as a whole. Ending the loop when v is last, after its turn, makes a selection within
    // one paragraph run once.
    for (VPara* v = first; v; v = v == last ? nullptr : ViewNextLeaf(v)) {
        if (!v->elem) continue;
        const int32_t length = int32_t(LengthOf(v->elem));
        const int32_t from = v == first ? std::min(sel.start.offset, length) : 0;
        const int32_t to = v == last ? std::min(sel.end.offset, length) : length;
        Selection range{EditPosAt(v, from), EditPosAt(v, std::max(from, to))};
        ViewBeforeEdit(doc, &range);
        int32_t start = from, end = to;
        fn(v->elem, from, std::max(from, to), &start, &end);
        // The changed part may start before the asked one, so the layout range begins at the
        // smaller offset and ends where fn says the new bytes end.
        range.start.offset = std::min(start, from);
        range.end.offset = end;
        ViewRelayoutEdit(doc, &range);
        range.start.flags |= POS_NO_VIEW_EDIT;
        ViewAfterEdit(doc, &range, 1);
        // The start is set by the first paragraph with an Elem and the end by each one in turn, so
        // changed finally spans them all. If there is none, it keeps the caller's value.
        if (!started) {
            changed->start = EditPosAt(v, start);
            started = true;
        }
        changed->end = EditPosAt(v, end);
    }
}

void ShowChanged(PageView* view, Selection changed) {
    if (changed.start.vpara == changed.end.vpara && changed.start.offset == changed.end.offset)
        changed.start.flags |= POS_COLLAPSED;
    // The caret takes the start's place but not its collapsed and highlight flags, which describe
    // a selection and not a caret.
    view->caret = changed.start;
    view->caret.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    SelSet(view, &changed);
}

}  // namespace

int32_t RemoveTypeStyle(Doc* doc, Elem* elem, int32_t from, int32_t to, int code, int32_t* caret, int side) {
    if (!doc || !elem) return to;
    // A range without the element is left before anything is rebuilt. If the element is not open
    // at from, the items up to to are searched for its start marker.
    if (from < to && !ElemIsOpenAt(elem, size_t(from), code)) {
        // Open inside the range only: it must close there.
        bool inside = false;
        const char* text = TextOf(elem);
        for (size_t at = size_t(from); at < size_t(to);) {
            size_t n = ElemItemSpan(text + at, LengthOf(elem) - at);
            if (!n) break;
            if (IsOpening(text + at, n, n) && ElemCode(text + at) == code) inside = true;
            at += n;
        }
        if (!inside) {
            if (caret) *caret = to;
            return to;
        }
    }
    UndoMarker marker = UndoMarkerOf(doc, side);
    // Dropping the code from each stack is enough: the transitions then close the element before
    // the range and open it again after it, where the text around is still in it.
    int32_t end = Restyle(
        doc, elem, from, to,
        [&](const Stack& s) {
            Stack out;
            for (const Open& o : s)
                if (o.code != code) out.push_back(o);
            return out;
        },
        side);
    UndoEndGroup(doc, side, marker);
    if (caret) *caret = end;
    return end;
}

// Adds to RemoveTypeStyle the tests on the VPara and the modified mark on the document. That mark
// is set even when the element was not found in the range.
int32_t RemoveTypeStyleInPara(Doc* doc, VPara* vpara, int32_t from, int32_t to, int code, int side) {
    if (!doc || !vpara || !vpara->elem) return to;
    UndoMarker marker = UndoMarkerOf(doc, side);
    int32_t end = RemoveTypeStyle(doc, vpara->elem, from, to, code, nullptr, side);
    UndoEndGroup(doc, side, marker);
    DocSetModified(doc, 1);
    return end;
}

int32_t ApplyTypeStyle(Doc* doc, Elem* elem, int32_t from, int32_t to, const std::string& marker, int side) {
    if (!doc || !elem || marker.size() < ELEM_MARKER_HEAD) return to;
    const TagCode code = ElemCode(marker.data());
    // Taken at the range's own start, before WalkPart widens it, because these are the elements
    // the new one must go inside.
    const Stack before = OpenAt(elem, size_t(std::clamp<int32_t>(from, 0, int32_t(LengthOf(elem)))));
    auto opened = [&](size_t id) {
        return std::any_of(before.begin(), before.end(), [&](const Open& o) { return o.id == id; });
    };
    // Linking abc where b is a link already gives three links: the new one around a, the old one
    // around b, the new one again around c. The old link thus keeps its attributes, and no link
    // stands inside another.
    return Restyle(
        doc, elem, from, to,
        [&](const Stack& s) {
            // Where the element is open already it stays as it is.
            if (std::any_of(s.begin(), s.end(), [&](const Open& o) { return o.code == code; })) return s;
            // Inside the elements open at the range's start, around those
            // the range opens.
            Stack out = s;
            size_t at = 0;
            while (at < out.size() && opened(out[at].id)) ++at;
            // Each item gets the same id, NEW_ELEMENT, so Transition sees one element running
            // through them and writes its marker once for an unbroken stretch.
            out.insert(out.begin() + ptrdiff_t(at), Open{NEW_ELEMENT, marker, code});
            return out;
        },
        side);
}

void ViewExitTypeStyle(PageView* view, int code) {
    if (!view || !view->doc || !view->caret.vpara || !view->caret.vpara->elem) return;
    Doc* doc = view->doc;
    UndoMarker marker = UndoMarkerOf(doc, 0);
    Elem* elem = view->caret.vpara->elem;
    const int32_t o = view->caret.offset;
    const char* text = TextOf(elem);
    // The offset is capped at the length first, so the unsigned subtraction cannot wrap round.
    const size_t left = LengthOf(elem) - size_t(std::min<int32_t>(o, int32_t(LengthOf(elem))));
    const std::string end = EndOf(TagCode(code));
    // At the very end of the element there is no text behind the caret to reopen it for. Moving
    // over the five bytes of the end marker does the same as ExitAt without leaving an empty pair.
    if (left >= end.size() && std::memcmp(text + o, end.data(), end.size()) == 0) {
        // Right before its end: the caret steps out.
        view->caret.offset = o + int32_t(end.size());
        view->caret.flags &= uint16_t(~POS_GEOMETRY_VALID);
        view->selection.start = view->selection.end = view->caret;
        view->selection.start.flags |= POS_COLLAPSED;
        // No text changes here; the replace of an empty range with no bytes records the caret's
        // new place as a step.
        UndoAddReplace(doc, 0, elem->index, view->caret.offset, elem->index, view->caret.offset, nullptr);
    } else if (!ExitAt(view, [&](const Open& e) { return e.code == code; }, 0)) {
        InternalError("ViewExitTypeStyle: Failed");
        return;
    }
    DocSetModified(doc, 1);
    const int32_t at = view->caret.offset;
    EndGroup(doc, 0, marker, elem->index, at, elem->index, at);
    EditNoteSelChange(view);
    CaretEnable(view->window, true);
}

void EditToggleTypeStyle(PageView* view, const std::string& marker, int side) {
    if (!view || !view->doc || marker.size() < ELEM_MARKER_HEAD) return;
    Doc* doc = view->doc;
    const TagCode code = ElemCode(marker.data());
    const UndoMarker group = UndoMarkerOf(doc, side);
    const bool empty = view->selection.start.flags & POS_COLLAPSED;
    if (empty) EditEnsureInsertPoint(view);
    // An empty container at the caret (a list with no item yet) gets its
    // first paragraph first, as typing there makes it, in this step: the
    // element goes into that paragraph's text, not into one of the list's.
    if (empty && view->caret.vpara && EditIsEmptyContainer(view->caret.vpara->elem)) EditReplaceSel(view, "", 0, side, 0);
    EditSnapSelection(view);
    Selection sel = view->selection;
    if (empty) {
        sel.start = sel.end = view->caret;
        sel.start.flags |= POS_COLLAPSED;
    }
    // Goes down to paragraphs that hold text, because the code below reads the first one's Elem
    // and offsets.
    SelDescendToLeaves(&sel);
    if (!sel.start.vpara || !sel.start.vpara->elem) return;
    int32_t p1, o1, p2, o2;
    SelHide(view, &view->selection);
    EditSnapSelection(view);
    NoteGroup(view, &p1, &o1, &p2, &o2);
    Elem* first = sel.start.vpara->elem;
    const int32_t limit = sel.end.vpara == sel.start.vpara ? sel.end.offset : int32_t(LengthOf(first));
    const int32_t at = StepOverMarkers(first, sel.start.offset, limit);
    // The first place in the selection decides for all of it: a selection that begins bold loses
    // bold throughout, even where later words are plain, and one that begins plain becomes bold
    // throughout.
    const bool remove = ElemIsOpenAt(first, size_t(at), code);
    // Leaving the element at the caret is done by ViewExitTypeStyle, which closes its own undo
    // group and updates the caret, so nothing below runs.
    if (empty && remove) {
        ViewExitTypeStyle(view, code);
        return;
    }
    if (code == TAG_A)
        for (PageView* v = doc->views; v; v = v->nextView) v->flags |= VIEW_ANCHORS_CHANGED;
    if (empty) {
        // At the caret: an empty element to type into.
        const int32_t o = std::clamp<int32_t>(sel.start.offset, 0, int32_t(LengthOf(first)));
        Selection range{EditPosAt(sel.start.vpara, o), EditPosAt(sel.start.vpara, o)};
        range.start.flags |= POS_COLLAPSED;
        ViewBeforeEdit(doc, &range);
        Install(doc, first, o, o, marker + EndOf(code), side);
        view->caret = EditPosAt(sel.start.vpara, o + int32_t(marker.size()));
        view->selection.start = view->selection.end = view->caret;
        view->selection.start.flags |= POS_COLLAPSED;
        // The end marker is ELEM_MARKER_HEAD + 1 bytes long. A plain bold marker put in at 10 sets
        // the caret to 14, between the markers, and the range's end to 19.
        range.end.offset = o + int32_t(marker.size() + ELEM_MARKER_HEAD + 1);
        ViewRelayoutEdit(doc, &range);
        ViewAfterEdit(doc, &view->selection, 1);
        SelScrollToCaret(view);
    } else {
        Selection changed = sel;
        ForEachLeafPart(
            view, sel,
            [&](Elem* e, int32_t from, int32_t to, int32_t* start, int32_t* end) {
                if (remove) {
                    *end = RemoveTypeStyle(doc, e, from, to, code, nullptr, side);
                    *start = std::min(from, *end);
                } else {
                    *end = ApplyTypeStyle(doc, e, from, to, marker, side);
                    *start = from;
                }
            },
            &changed);
        ShowChanged(view, changed);
    }
    EditStyleMenuState(view);
    PageWinContentChanged(view);
    DocSetModified(doc, 1);
    // Closed after all paragraphs are done, so one undo takes back the whole command, with the
    // selection noted before it.
    EndGroup(doc, side, group, p1, o1, p2, o2);
    EditNoteSelChange(view);
}

void EditToggleTypeStyleCode(PageView* view, int code) { EditToggleTypeStyle(view, StartOf(TagCode(code)), 0); }

void EditPlainStyle(PageView* view) {
    if (!view || !view->doc) return;
    Doc* doc = view->doc;
    const UndoMarker group = UndoMarkerOf(doc, 0);
    int32_t p1, o1, p2, o2;
    SelHide(view, &view->selection);
    EditSnapSelection(view);
    NoteGroup(view, &p1, &o1, &p2, &o2);
    // Other elements around the text, an anchor for one, are outside this range of codes and stay
    // open.
    auto isStyle = [](const Open& o) { return IsCharacterStyle(o.code); };
    if (view->selection.start.flags & POS_COLLAPSED) {
        // When no style is open at the caret this answers false and has changed nothing, and
        // EndGroup then finds no new entries.
        ExitAt(view, isStyle, 0);
    } else {
        Selection changed = view->selection;
        ForEachLeafPart(
            view, view->selection,
            [&](Elem* e, int32_t from, int32_t to, int32_t* start, int32_t* end) {
                *end = Restyle(
                    doc, e, from, to,
                    [&](const Stack& s) {
                        Stack out;
                        for (const Open& o : s)
                            if (!isStyle(o)) out.push_back(o);
                        return out;
                    },
                    0, start);
            },
            &changed);
        ShowChanged(view, changed);
        DocSetModified(doc, 1);
    }
    EndGroup(doc, 0, group, p1, o1, p2, o2);
    PageWinContentChanged(view);
    EditNoteSelChange(view);
}

void EditSplitStylesAt(Doc* doc, TextPos* pos) {
    if (!doc || !pos || !pos->vpara || !pos->vpara->elem) return;
    Elem* elem = pos->vpara->elem;
    const char* text = TextOf(elem);
    const int32_t length = int32_t(LengthOf(elem));
    int32_t o = std::clamp<int32_t>(pos->offset, 0, length);
    // Elements that end right at the position are passed first; otherwise they would be closed and
    // opened again around nothing.
    while (o < length && IsEndMarker(text + o, ElemItemLen(text + o, size_t(length - o))))
        o += int32_t(ElemItemLen(text + o, size_t(length - o)));
    Stack open = OpenAt(elem, size_t(o));
    // Those opened right before the position begin there: nothing to split.
    size_t whole = open.size();
    int32_t back = o;
    while (whole > 0 && open[whole - 1].id + open[whole - 1].marker.size() == size_t(back)) {
        back = int32_t(open[whole - 1].id);
        --whole;
    }
    open.resize(whole);
    const std::string ends = Transition(open, {});
    const std::string starts = Transition({}, open);
    if (ends.empty()) {
        pos->offset = o;
        return;
    }
    std::string bytes(text, size_t(length));
    bytes.insert(size_t(o), ends + starts);
    // Splitting a bold abcd after ab, at 6, puts five bytes of end marker and four of start marker
    // there, and the position becomes 11, between the two. SetText may free the old block, so text
    // must not be read after it.
    SetText(elem, bytes);
    EditShiftPositions(doc, elem, o, 0, int32_t(ends.size() + starts.size()), nullptr);
    pos->offset = o + int32_t(ends.size());
    pos->flags &= uint16_t(~POS_GEOMETRY_VALID);
}

void EditSplitStylesSel(Doc* doc, Selection* sel) {
    if (!sel) return;
    // Splitting at the start can lengthen the text, so the length before it is kept and an end in
    // the same paragraph moves on by the growth, 9 bytes for one plain element, before it is split
    // itself.
    const int32_t before = sel->start.vpara && sel->start.vpara->elem ? sel->start.vpara->elem->length : 0;
    EditSplitStylesAt(doc, &sel->start);
    if (sel->end.vpara == sel->start.vpara && sel->start.vpara && sel->start.vpara->elem)
        sel->end.offset += sel->start.vpara->elem->length - before;
    EditSplitStylesAt(doc, &sel->end);
}

uint32_t EditStyleMaskAt(PageView* view) {
    if (!view) return 0;
    const bool empty = view->selection.start.flags & POS_COLLAPSED;
    TextPos at = InsertionPoint(view);
    if (!at.vpara || !at.vpara->elem) return 0;
    Elem* elem = at.vpara->elem;
    const int32_t limit =
        !empty && view->selection.end.vpara == at.vpara ? view->selection.end.offset : int32_t(LengthOf(elem));
    // Looking behind the silent markers makes the menu agree with what EditToggleTypeStyle would
    // decide at the same place.
    const int32_t o = StepOverMarkers(elem, std::clamp<int32_t>(at.offset, 0, int32_t(LengthOf(elem))), limit);
    uint32_t mask = 0;
    auto add = [&](int code) {
        for (const auto& s : STYLE_BITS)
            if (s.code == code) mask |= s.bit;
    };
    for (const Open& open : OpenAt(elem, size_t(o))) add(open.code);
    // An address can also be a block around the paragraph rather than an element within its text,
    // so the parents are searched as well.
    for (const Elem* e = elem; e; e = e->parent)
        if (e->code == TAG_ADDRESS) add(TAG_ADDRESS);
    return mask;
}

void EditStyleMenuState(PageView* view) {
    if (!view || !view->tools || !view->window) return;
    const uint32_t mask = EditStyleMaskAt(view);
    // Holds the mask the menu shows now. Only items whose bit differs from it are touched: going
    // from 0x1 to 0x3 changes item 1169 alone.
    uint32_t& shown = view->tools->styleMask;
    const bool shortMenus = PrefMenuType == 1;
    // Each of the two items is disabled while the other's style is on. This compares with the old
    // shown value, so it has to come before shown is updated.
    if (!shortMenus && ((mask ^ shown) & (STYLE_MASK_SUB | STYLE_MASK_SUP))) {
        xvt_menu_set_item_enabled(view->window, MENU_SUBSCRIPT, (mask & STYLE_MASK_SUP) ? FALSE : TRUE);
        xvt_menu_set_item_enabled(view->window, MENU_SUPERSCRIPT, (mask & STYLE_MASK_SUB) ? FALSE : TRUE);
    }
    if (mask == shown) return;
    const int bits = shortMenus ? SHORT_MENU_BITS : int(std::size(STYLE_ITEMS));
    for (int bit = 0; bit < bits; ++bit) {
        const uint32_t b = 1u << bit;
        if ((mask ^ shown) & b) xvt_menu_set_item_checked(view->window, STYLE_ITEMS[bit], (mask & b) ? TRUE : FALSE);
    }
    shown = mask;
}
