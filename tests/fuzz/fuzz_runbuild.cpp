// A run from outside (a clipboard's "HTML" payload) inserted into a page
// shown in two windows: its first part goes into a paragraph split where
// the input says, the rest is built into paragraphs from its block records
// with the paragraph's tail after them.  The first byte picks the
// paragraph and how the rest is read: as the run's bytes themselves, or as
// a run spelled out item by item (block records of every kind, inline
// elements, text), so that whole runs of every shape are tried too.
// - Nothing is read past the run or a text (the sanitizers).
// - Items (LI, DD, DT) stand only in lists (DL, OL, UL); every container
//   holds a paragraph; a P holds none.
// - After numbering, each number finds its paragraph in every view.
// - Each view's VPara tree mirrors the Elem tree, node for node.
// - A page of whole runs, written, reads back with every letter of its texts,
//   and as a page that writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/runblocks.h"
#include "editor/services.h"
#include "kit/dm.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "tests/support/htmldump.h"
#include "tests/support/htmlroundtrip.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

const char* const PAGE =
    "<P>one <B>two</B><UL><LI>three<LI>four<P>five</UL><DL><DT>six<DD>seven</DL>"
    "<BLOCKQUOTE><P>eight</BLOCKQUOTE><PRE>nine\nten</PRE><P>eleven";

testsupport::ViewHarness* g_harness = nullptr;
testsupport::ViewPage* g_page = nullptr;
testsupport::ViewPage* g_other = nullptr;
Elem* g_pristine = nullptr;  // the page's tree as parsed, copied afresh for each input

using fuzzpage::Check;
using fuzzpage::QuietBoxes;

using testsupport::ElemEndMarker;
using testsupport::ElemMarker;

// A run spelled out: each byte one item.
std::string SpellRun(const uint8_t* data, size_t size) {
    static const int blocks[] = {TAG_P, TAG_UL, TAG_OL, TAG_DL, TAG_LI, TAG_DD, TAG_DT, TAG_BLOCKQUOTE,
                                 TAG_PRE, TAG_H1, TAG_FORM, TAG_ADDRESS, TAG_DLC};
    static const char* const attrs[] = {"", " ALIGN=center", " TYPE=disc", " COMPACT"};
    std::string run;
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = data[i];
        int kind = blocks[(b >> 2) % (sizeof blocks / sizeof *blocks)];
        switch (b & 3) {
            case 0: run += ElemMarker(kind, attrs[(b >> 6) & 3]); break;
            case 1: run += ElemEndMarker(kind); break;
            case 2: run += (b & 8) ? ElemMarker(TAG_B) + "b" + ElemEndMarker(TAG_B) : std::string("x "); break;
            default: run += char('a' + b % 26); break;
        }
    }
    return run;
}

// The bytes of whole items from the start, a marker cut off by the end left
// out, as a paste puts a run's first part into a paragraph.
size_t WholeItems(std::string_view bytes) {
    size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] != '\0') {
        const char* p = bytes.data() + pos;
        size_t left = bytes.size() - pos;
        size_t n = 1;
        if (ElemIsMarker(p)) {
            if (left < ELEM_MARKER_HEAD) break;
            n = ELEM_MARKER_HEAD + ElemPayloadLen(p);
            if (n > left) break;
        }
        pos += n;
    }
    return pos;
}

bool IsItem(int code) { return code == TAG_LI || code == TAG_DD || code == TAG_DT; }
bool IsList(int code) { return code == TAG_DL || code == TAG_OL || code == TAG_UL; }

void CheckTree(Doc* doc, const std::vector<PageView*>& views) {
    int32_t count = 0;
    for (Elem* e = doc->root; e; ++count) {
        Check(e->index == count, "numbers follow the pre-order");
        if (IsItem(e->code)) Check(e->parent && IsList(e->parent->code), "items only in lists");
        if (e->code == TAG_P) Check(!e->children, "a P holds no paragraph");
        else Check(e->children != nullptr, "every container holds a paragraph");
        if (e->text) Check(e->length >= 0 && e->length < e->capacity && e->text[e->length] == '\0', "a text ends at its length");
        for (Elem* c = e->children; c; c = c->next) Check(c->parent == e, "a child's parent link");
        if (e->children) {
            e = e->children;
            continue;
        }
        while (e && !e->next) e = e->parent;
        if (e) e = e->next;
    }
    for (PageView* view : views) {
        // Node for node: the same shape, each VPara of its Elem.
        Elem* e = doc->root;
        VPara* v = view->root;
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
            Check(bool(e) == bool(v), "the same depth");
            if (e) {
                Check(v->next != nullptr, "the same siblings");
                e = e->next;
                v = v->next;
            }
        }
    }
}

const Elem* NextElem(const Elem* e) {
    if (e->children) return e->children;
    while (e && !e->next) e = e->parent;
    return e ? e->next : nullptr;
}

// The letters of the texts of a tree, markers left out.
size_t Letters(const Elem* first) {
    size_t n = 0;
    for (const Elem* e = first; e; e = NextElem(e)) {
        for (size_t pos = 0; e->text && pos < size_t(e->length);) {
            const char* p = e->text + pos;
            size_t step = ElemItemLen(p, ElemTextLimit(e) - pos);
            if (!step) break;
            if (!ElemIsMarker(p) && *p >= 'a' && *p <= 'z') ++n;
            pos += step;
        }
    }
    return n;
}

int StringSink(void* context, int c) {
    static_cast<std::string*>(context)->push_back(static_cast<char>(c));
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_harness = new testsupport::ViewHarness();
    g_page = &g_harness->Open(PAGE, "http://test/fuzz.html", 300, 200);
    g_other = &g_harness->OpenView(*g_page, 200, 200);
    g_pristine = DocCopyElemTree(g_page->doc()->root, nullptr);
    KitSetBoxPresenter(QuietBoxes);
    NestingQuiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    testsupport::ViewPage& page = *g_page;
    testsupport::ViewPage& other = *g_other;
    Doc* doc = page.doc();
    ViewFreeVParaList(page.view()->root, false);
    page.view()->root = nullptr;
    ViewFreeVParaList(other.view()->root, false);
    other.view()->root = nullptr;
    ElemFreeList(doc->root);
    doc->root = DocCopyElemTree(g_pristine, nullptr);
    EditRenumberElems(doc);
    page.MirrorParas();
    other.MirrorParas();
    page.view()->foundPara = other.view()->foundPara = nullptr;
    bool spelled = data[0] & 0x80;
    std::string run = spelled ? SpellRun(data + 2, size - 2) : std::string(reinterpret_cast<const char*>(data) + 2, size - 2);

    // The paragraph, split at an item boundary.
    std::vector<Elem*> leaves;
    for (Elem* e : page.Elems())
        if (e->text) leaves.push_back(e);
    Elem* at = leaves[(data[0] & 0x7F) % leaves.size()];
    std::vector<int32_t> bounds{0};
    for (int32_t pos = 0; pos < at->length;) {
        pos += int32_t(ElemItemLen(at->text + pos, ElemTextLimit(at) - size_t(pos)));
        bounds.push_back(pos);
    }
    int32_t split = bounds[data[1] % bounds.size()];
    std::string tail(at->text + split, size_t(at->length - split));
    int32_t first = RunFirstBlockRecord(run);
    std::string_view head(run.data(), first < 0 ? run.size() : size_t(first));
    std::string text = std::string(at->text, size_t(split)) + std::string(head.substr(0, WholeItems(head)));
    testsupport::ViewPage::SetText(at, text);

    Selection sel{};
    sel.start.vpara = sel.end.vpara = page.ParaOf(at);
    sel.start.offset = sel.end.offset = int32_t(text.size());
    std::string_view rest = first < 0 ? std::string_view() : std::string_view(run).substr(size_t(first));
    Elem* last = RunBuildParasAfter(doc, &sel, rest, tail);
    Check(last != nullptr, "the run ends in a paragraph");
    Check(sel.end.offset >= 0 && sel.end.offset <= last->length, "the selection's end lies in it");
    EditRenumberElems(doc);
    CheckTree(doc, {page.view(), other.view()});

    if (spelled) {
        std::string written;
        Check(DocWriteHtml(doc, false, false, StringSink, &written), "the page is written");
        HtmlDoc* read = HtmlParseBytes(written, "http://test/fuzz.html");
        Check(Letters(read->tree) == Letters(doc->root), "the page written reads back with all its letters");
        HtmlDocFree(read);
        HtmlRoundTrip trip = HtmlRunRoundTrip(written, "http://test/fuzz.html");
        if (!trip.TextsEqual()) std::fprintf(stderr, "%s\n", HtmlFirstDifference(trip.first, trip.second).c_str());
        Check(trip.TextsEqual(), "the page read back writes the same bytes again");
    }
    return 0;
}
