// A run from outside (a clipboard's "HTML" payload) put in place of a
// selection of a page shown in two laid-out windows, as a paste or a drop
// does, typed or not.  The first bytes pick the selection's ends (paragraphs
// and offsets at item boundaries) and how the rest is read: as the run's
// bytes themselves, or spelled out item by item (block records of every
// kind, inline elements, blanks and letters).
// - Nothing is read past the run or a text (the sanitizers).
// - Items (LI, DD, DT) stand only in lists; every container holds a
//   paragraph, a P none; the numbers follow the pre-order.
// - Each view's VPara tree mirrors the Elem tree, and each number finds its
//   paragraph there.
// - Every text is whole items to its length; every view's insertion point
//   lies in its own tree at an item boundary.
// - The letters of the page are those it had, less those of the selection's
//   run, plus those of the run put in.
// - The editing view's laid-out lines cover the texts they show.
// - The replace is made, unless the form guard refuses a run holding a
//   form or a field; a refused one leaves the page's bytes as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "lib/lhtml/elemtext.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

const char* const PAGE =
    "<P>one <B>two</B> three<UL><LI>four<LI>fi<I>ve</I><P>six</UL><DL><DT>seven<DD>eight</DL>"
    "<BLOCKQUOTE><P>nine</BLOCKQUOTE><PRE>ten\neleven</PRE><H2>twelve</H2><P>thirteen";

fuzzpage::EditedPage g_edited{};

using fuzzpage::Check;

using testsupport::ElemEndMarker;
using testsupport::ElemMarker;

std::string SpellRun(const uint8_t* data, size_t size) {
    static const int blocks[] = {TAG_P, TAG_UL, TAG_OL, TAG_DL, TAG_LI, TAG_DD, TAG_DT,
                                 TAG_BLOCKQUOTE, TAG_PRE, TAG_H1, TAG_FORM, TAG_ADDRESS};
    static const int styles[] = {TAG_B, TAG_I, TAG_A};
    std::string run;
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        int kind = blocks[(b >> 3) % (sizeof blocks / sizeof *blocks)];
        int style = styles[(b >> 3) % 3];
        switch (b & 7) {
            case 0: run += ElemMarker(kind, (b & 0x80) ? " ALIGN=center" : ""); break;
            case 1: run += ElemEndMarker(kind); break;
            case 2: run += ElemMarker(style, style == TAG_A ? " HREF=x" : ""); break;
            case 3: run += ElemEndMarker(style); break;
            case 4: run += (b & 8) ? ' ' : char(0xA0); break;
            default: run += char('a' + b % 26); break;
        }
    }
    return run;
}

const Elem* NextElem(const Elem* e) {
    if (e->children) return e->children;
    while (e && !e->next) e = e->parent;
    return e ? e->next : nullptr;
}

// The letters of run text, item by item, up to where a replace takes it.
size_t Letters(std::string_view bytes) {
    size_t n = 0;
    for (size_t pos = 0; pos < bytes.size();) {
        const char* p = bytes.data() + pos;
        if (*p == '\0') break;
        size_t step = 1;
        if (ElemIsMarker(p)) {
            if (bytes.size() - pos < ELEM_MARKER_HEAD) break;
            step = ELEM_MARKER_HEAD + ElemPayloadLen(p);
            if (step > bytes.size() - pos) break;
        } else if (*p >= 'a' && *p <= 'z') {
            ++n;
        }
        pos += step;
    }
    return n;
}
size_t Letters(const Elem* first) {
    size_t n = 0;
    for (const Elem* e = first; e; e = NextElem(e))
        if (e->text) n += Letters(std::string_view(e->text, size_t(e->length)));
    return n;
}

bool IsItem(int code) { return code == TAG_LI || code == TAG_DD || code == TAG_DT; }
bool IsList(int code) { return code == TAG_DL || code == TAG_OL || code == TAG_UL; }

// Does the offset fall on an item boundary of the text, every item whole?
bool OnBoundary(const Elem* e, int32_t offset) {
    size_t pos = 0;
    while (pos < size_t(offset)) {
        size_t n = ElemItemSpan(e->text + pos, ElemTextLimit(e) - pos);
        if (!n) return false;
        pos += n;
    }
    return pos == size_t(offset);
}

bool InTree(const VPara* v, const VPara* root) {
    for (const VPara* p = root; p;) {
        if (p == v) return true;
        if (p->firstChild) {
            p = p->firstChild;
            continue;
        }
        while (p && !p->next) p = p->parent;
        if (p) p = p->next;
    }
    return false;
}

void CheckPage(Doc* doc, const std::vector<PageView*>& views) {
    int32_t count = 0;
    for (const Elem* e = doc->root; e; e = NextElem(e), ++count) {
        Check(e->index == count, "numbers follow the pre-order");
        if (IsItem(e->code)) Check(e->parent && IsList(e->parent->code), "items only in lists");
        if (e->code == TAG_P) Check(!e->children, "a P holds no paragraph");
        else Check(e->children || e->text, "every container holds a paragraph");
        for (const Elem* c = e->children; c; c = c->next) Check(c->parent == e, "a child's parent link");
        if (e->text) {
            Check(e->length >= 0 && e->length < e->capacity && e->text[e->length] == '\0', "a text ends at its length");
            Check(OnBoundary(e, e->length), "a text is whole items");
        }
    }
    for (PageView* view : views) {
        const Elem* e = doc->root;
        const VPara* v = view->root;
        while (e || v) {
            Check(e && v && v->elem == e, "the VPara tree mirrors the Elem tree");
            Check(ViewFindVPara(view, nullptr, e->index) == v, "a number finds its paragraph");
            if (e->children || v->firstChild) {
                Check(e->children && v->firstChild && v->firstChild->parent == v, "the same children");
                e = e->children;
                v = v->firstChild;
                continue;
            }
            while (e && !e->next) {
                Check(v && !v->next, "the same last siblings");
                e = e->parent;
                v = v->parent;
                Check(!e == !v && (!e || v->elem == e), "the same parents");
            }
            if (e) {
                Check(v && v->next, "the same siblings");
                e = e->next;
                v = v->next;
            }
        }
        const TextPos& caret = (view->selection.start.flags & POS_COLLAPSED) ? view->caret : view->selection.end;
        if (caret.vpara) {
            Check(InTree(caret.vpara, view->root), "the insertion point lies in the view's tree");
            const Elem* at = caret.vpara->elem;
            Check(!at->text || OnBoundary(at, caret.offset), "the insertion point lies between items");
        }
    }
    for (const VPara* v = views[0]->root; v;) {
        if (v->firstChild) {
            v = v->firstChild;
            continue;
        }
        if (v->elem && v->elem->text && v->elem->length)
            Check(testsupport::ViewPage::LineTableFault(v).empty(), "the lines cover the texts they show");
        while (v && !v->next) v = v->parent;
        if (v) v = v->next;
    }
}

// Does the run hold a form or a field marker (whole, as the form guard
// reads it)?
bool HoldsFormItems(const std::string& run) {
    for (size_t at = 0; at < run.size();) {
        size_t n = ElemItemSpan(run.data() + at, run.size() - at);
        if (!n) break;
        if (n >= ELEM_MARKER_HEAD && ElemIsMarker(run.data() + at)) {
            const int code = ElemCode(run.data() + at);
            if (code == TAG_FORM || code == TAG_INPUT || code == TAG_TEXTAREA || code == TAG_SELECT) return true;
        }
        at += n;
    }
    return false;
}

bool Before(const TextPos& a, const TextPos& b) {
    int32_t ia = a.vpara->elem->index, ib = b.vpara->elem->index;
    return ia < ib || (ia == ib && a.offset < b.offset);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_edited = fuzzpage::OpenEdited(PAGE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    testsupport::ViewPage& page = *g_edited.page;
    testsupport::ViewPage& other = *g_edited.other;
    Doc* doc = page.doc();
    fuzzpage::ResetEdited(g_edited);

    // The selection, in document order; empty when both ends meet.
    TextPos a = fuzzpage::PickCaret(page, data[0], data[1]), b = fuzzpage::PickCaret(page, data[2], data[3]);
    if (Before(b, a)) std::swap(a, b);
    const bool typing = data[4] & 0x40;
    const bool spelled = data[4] & 0x80;
    std::string run = spelled ? SpellRun(data + 5, size - 5)
                              : std::string(reinterpret_cast<const char*>(data) + 5, size - 5);
    Selection sel{a, b};
    if (a.vpara == b.vpara && a.offset == b.offset) sel.start.flags |= POS_COLLAPSED;
    PageView* view = page.view();
    view->caret = b;
    SelSet(view, &sel);
    TextPos elsewhere = fuzzpage::PickCaret(other, data[1], data[0]);
    other.view()->caret = elsewhere;
    other.view()->selection.start = other.view()->selection.end = elsewhere;
    other.view()->selection.start.flags |= POS_COLLAPSED;

    size_t before = Letters(doc->root);
    size_t taken = 0;
    if (!(sel.start.flags & POS_COLLAPSED)) {
        EditSelToRun(view, &sel, 0);
        std::string replaced = EditBufString();
        taken = Letters(replaced);
    }
    const std::string written = fuzzpage::Written(doc);
    if (EditReplaceSel(view, run.data(), int32_t(run.size()), 0, typing ? 1 : 0) != 1) {
        // Only the form guard refuses: a field outside a form, a form in a
        // form.  Then nothing changed.
        Check(HoldsFormItems(run), "the replace is made");
        CheckPage(doc, {view, other.view()});
        Check(fuzzpage::Written(doc) == written, "a refused replace leaves the page as it was");
        return 0;
    }
    CheckPage(doc, {view, other.view()});
    Check(Letters(doc->root) == before - taken + Letters(run), "the letters are the page's, the run's in the selection's place");
    return 0;
}
