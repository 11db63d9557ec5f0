// Element-marked text from outside broken into lines: the input's bytes as
// the text of one flowing and one preformatted paragraph of a page, laid out
// whole in windows of three widths of the kit (the driver's fixed metrics).
// The first byte splits the rest between the two texts.
// - Every leaf with text has a line table whose starts lie on item
//   boundaries and increase, so that every byte belongs to one line.
// - Lines go down the paragraph, with no negative ascent, descent or width,
//   and the paragraph is as high as its last line reaches; the page is as
//   high as its paragraphs.
// - The style stacks end at the depths where the layout began.
// - Link areas and anchors point into their paragraph's text.
// - Once the page's images are known, laying it out again, finding the
//   paragraphs and their objects, gives the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/services.h"
#include "kit/dm.h"
#include "kit/test_driver.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

testsupport::ViewHarness* g_harness = nullptr;
std::vector<testsupport::ViewPage*> g_pages;

void QuietBoxes(KitBoxKind, const char*) {}

using fuzzpage::Check;

// The dumps of every VPara, and the checks of each leaf with text.
std::string CheckedTree(testsupport::ViewPage& page) {
    PageView* view = page.view();
    int64_t total = view->topMargin;
    for (const VPara* v = view->root; v; v = v->next) total += v->height;
    Check(view->docHeight == int32_t(std::min<int64_t>(total, INT32_MAX)), "the page is as high as its paragraphs");
    std::string dump = page.TreeDump();
    for (Elem* e : page.Elems()) {
        VPara* v = page.ParaOf(e);
        if (!v || v->firstChild || !e->text) continue;
        std::string fault = testsupport::ViewPage::LineTableFault(v);
        if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
        Check(fault.empty(), "the line table covers the text");
        int64_t reached = 0;
        for (int32_t i = 0; i < v->lineCount; ++i) {
            Check(v->lineAscent[i] >= 0 && v->lineDescent[i] >= 0 && v->lineWidth[i] >= 0, "no negative measure");
            Check(i == 0 || v->lineY[i] >= v->lineY[i - 1], "lines go down");
            reached = std::max<int64_t>(reached, int64_t(v->lineY[i]) + v->lineAscent[i] + v->lineDescent[i]);
        }
        Check(v->height >= std::min<int64_t>(reached, INT32_MAX), "the paragraph holds its lines");
    }
    for (int32_t i = 0; i < view->hotspotCount; ++i) {
        const Hotspot& h = view->hotspots[i];
        Check(h.url && h.elem && h.offset >= 0 && h.offset <= h.elem->length, "a link area lies in its text");
    }
    for (int32_t i = 0; i < view->anchorCount; ++i) {
        const AnchorEntry& a = view->anchors[i];
        Check(a.name && a.elem && a.offset >= 0 && a.offset <= a.elem->length, "an anchor lies in its text");
    }
    return dump + page.HotspotDump() + page.AnchorDump();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_harness = new testsupport::ViewHarness();
    for (short width : {short(60), short(200), short(640)})
        g_pages.push_back(&g_harness->Open("<P>x<PRE>y</PRE>", "http://test/page.html", width, 400));
    KitSetBoxPresenter(QuietBoxes);
    NestingQuiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (testsupport::ViewPage* page : g_pages) {
        if (fuzzpage::SetTwoTexts(page, data, size).empty()) return 0;
        // The first layout asks for the page's images; what it learns of
        // them (a placeholder's size) may change the lines of the next.
        Check(page->Layout(), "the stacks end where they began");
        CheckedTree(*page);
        Check(page->Layout(), "the stacks end where they began again");
        std::string first = CheckedTree(*page);
        Check(page->Layout(), "the stacks end where they began once more");
        std::string again = CheckedTree(*page);
        if (first != again) std::fprintf(stderr, "first:\n%s\nagain:\n%s\n", first.c_str(), again.c_str());
        Check(first == again, "a second layout gives the same lines");
    }
    return 0;
}
