// Undo and redo of any sequence of edits.  The input is a page and the
// edits made to it, split at the input's first NUL: the bytes before it are
// the page's HTML, shown in two laid-out windows with empty undo lists;
// every five bytes after it are one edit in the first window: the caret or
// the selection put anywhere (inside a marker too), letters typed, Tab,
// Return, Ctrl+Return, the four delete keys, the cursor keys, a run put in
// place of the selection, a drag that moves it, a type style or Plain, a
// paragraph's kind changed, siblings wrapped, a container unwrapped.
// Pages holding a marker byte inside a marker's payload are left out (see
// below), and no edit makes one.
// - After every edit both views' VPara trees mirror the Elem tree.
// - As many Undos as the undo list holds give back the bytes the page wrote
//   before the first edit and leave the list empty; as many Redos give back
//   those after the last edit and leave the redo list empty, both views
//   mirroring the tree after each.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "kit/event.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

// Longer pages and longer sequences find nothing more, only slower.
constexpr size_t PAGE_MAX = 2048;
constexpr size_t EDITS_MAX = 24;
constexpr size_t EDIT_BYTES = 5;

testsupport::ViewPage* g_page = nullptr;
testsupport::ViewPage* g_other = nullptr;

using fuzzpage::Check;

std::vector<Elem*> Leaves(const testsupport::ViewPage& page) {
    std::vector<Elem*> out;
    for (Elem* e : page.Elems())
        if (e->text && !e->children) out.push_back(e);
    return out;
}

// A place in a leaf picked by two bytes (as a click finds one: never on a
// container): any offset of its text, a marker's inside too.
TextPos Place(const testsupport::ViewPage& page, uint8_t which, uint8_t where) {
    std::vector<Elem*> leaves = Leaves(page);
    TextPos pos{};
    if (leaves.empty()) return pos;
    Elem* at = leaves[which % leaves.size()];
    pos.vpara = page.ParaOf(at);
    pos.offset = int32_t(where % (uint32_t(at->length) + 1));
    pos.flags = POS_PARA_VALID;
    ViewPositionToGeometry(page.view(), &pos);
    return pos;
}

bool Before(const TextPos& a, const TextPos& b) {
    int32_t ia = a.vpara->elem->index, ib = b.vpara->elem->index;
    return ia < ib || (ia == ib && a.offset < b.offset);
}

void PutCaret(const testsupport::ViewPage& page, const TextPos& at) {
    if (!at.vpara) return;
    PageView* view = page.view();
    Selection empty{at, at};
    empty.start.flags |= POS_COLLAPSED;
    view->caret = at;
    SelSet(view, &empty);
}

void PutSelection(const testsupport::ViewPage& page, TextPos a, TextPos b) {
    if (!a.vpara || !b.vpara) return;
    if (Before(b, a)) std::swap(a, b);
    if (a.vpara == b.vpara && a.offset == b.offset) return PutCaret(page, a);
    PageView* view = page.view();
    Selection sel{a, b};
    view->caret = b;
    SelSet(view, &sel);
}

void Key(PageView* view, int ch, bool control = false) {
    EVENT ev{};
    ev.type = E_CHAR;
    ev.v.chr.ch = ch;
    ev.v.chr.control = control;
    PageWinHandleKey(view, &ev);
}

// A run spelled from three bytes: block records, inline elements, blanks
// and letters.  Its inline elements are well nested within each paragraph,
// as in every run read from a page: an end closes the innermost one open,
// and those still open are closed before a block record and at the run's
// end.  (Not yet: a stray end marker from outside, or an inline element
// left open across a block record, is not given back whole by undo: the
// paragraphs built keep the unclosed start and the stray end.)
std::string SpellRun(const uint8_t* bytes) {
    static const int blocks[] = {TAG_P, TAG_UL, TAG_OL, TAG_DL, TAG_LI, TAG_DD, TAG_DT, TAG_BLOCKQUOTE, TAG_H1};
    static const int styles[] = {TAG_B, TAG_I, TAG_A};
    std::string run;
    std::vector<int> open;
    for (int i = 0; i < 3; ++i) {
        uint8_t b = bytes[i];
        int kind = blocks[(b >> 3) % std::size(blocks)];
        int style = styles[(b >> 3) % std::size(styles)];
        if ((b & 7) <= 1) {
            for (size_t j = open.size(); j-- > 0;) run += testsupport::ElemEndMarker(open[j]);
            open.clear();
        }
        switch (b & 7) {
            case 0: run += testsupport::ElemMarker(kind); break;
            case 1: run += testsupport::ElemEndMarker(kind); break;
            case 2:
                run += testsupport::ElemMarker(style, style == TAG_A ? " HREF=x" : "");
                open.push_back(style);
                break;
            case 3:
                if (!open.empty()) {
                    run += testsupport::ElemEndMarker(open.back());
                    open.pop_back();
                }
                break;
            case 4: run += (b & 8) ? ' ' : char(0xA0); break;
            default: run += char('a' + b % 26); break;
        }
    }
    for (size_t i = open.size(); i-- > 0;) run += testsupport::ElemEndMarker(open[i]);
    return run;
}

// A kind of the paragraph's own family: headings and paragraphs among
// themselves, lists among lists, items among the items of their list;
// what a list may hold only of those.
bool IsListOrItem(int code) {
    return code == TAG_UL || code == TAG_OL || code == TAG_DL || code == TAG_LI || code == TAG_DD || code == TAG_DT;
}
bool AllItems(const Elem* first) {
    for (const Elem* c = first; c; c = c->next)
        if (!IsListOrItem(c->code)) return false;
    return true;
}

bool InList(const Elem* e) {
    return e->parent && (e->parent->code == TAG_UL || e->parent->code == TAG_OL || e->parent->code == TAG_DL);
}

int KindFor(const Elem* e, uint8_t pick) {
    static const int leaves[] = {TAG_P, TAG_H1, TAG_H2, TAG_H6, TAG_ADDRESS, TAG_BLOCKQUOTE};
    static const int containers[] = {TAG_BLOCKQUOTE, TAG_ADDRESS, TAG_H1};
    static const int lists[] = {TAG_UL, TAG_OL};
    static const int terms[] = {TAG_DT, TAG_DD};
    switch (e->code) {
        case TAG_UL:
        case TAG_OL: return lists[pick % std::size(lists)];
        case TAG_DT:
        case TAG_DD: return terms[pick % std::size(terms)];
        case TAG_LI:
        case TAG_DL: return e->code;
        default:
            // A paragraph standing in a list stays one: nothing else fits there.
            if (InList(e)) return e->code;
            // A container keeps its children: it stays a container.
            if (e->children) return containers[pick % std::size(containers)];
            return leaves[pick % std::size(leaves)];
    }
}

// Not yet either: a marker's payload (an unknown tag kept as it stood)
// holding the marker byte or a NUL, which an undo record's text, read to
// its NUL, takes for its end or for a marker of its own.
bool PayloadHoldsMarkerBytes(const Elem* e) {
    if (!e->text) return false;
    for (size_t at = 0, limit = ElemTextLimit(e); at < limit;) {
        size_t n = ElemItemLen(e->text + at, limit - at);
        if (!n) break;
        if (n > ELEM_MARKER_HEAD && ElemIsMarker(e->text + at)) {
            const char* payload = e->text + at + ELEM_MARKER_HEAD;
            const size_t length = n - ELEM_MARKER_HEAD;
            if (std::memchr(payload, ELEM_MARK, length) || std::memchr(payload, 0, length)) return true;
        }
        at += n;
    }
    return false;
}

// Every view's VPara tree has the Elem tree's shape.
void CheckMirrored(Doc* doc) {
    const std::string shape = edittest::ElemShape(doc->root);
    for (PageView* v = doc->views; v; v = v->nextView)
        Check(edittest::VParaShape(v->root) == shape, "the VPara tree mirrors the Elem tree");
}

void Edit(testsupport::ViewPage& page, const uint8_t* b) {
    PageView* view = page.view();
    std::vector<Elem*> elems = page.Elems();
    Elem* e = elems[b[1] % elems.size()];
    switch (b[0] % 12) {
        case 0: PutCaret(page, Place(page, b[1], b[2])); break;
        case 1: PutSelection(page, Place(page, b[1], b[2]), Place(page, b[3], b[4])); break;
        case 2:
            for (int i = 2; i < 5; ++i) Key(view, (b[i] & 7) == 7 ? ' ' : 'a' + b[i] % 26);
            break;
        case 3: {
            static const int keys[] = {K_TAB, K_ENTER, 10, K_BS, 4, 23, 21, K_LEFT, K_RIGHT, K_UP, K_DOWN, K_HOME, K_END};
            Key(view, keys[b[2] % std::size(keys)], b[3] & 1);
            break;
        }
        case 4: {
            const std::string run = SpellRun(b + 2);
            EditReplaceSel(view, run.data(), int32_t(run.size()), 0, b[1] & 1);
            break;
        }
        case 5: {
            // A drag that moves the selection.  Not yet a copy (Ctrl held):
            // one dropped onto its own selection leaves the views' trees
            // apart from the page's.
            EVENT up{};
            up.type = E_MOUSE_UP;
            up.v.mouse.where = PNT{short(b[2]), short(b[3])};
            EditDragDrop(view, &up);
            break;
        }
        case 6: {
            static const int codes[] = {TAG_B, TAG_I, TAG_TT, TAG_SUB};
            EditToggleTypeStyleCode(view, codes[b[2] % std::size(codes)]);
            break;
        }
        case 7: EditPlainStyle(view); break;
        case 8: ParaSetKindInView(view, page.ParaOf(e), KindFor(e, b[2]), 0); break;
        case 9: {
            // The paragraph and up to three of the siblings after it.
            Elem* last = e;
            for (int n = b[2] % 4; n > 0 && last->next; --n) last = last->next;
            // Preformatted text comes from a wrap, as the Preformatted
            // command makes it (no command makes a paragraph a PRE of its
            // own text: not yet, a drop into one mixes its text and children).
            static const int kinds[] = {TAG_BLOCKQUOTE, TAG_UL, TAG_ADDRESS, TAG_PRE};
            int kind = kinds[b[3] % std::size(kinds)];
            // Items go only in lists, and a list holds only items and lists.
            if (e->code == TAG_LI || e->code == TAG_DD || e->code == TAG_DT) kind = TAG_BLOCKQUOTE;
            if (kind == TAG_UL) {
                for (Elem* s = e;; s = s->next) {
                    if (s->code != TAG_LI && s->code != TAG_UL && s->code != TAG_OL) kind = TAG_BLOCKQUOTE;
                    if (s == last) break;
                }
            }
            if (kind != TAG_UL && InList(e)) break;
            ParaWrapInView(view, page.ParaOf(e), page.ParaOf(last), kind, 0, b[4] & 1);
            break;
        }
        case 10:
            // A container neither a list nor an item: its children take its
            // place where they fit.
            if (e->children && !IsListOrItem(e->code) && (!InList(e) || AllItems(e->children)))
                ParaUnwrapInView(view, page.ParaOf(e), 0);
            break;
        default: UndoSeal(page.doc()); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzpage::harness = new testsupport::ViewHarness();
    g_page = &fuzzpage::harness->Open("<P>x", "http://test/page.html", 300, 200);
    g_other = &fuzzpage::harness->OpenView(*g_page, 200, 200);
    KitSetBoxPresenter(fuzzpage::QuietBoxes);
    NestingQuiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    if (!split || size_t(split - data) > PAGE_MAX) return 0;

    Doc* doc = g_page->doc();
    // The page shown anew in both windows, as a reload shows it.
    DocFreeContent(doc);
    HtmlDoc* parsed = HtmlParseBytes(std::string(reinterpret_cast<const char*>(data), size_t(split - data)), doc->url);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags = uint16_t((doc->flags | DOC_LOADED | DOC_EDITABLE) & ~DOC_MODIFIED);
    doc->styleSheet = g_page->view()->styleSheet;
    for (testsupport::ViewPage* p : {g_page, g_other}) {
        PageView* v = p->view();
        v->selection = Selection{};
        v->caret = v->anchor = TextPos{};
        v->widthCacheLine = nullptr;
        v->yOrigin = v->xOrigin = 0;
        p->Layout();
    }
    if (!doc->root) return 0;
    for (Elem* e : g_page->Elems())
        if (PayloadHoldsMarkerBytes(e)) return 0;
    // The insertion point at the page's start, as the first edit of a
    // page window puts it (EditEnsureInsertPoint).
    PutCaret(*g_page, Place(*g_page, 0, 0));
    const std::string first = testsupport::PageBody(doc);
    const uint8_t* edits = split + 1;
    size_t count = std::min(size_t(data + size - edits) / EDIT_BYTES, EDITS_MAX);
    for (size_t i = 0; i < count && doc->root; ++i) {
        Edit(*g_page, edits + i * EDIT_BYTES);
        fuzzpage::harness->app().run_pending();
        CheckMirrored(doc);
    }
    int recorded = 0;
    for (UndoRec* r = doc->undo; r; r = r->next) ++recorded;
    const std::string last = testsupport::PageBody(doc);
    auto steps = [&](bool undo) {
        for (int i = 0; i < recorded; ++i) {
            UndoStep(g_page->view(), undo);
            fuzzpage::harness->app().run_pending();
            CheckMirrored(doc);
        }
    };
    steps(true);
    Check(testsupport::PageBody(doc) == first, "undoing every step gives back the first bytes");
    Check(doc->undo == nullptr, "the undo list is empty after as many undos as steps");
    steps(false);
    Check(testsupport::PageBody(doc) == last, "redoing every step gives back the last bytes");
    Check(doc->redo == nullptr, "the redo list is empty after as many redos");
    return 0;
}
