/*
 * Runs full layouts on small pages and checks what they leave in the PageView: position flags,
 * link areas, the VPara tree, the page's size and the style stacks. A typical test lays a page out
 * through its own ViewHarness, changes one input (flags, the Elem tree, the window's size or the
 * session's state), lays out again and compares. Opening a page builds no VParas, so results are
 * read after a layout. Tests that leave a page empty repaint it too.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "kit/attr.h"
#include "kit/app.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using testsupport::ViewHarness;
using testsupport::ViewPage;

TEST(ViewLayout, PositionsLoseTheirGeometryAndParagraphAndKeepTheirOtherMarks) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>one<P>two");
    PageView* view = page.view();
    page.Layout();
    // Set by hand after a first layout, so what differs later is the second layout's doing. It
    // drops the two VALID bits and leaves the rest; selection.end holds just those two and ends at
    // 0.
    view->caret.flags = POS_GEOMETRY_VALID | POS_PARA_VALID | POS_ON_CONTROL;
    view->selection.start.flags = POS_GEOMETRY_VALID | POS_PARA_VALID | POS_COLLAPSED;
    view->selection.end.flags = POS_GEOMETRY_VALID | POS_PARA_VALID;
    page.Layout();
    EXPECT_EQ(view->caret.flags, POS_ON_CONTROL);
    EXPECT_EQ(view->selection.start.flags, POS_COLLAPSED);
    EXPECT_EQ(view->selection.end.flags, 0);
}

TEST(ViewLayout, RebuildsTheLinkAreasAndLocksTheDocOnlyWhileItRuns) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P><A HREF=\"a.html\">a</A> and <A HREF=\"b.html\">b</A>");
    PageView* view = page.view();
    page.Layout();
    std::string areas = page.HotspotDump();
    EXPECT_EQ(view->hotspotCount, 2);
    page.Layout();
    // A layout that appended areas without emptying the list first would give four here.
    EXPECT_EQ(page.HotspotDump(), areas);
    for (uint16_t before : {uint16_t(0), DOC_LOCKED}) {
        // Replaces the lock bit alone. A layout started on a locked doc must leave it locked, so
        // it has to restore the earlier state, not just clear the bit.
        page.doc()->flags = uint16_t((page.doc()->flags & ~DOC_LOCKED) | before);
        page.Layout();
        EXPECT_EQ(page.doc()->flags & DOC_LOCKED, before);
    }
    EXPECT_EQ(view->fontDepth, 0);
    EXPECT_EQ(view->emphDepth, 0);
}

TEST(ViewLayout, ReusesTheParagraphsAndFreesThoseNoElemNeeds) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>one<P>two<P>three");
    PageView* view = page.view();
    page.Layout();
    VPara* first = view->root;
    ASSERT_NE(first, nullptr);
    page.Layout();
    EXPECT_EQ(view->root, first);
    // The last paragraphs go: their VParas with them.
    Elem* root = page.doc()->root;
    // The link to the freed Elems has to be cleared before the next layout, which would otherwise
    // follow it into freed memory.
    ElemFreeList(root->next);
    root->next = nullptr;
    page.Layout();
    EXPECT_EQ(view->root, first);
    EXPECT_EQ(first->next, nullptr);
    // An empty page leaves no root at all.
    ElemFreeList(page.doc()->root);
    page.doc()->root = nullptr;
    page.Layout();
    EXPECT_EQ(view->root, nullptr);
    EXPECT_EQ(view->docHeight, view->topMargin);
    ViewRepaint(view);
}

TEST(ViewLayout, EveryPageLaysOutAndPaintsInAnyWindow) {
    const std::string pages[] = {"", "<P>", "<PRE>" + std::string(6000, 'x') + "</PRE>",
                           "<UL><UL><UL><UL><UL><LI>deep</UL></UL></UL></UL></UL>", "<HR SIZE=99999 WIDTH=400%>"};
    struct Size {
        short width, height;
    };
    for (const std::string& html : pages) {
        // Text gets 37 pixels less than the window's width, so widths of 1 and 0 leave less than
        // nothing, yet the layout must still end.
        for (Size s : {Size{544, 400}, Size{1, 1}, Size{0, 0}}) {
            ViewHarness harness;
            ViewPage& page = harness.Open(html, "http://test/any.html", s.width, s.height);
            page.Layout();
            ViewRepaint(page.view());
            // Asks for more than a page can have. Page size less window size may be below 0 for a
            // small page, hence the checks that neither origin goes negative.
            ViewScrollToY(page.view(), INT32_MAX);
            ViewScrollToX(page.view(), INT32_MAX);
            ViewRepaint(page.view());
            EXPECT_GE(page.view()->yOrigin, 0) << html;
            EXPECT_GE(page.view()->xOrigin, 0) << html;
        }
    }
}

TEST(ViewLayout, APageWiderThanSixteenBitsScrollsAcross) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<PRE>" + std::string(9000, 'w') + "END</PRE>", "http://test/wide.html", 400, 300);
    PageView* view = page.view();
    page.Layout();
    // 9003 bytes of 8 pixels make 72024, past even an unsigned 16-bit value. END is the last 24 of
    // them, inside the 300 scrolled to.
    ASSERT_GT(view->docWidth, 32767);
    ViewScrollToX(view, view->docWidth - 300);
    EXPECT_EQ(view->xOrigin, view->docWidth - 300);
    harness.app().record_draws(page.drawing());
    ViewRepaint(view);
    bool drawn = false;
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "draw_text" && d.text.find("END") != std::string::npos) drawn = true;
    EXPECT_TRUE(drawn);
}

TEST(ViewLayoutDocViews, LaysOutTheViewsTheirWindowsShow) {
    ViewHarness harness;
    ViewPage& page = harness.Open("<P>one");
    PageView* view = page.view();
    EXPECT_EQ(view->root, nullptr);
    ViewLayoutDocViews(page.doc());
    EXPECT_NE(view->root, nullptr);
    ViewLayoutDocViews(nullptr);
}

TEST(ViewHarnessWindow, ASizeEventTakesTheNewSizeAndLaysOutAgain) {
    ViewHarness harness;
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    ViewPage& page = harness.Open("<P>" + words, "http://test/s.html", 544, 300);
    PageView* view = page.view();
    page.Layout();
    // At 544 wide twelve words fit a line and the 40 take four lines; at 200 four fit and they
    // take ten.
    int32_t tall = view->docHeight;
    // Narrowed as the user narrows it: the client area less its bar.
    short bar = short(xvt_vobj_get_attr(NULL_WIN, ATTR_VSCROLL_WIDTH));
    // An RCT is top, left, bottom, right, so 300 is the height and the last value the width.
    RCT narrow{0, 0, 300, short(200 + bar)};
    xvt_vobj_move(page.drawing(), &narrow);
    // The new layout comes from the size event handled here; the test does not call Layout again.
    harness.app().run_pending();
    EXPECT_EQ(view->clientWidth, 200);
    EXPECT_GT(view->docHeight, tall);
}

// The quit of a session's end waits for the event loop: a layout that finds
// the session ending lays nothing more out and leaves a tree that still
// paints, with its stacks as they were.
TEST(ViewLayout, LaysNothingMoreOutOnceTheSessionIsEnding) {
    ViewHarness harness;
    std::string html;
    for (int i = 0; i < 50; ++i) html += "<P>paragraph <A HREF=\"l" + std::to_string(i) + "\">link</A><UL><LI>item</UL>";
    ViewPage& page = harness.Open(html);
    PageView* view = page.view();
    ASSERT_TRUE(page.Layout());
    EXPECT_GT(view->docHeight, 50 * 16);
    EXPECT_EQ(view->hotspotCount, 50);
    KitAppSignalSessionEnd();
    // Still returns true, though what it leaves matches an emptied page: no root, the top margin
    // as height and no areas.
    EXPECT_TRUE(page.Layout());
    EXPECT_EQ(view->root, nullptr);
    EXPECT_EQ(view->docHeight, view->topMargin);
    EXPECT_EQ(view->hotspotCount, 0);
    EXPECT_EQ(view->fontDepth, 0);
    EXPECT_EQ(view->emphDepth, 0);
    ViewRepaint(view);
    harness.app().run_pending();
}
