// Any bytes as a page: parsed, made a Doc, shown in a page window of the kit
// (the driver's fixed metrics), laid out and painted at two widths, scrolled
// to its end and painted again.
// - Every page the parser accepts lays out and paints, however tall, wide,
//   empty or nested, without a read or write out of bounds (the sanitizers).
// - In every sibling list the first VPara's y is its parent's (the top
//   margin at the top level), each later one's the one before plus its
//   height; a container's height is its children's sum; the document's
//   height is the top margin and the top level's heights.
// - The style stacks are empty after each layout and each paint.
// - The origin stays within 0 .. height - half the client.
// - Every word is drawn where a click finds its first byte, and inside a
//   link it lies in that link's area (tests/support/wordplaces.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/services.h"
#include "kit/dm.h"
#include "kit/test_driver.h"
#include "tests/support/viewharness.h"
#include "tests/support/wordplaces.h"
#include "view/geometry.h"
#include "view/services.h"

namespace {

testsupport::ViewHarness* g_harness = nullptr;

void QuietBoxes(KitBoxKind, const char*) {}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

// One sibling list's y values and the heights they add up to, checked
// without recursion.
void CheckList(VPara* first, int32_t startY) {
    struct List {
        VPara* first;
        int32_t y;
    };
    std::vector<List> lists{{first, startY}};
    while (!lists.empty()) {
        List list = lists.back();
        lists.pop_back();
        int32_t y = list.y;
        for (VPara* v = list.first; v; v = v->next) {
            Check(v->y == y, "a sibling's y follows the heights before it");
            if (v->firstChild) {
                int32_t end = v->y;
                for (VPara* c = v->firstChild; c; c = c->next) {
                    Check(c->parent == v, "a child's parent link");
                    end = ViewAddClamped(end, c->height);
                }
                Check(v->height == ViewClamp32(int64_t(end) - v->y), "a container's height is its children's sum");
                lists.push_back({v->firstChild, v->y});
            }
            y = ViewAddClamped(y, v->height);
        }
    }
}

void CheckLayout(PageView* view) {
    Check(view->fontDepth == 0 && view->emphDepth == 0, "the stacks end empty after a layout");
    CheckList(view->root, view->topMargin);
    int64_t height = view->topMargin;
    for (VPara* v = view->root; v; v = v->next) height += v->height;
    Check(view->docHeight == ViewClamp32(height), "the document's height");
    Check(view->yOrigin >= 0, "the origin is not above the page");
}

void CheckWords(PageView* view) {
    for (const std::string& fault : testsupport::WordPlaceFaults(g_harness->app(), view)) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        Check(false, "a word is found where it is drawn and linked");
    }
}

void Paint(PageView* view) {
    ViewRepaint(view);
    Check(view->fontDepth == 0 && view->emphDepth == 0, "the stacks end empty after a paint");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_harness = new testsupport::ViewHarness();
    KitSetBoxPresenter(QuietBoxes);
    NestingQuiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string html(reinterpret_cast<const char*>(data), size);
    testsupport::ViewPage& page = g_harness->Open(html, "http://test/fuzz.html", 544, 300);
    PageView* view = page.view();
    page.Layout();
    CheckLayout(view);
    CheckWords(view);
    Paint(view);
    view->clientWidth = 120;
    page.Layout();
    CheckLayout(view);
    Paint(view);
    ViewScrollToY(view, INT32_MAX);
    Check(view->yOrigin == std::max<int64_t>(0, int64_t(view->docHeight) - view->clientHeight / 2),
          "scrolled to the last half window");
    ViewScrollToX(view, INT32_MAX);
    Paint(view);
    // The input ends with the heap as it began: the page and its windows go.
    g_harness->Close(page);
    return 0;
}
