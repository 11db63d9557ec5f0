// The HTML error list and the source view of a page from outside: the input
// is any page's bytes, parsed and laid out in a page window of the kit (the
// driver's fixed metrics), then given its HTML Error dialog and its source
// window, which are closed again after.
// - The list holds every error the parser recorded, the notes and unknown
//   tags inside a TEXTAREA or SELECT left out, in order: the errors before
//   the body, those of the text in document order, those after the body.
// - Each mark of the text, checked, names its paragraph and an offset inside
//   its text on an item boundary; stepping to it puts the caret there.
// - The source window reads nothing past the page (the sanitizer watches)
//   and none of its lines holds CR or LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/lhtml/elemtext.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

using fuzzpage::Check;

testsupport::ViewPage* g_page = nullptr;

// How many errors of one page are stepped through with the caret.
constexpr int32_t STEPS = 40;

struct Recorded {
    int32_t number, code, element, offset;
};

// The items of a text that a walk steps on, a form control's inside left
// out: answers whether offset is one of their starts (or the end).
bool ItemStart(const Elem* e, int32_t offset) {
    size_t limit = ElemTextLimit(e);
    size_t pos = 0;
    while (pos < size_t(offset) && pos < limit) {
        const char* p = e->text + pos;
        bool control = ElemIsMarker(p) && ElemItemLen(p, limit - pos) >= ELEM_MARKER_HEAD &&
                       (ElemCode(p) == TAG_TEXTAREA || ElemCode(p) == TAG_SELECT);
        size_t n = control ? size_t(ElemSkipElement(p, limit - pos) - p) : ElemItemLen(p, limit - pos);
        if (!n) break;
        pos += n;
    }
    return pos == size_t(offset) && pos <= limit;
}

void RecordText(const Elem* e, std::vector<Recorded>& out) {
    size_t limit = ElemTextLimit(e);
    for (size_t pos = 0; pos < limit;) {
        const char* p = e->text + pos;
        size_t n = ElemItemLen(p, limit - pos);
        if (!n) break;
        if (ElemIsMarker(p) && n >= ELEM_MARKER_HEAD) {
            TagCode code = ElemCode(p);
            if (code == TAG_TEXTAREA || code == TAG_SELECT) {
                pos = size_t(ElemSkipElement(p, limit - pos) - e->text);
                continue;
            }
            // A script's or style's text is held as an unknown tag after a '>'.
            if (code == TAG_UNKNOWN && (n == ELEM_MARKER_HEAD || p[4] != '>'))
                out.push_back({16, 255, e->index, int32_t(pos)});
            if (code == TAG_ERROR) {
                auto byte = [&](size_t i) { return i < n - ELEM_MARKER_HEAD ? int32_t(uint8_t(p[4 + i])) : -1; };
                int32_t high = byte(0), low = byte(1), concerned = byte(2);
                out.push_back({(high < 0 ? 0 : high * 256) + (low < 0 ? 0 : low), concerned < 0 ? 255 : concerned,
                               e->index, int32_t(pos)});
            }
        }
        pos += n;
    }
}

std::vector<Recorded> RecordedErrors(const Doc* doc) {
    std::vector<Recorded> out;
    for (int i = 0; doc->headErrorCodes && doc->headErrorCodes[i]; ++i)
        out.push_back({doc->headErrorCodes[i], doc->headErrorText[i], DOC_ERR_HEAD, 0});
    // Pre-order without recursion: trees may be deep.
    std::vector<const Elem*> stack{doc->root};
    while (!stack.empty()) {
        const Elem* e = stack.back();
        stack.pop_back();
        if (!e) continue;
        RecordText(e, out);
        stack.push_back(e->next);
        stack.push_back(e->children);
    }
    for (int i = 0; doc->tailErrorCodes && doc->tailErrorCodes[i]; ++i)
        out.push_back({doc->tailErrorCodes[i], doc->tailErrorText[i], DOC_ERR_TAIL, 0});
    return out;
}

const Elem* ElemOf(const Doc* doc, int32_t index) {
    std::vector<const Elem*> stack{doc->root};
    while (!stack.empty()) {
        const Elem* e = stack.back();
        stack.pop_back();
        if (!e) continue;
        if (e->index == index) return e;
        stack.push_back(e->next);
        stack.push_back(e->children);
    }
    return nullptr;
}

void CheckList(testsupport::ViewPage& page, WINDOW dlg) {
    DocErrState* state = DocErrStateOf(dlg);
    Check(state != nullptr, "the dialog keeps its list");
    std::vector<Recorded> recorded = RecordedErrors(page.doc());
    int32_t total = state->headCount + state->markCount + state->tailCount;
    Check(size_t(total) == recorded.size(), "the list holds every error recorded");
    for (int32_t i = 0; i < total; ++i) {
        const DocErrMark& m = state->marks[i];
        const Recorded& r = recorded[size_t(i)];
        Check(m.number == r.number && m.code == r.code && m.element == r.element &&
                  (m.element < 0 || m.offset == r.offset),
              "the list's errors are the recorded ones, in order");
        if (m.element < 0) continue;
        int32_t element = -1, offset = -1;
        DocErrMarkPlace(page.view(), m, &element, &offset);
        const Elem* e = ElemOf(page.doc(), element);
        Check(e != nullptr, "a checked mark names a paragraph of the page");
        Check(offset >= 0 && offset <= e->length && ItemStart(e, offset), "a checked mark is an item's start");
    }
    // Stepped to, each of the first errors puts the caret at its place.
    for (int32_t i = 0; i < total && i < STEPS; ++i) {
        if (i > 0) DocErrNext(dlg);
        Check(state->current == i, "Next steps one error on");
        const DocErrMark& m = state->marks[i];
        if (m.element < 0) continue;
        int32_t element = -1, offset = -1;
        DocErrMarkPlace(page.view(), m, &element, &offset);
        const TextPos& caret = page.view()->caret;
        Check(caret.vpara && caret.vpara->elem && caret.vpara->elem->index == element && caret.offset == offset,
              "the caret stands at the mark");
    }
}

void CheckSource(WINDOW source) {
    TXEDIT tx = xvt_win_get_tx(source, SOURCE_TEXT_EDIT);
    Check(tx != nullptr, "the source window has its text");
    for (long par = 0, pars = xvt_tx_get_num_pars(tx); par < pars; ++par) {
        long length = 0;
        const char* text = xvt_tx_get_line(tx, par, 0, TX_LINE_GET, &length);
        Check(text != nullptr, "every line can be read");
        for (long i = 0; i < length; ++i) Check(text[i] != '\r' && text[i] != '\n', "no line holds CR or LF");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzpage::harness = new testsupport::ViewHarness();
    g_page = &fuzzpage::harness->Open("<P>x", "http://test/dir/page.html", 300, 200);
    ResRegisterAll();
    KitSetBoxPresenter(fuzzpage::QuietBoxes);
    NestingQuiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The one page window shows each input as a reload shows a page anew.
    Doc* doc = g_page->doc();
    DocFreeContent(doc);
    HtmlDoc* parsed = HtmlParseBytes(std::string(reinterpret_cast<const char*>(data), size), doc->url);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags |= DOC_LOADED;
    doc->styleSheet = g_page->view()->styleSheet;
    g_page->Layout();
    WinShowHtmlErrors(g_page->frame());
    WINDOW dlg = g_page->view()->tools->htmlErrorDialog;
    Check(dlg != nullptr, "the error dialog opens");
    CheckList(*g_page, dlg);
    WinShowSourceWindow(g_page->frame());
    WINDOW source = g_page->view()->tools->sourceWindow;
    Check(source != nullptr, "the source window opens");
    CheckSource(source);
    xvt_vobj_destroy(dlg);
    xvt_vobj_destroy(source);
    // The windows' widgets go once the events are run.
    fuzzpage::harness->app().run_pending();
    Check(!g_page->view()->tools->htmlErrorDialog && !g_page->view()->tools->sourceWindow,
          "the window forgets both when they go");
    return 0;
}
