// The page the fuzz targets of the page view read their inputs in: shown
// once for the whole run through the view harness, on the driver's
// offscreen application, with message boxes and nesting warnings quiet.
#pragma once
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/services.h"
#include "kit/app.h"
#include "kit/dm.h"
#include "lib/lhtml/elemtext.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace fuzzpage {

struct Page {
    testsupport::ViewPage* page;
    Elem* elem;  // its first paragraph, whose text each input replaces
};

inline void QuietBoxes(KitBoxKind, const char*) {}

// Lives to the end of the run (libFuzzer never returns), held here so that
// the leak check sees it reachable.
inline testsupport::ViewHarness* harness = nullptr;

inline Page Open(const char* html) {
    harness = new testsupport::ViewHarness();
    testsupport::ViewPage* page = &harness->Open(html);
    page->MirrorParas();
    KitSetBoxPresenter(QuietBoxes);
    NestingQuiet = 1;
    return Page{page, page->FirstText()};
}

inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// A page the editor's targets edit, shown in two windows of the harness:
// before each input its tree is put back as parsed, both views laid out
// afresh with no selection, and its undo lists emptied.
struct EditedPage {
    testsupport::ViewPage* page;
    testsupport::ViewPage* other;
    Elem* pristine;  // the tree as parsed, copied afresh for each input
};

inline EditedPage OpenEdited(const char* html) {
    harness = new testsupport::ViewHarness();
    EditedPage edited{};
    edited.page = &harness->Open(html, "http://test/fuzz.html", 300, 200);
    edited.other = &harness->OpenView(*edited.page, 200, 200);
    edited.page->doc()->flags |= DOC_EDITABLE;
    edited.pristine = DocCopyElemTree(edited.page->doc()->root, nullptr);
    KitSetBoxPresenter(QuietBoxes);
    NestingQuiet = 1;
    return edited;
}

inline void ResetEdited(const EditedPage& edited) {
    Doc* doc = edited.page->doc();
    UndoDropLists(doc, UNDO_DROP_CLEAN);
    for (PageView* v : {edited.page->view(), edited.other->view()}) {
        PageWinClearView(v, 0);
        v->selection = Selection{};
        v->caret = v->anchor = TextPos{};
        v->widthCacheLine = nullptr;
        v->yOrigin = v->xOrigin = 0;
    }
    ElemFreeList(doc->root);
    doc->root = DocCopyElemTree(edited.pristine, nullptr);
    EditRenumberElems(doc);
    edited.page->Layout();
    edited.other->Layout();
    edited.page->view()->foundPara = edited.other->view()->foundPara = nullptr;
}

// A position at an item boundary of a leaf of the page, picked by two bytes.
inline TextPos PickCaret(testsupport::ViewPage& page, uint8_t which, uint8_t where) {
    std::vector<Elem*> leaves;
    for (Elem* e : page.Elems())
        if (e->text) leaves.push_back(e);
    Elem* at = leaves[which % leaves.size()];
    std::vector<int32_t> bounds{0};
    for (int32_t pos = 0; pos < at->length;) {
        int32_t n = int32_t(ElemItemSpan(at->text + pos, ElemTextLimit(at) - size_t(pos)));
        if (!n) break;
        bounds.push_back(pos += n);
    }
    TextPos pos{};
    pos.vpara = page.ParaOf(at);
    pos.offset = bounds[where % bounds.size()];
    pos.flags = POS_PARA_VALID;
    return pos;
}

// The page's caret put at a place picked by two bytes, its selection
// empty there.
inline void PutPickedCaret(testsupport::ViewPage& page, uint8_t which, uint8_t where) {
    TextPos at = PickCaret(page, which, where);
    Selection sel{at, at};
    sel.start.flags |= POS_COLLAPSED;
    page.view()->caret = at;
    SelSet(page.view(), &sel);
}

// The page's bytes as the page writer writes them.
inline int StringSink(void* context, int c) {
    static_cast<std::string*>(context)->push_back(static_cast<char>(c));
    return c;
}
inline std::string Written(const Doc* doc) {
    std::string out;
    DocWriteHtml(doc, false, false, StringSink, &out);
    return out;
}

// Each view's VPara tree mirrors the Doc's Elem tree, node for node.
inline void CheckMirrors(const Elem* root, const std::vector<PageView*>& views) {
    for (PageView* view : views) {
        const Elem* e = root;
        const VPara* v = view->root;
        while (e || v) {
            Check(e && v && v->elem == e, "the VPara tree mirrors the Elem tree");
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
    }
}

// The input as the texts of the page's two paragraphs: its first byte
// chooses where the rest is split.  The page's VParas are freed first, so
// that no object of the last input is found again.  Answers the two
// paragraphs, none for an empty input.
inline std::vector<Elem*> SetTwoTexts(testsupport::ViewPage* page, const uint8_t* data, size_t size) {
    if (size < 1) return {};
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t split = rest.empty() ? 0 : data[0] % (rest.size() + 1);
    PageView* view = page->view();
    if (view->root) ViewFreeVParaList(view->root, false);
    view->root = nullptr;
    std::vector<Elem*> texts;
    for (Elem* e : page->Elems())
        if (e->text) texts.push_back(e);
    Check(texts.size() == 2, "the page holds its two paragraphs");
    testsupport::ViewPage::SetText(texts[0], rest.substr(0, split));
    testsupport::ViewPage::SetText(texts[1], rest.substr(split));
    return texts;
}

// Ends an input with the heap as it began (else the fuzzer scans the whole
// heap for leaks after it): the page's VParas and the controls on them go,
// and the widgets of windows destroyed meanwhile are deleted now.
inline void EndInput(testsupport::ViewPage* page) {
    PageView* view = page->view();
    if (view->root) ViewFreeVParaList(view->root, false);
    view->root = nullptr;
    KitAppDeletePending();
}

}  // namespace fuzzpage
