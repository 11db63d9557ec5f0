// Positions in element-marked text from outside: the input's bytes as the
// text of one flowing and one preformatted paragraph of a page, laid out in
// a window of the kit (the driver's fixed metrics), then hit at points and
// measured at offsets.  The first byte splits the rest between the texts.
// - A point anywhere (the top band, the margins, below the page) gives the
//   place before everything or an offset inside its paragraph's text, on
//   one of its lines.
// - The geometry of every offset of a text, the ends included, keeps the
//   offset (clamped to the text) and lies on one of the paragraph's lines.
// - Every cursor motion from any offset stays inside a text of the page.
// - The style stacks end at the depths where each walk began.
// - Every word is drawn where a click finds its first byte, and inside a
//   link it lies in that link's area (tests/support/wordplaces.h).
#include <algorithm>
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
#include "tests/support/wordplaces.h"
#include "view/geometry.h"
#include "view/services.h"

namespace {

testsupport::ViewHarness* g_harness = nullptr;
testsupport::ViewPage* g_page = nullptr;

void QuietBoxes(KitBoxKind, const char*) {}

using fuzzpage::Check;

bool OnALine(const VPara* v, int32_t y) {
    if (v->lineCount <= 0) return y == ViewAddClamped(v->y, v->spaceAbove);
    for (int32_t i = 0; i < v->lineCount; ++i)
        if (y == ViewAddClamped(v->y, v->lineY[i])) return true;
    return false;
}

void CheckPlace(const TextPos& p, const char* what) {
    if (!p.vpara) {
        Check(p.offset == 0, what);
        return;
    }
    const Elem* e = p.vpara->elem;
    Check(e && p.offset >= 0 && p.offset <= (e->text ? e->length : 0), what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_harness = new testsupport::ViewHarness();
    g_page = &g_harness->Open("<P>x<PRE>y</PRE>", "http://test/page.html", 200, 300);
    KitSetBoxPresenter(QuietBoxes);
    NestingQuiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Elem*> texts = fuzzpage::SetTwoTexts(g_page, data, size);
    if (texts.empty()) return 0;
    PageView* view = g_page->view();
    g_page->Layout();
    int32_t fonts = view->fontDepth, emphs = view->emphDepth;
    for (const std::string& fault : testsupport::WordPlaceFaults(g_harness->app(), view)) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        Check(false, "a word is found where it is drawn and linked");
    }
    // About sixty rows whatever the page's height, the top band and the
    // space below it among them.
    int64_t step = std::max<int64_t>(7, view->docHeight / 60);
    for (int64_t y = -4; y < int64_t(view->docHeight) + 30; y += step) {
        for (int32_t x = -10; x < 260; x += 13) {
            for (int snap : {0, 1}) {
                TextPos p{};
                p.x = x;
                p.y = ViewClamp32(y);
                ViewPointToPosition(view, &p, snap);
                CheckPlace(p, "a point gives a place in a text");
                Check(!p.vpara || OnALine(p.vpara, p.y), "a point's place lies on a line");
            }
        }
    }
    Check(view->fontDepth == fonts && view->emphDepth == emphs, "hit tests leave the stacks as they were");
    using Motion = void (*)(PageView*, TextPos*);
    const Motion motions[] = {ViewPosNextChar, ViewPosPrevChar, ViewPosNextWord, ViewPosPrevWord,
                              ViewPosLineStart, ViewPosLineEnd, ViewPosParaStart, ViewPosParaEnd};
    for (Elem* e : texts) {
        VPara* v = g_page->ParaOf(e);
        if (!v) continue;
        for (int32_t offset = 0; offset <= e->length + 1; ++offset) {
            TextPos p{};
            p.vpara = v;
            p.offset = offset;
            p.flags = POS_PARA_VALID;
            ViewPositionToGeometry(view, &p);
            Check(p.offset == std::min(offset, e->length), "geometry keeps the offset");
            Check(OnALine(v, p.y), "an offset's geometry lies on a line");
            for (Motion motion : motions) {
                TextPos m = p;
                motion(view, &m);
                CheckPlace(m, "a motion stays in a text");
            }
        }
    }
    Check(view->fontDepth == fonts && view->emphDepth == emphs, "geometry leaves the stacks as they were");
    fuzzpage::EndInput(g_page);
    return 0;
}
