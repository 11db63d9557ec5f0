/*
 * Checks the scrolling of a laid out page: the arithmetic that turns client size, document extent
 * and origin into a thumb, the calls that hold the origin in range, and the painting and moving of
 * controls that follow. The first two tests call the arithmetic alone; the others open a page in a
 * ViewHarness and lay it out before they touch its PageView. Input sent to the bars through
 * kittest is followed by run_pending before an origin is read. Most windows are 300 high, so the
 * last origin is docHeight - 150, half a client short of the page's height.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/services.h"
#include "kit/scroll.h"
#include "kit/vobj.h"
#include "kit/test_driver.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

// A page of n paragraphs of one line each: 16 pixels a line with the fixed
// metrics, and the space above each.
std::string Lines(int n) {
    std::string html;
    for (int i = 0; i < n; ++i) html += "<P>line " + std::to_string(i) + "\n";
    return html;
}

}  // namespace

// The length is client x client / (extent + client / 2), cut to a whole number. It is held to at
// most the client, or one less on the vertical bar, and then to at least 1, which wins for a
// client of 0 or 1. With client 1 and extent 0 the divisor itself is 0 + 1 / 2 = 0, so that has to
// be caught before dividing.
TEST(ViewScrollBars, ThumbProportionFollowsTheClientOverTheDocument) {
    struct Case {
        int32_t client, extent;
        bool vertical;
        int32_t proportion;
    };
    const Case cases[] = {
        {300, 10000, true, 8},   // 300 x 300 / 10150
        {300, 10000, false, 8},
        {300, 100, true, 299},   // 360, held below the bar's extent
        {300, 100, false, 300},  // 360, held at it
        {300, 0, true, 299},
        {0, 5000, true, 1},      // a minimised window divides by nothing
        {0, 0, false, 1},
        {1, 0, true, 1},         // no half of a one-pixel client
        {300, 2000000000, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewThumbProportion(c.client, c.extent, c.vertical), c.proportion)
            << c.client << " over " << c.extent;
}

// The position is client x origin / (extent + client / 2): 300 x 5075 / 10150 = 150. It is held
// between 0 and the client less the proportion, so origin 10000, which would give 295, stops at
// 300 - 8 = 292. The last origin goes to that end even where the division falls a pixel short of
// it.
TEST(ViewScrollBars, ThumbPositionIsSixtyFourBitAndStaysOnTheBar) {
    struct Case {
        int32_t client, extent, origin, proportion, position;
    };
    const Case cases[] = {
        {300, 10000, 0, 8, 0},
        {300, 10000, 5075, 8, 150},
        {300, 10000, 10000, 8, 292},         // held at c - proportion
        {300, 3000000, 2900000, 1, 289},     // c x origin passes 32 bits
        {300, 299, 149, 200, 100},           // the last origin: at the end, though c x 149 / 449 is 99
        {300, 10000, -50, 8, 0},
        {0, 10000, 500, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewThumbPosition(c.client, c.extent, c.origin, c.proportion), c.position) << c.origin;
    // The way back from thumb to origin: 289 x 3000150 / 300 = 2890144, cut down. One place on
    // this bar stands for about 10000 document pixels, so origin 2900000 above, whose thumb is
    // also 289, does not come back as itself.
    EXPECT_EQ(ViewThumbOrigin(300, 3000000, 289), 2890144);
    EXPECT_EQ(ViewThumbOrigin(0, 3000000, 289), 0);
}

TEST(ViewScrollBars, LayoutSetsTheBarsOfTheWindow) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open(Lines(500), "http://test/long.html", 300, 300);
    page.Layout();
    PageView* view = page.view();
    ASSERT_EQ(view->clientHeight, 300);
    ASSERT_GT(view->docHeight, 10000);
    // Values no bar should hold, so that a range the call fails to fill in cannot pass.
    long min = -1, max = -1;
    // The bar is counted in client pixels, 0 to 300, whatever the page's height; only the thumb's
    // length tells of the document.
    xvt_sbar_get_range(page.drawing(), VSCROLL, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 300);
    EXPECT_EQ(xvt_sbar_get_proportion(page.drawing(), VSCROLL),
              ViewThumbProportion(300, view->docHeight, true));
    EXPECT_EQ(xvt_sbar_get_pos(page.drawing(), VSCROLL), 0);
    xvt_sbar_get_range(page.drawing(), HSCROLL, &min, &max);
    EXPECT_EQ(max, 300);
}

TEST(ViewScrollBars, ActionsOfTheBarsScrollByTheirSteps) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open(Lines(500), "http://test/long.html", 300, 300);
    PageView* view = page.view();
    page.Layout();
    // A page wide enough to scroll across.
    view->docWidth = 5000;
    struct Case {
        SCROLL_TYPE bar;
        QAbstractSlider::SliderAction action;
        int32_t y, x;
    };
    // The rows run on from one another, since the origin is not reset between them. A line step is
    // 13 down or 7 across and a page step is the client's 300, so 26 becomes 326. The HSCROLL rows
    // also show that the other origin stays at 0.
    const Case cases[] = {
        {VSCROLL, QAbstractSlider::SliderSingleStepAdd, 13, 0},
        {VSCROLL, QAbstractSlider::SliderSingleStepAdd, 26, 0},
        {VSCROLL, QAbstractSlider::SliderPageStepAdd, 326, 0},
        {VSCROLL, QAbstractSlider::SliderSingleStepSub, 313, 0},
        {VSCROLL, QAbstractSlider::SliderPageStepSub, 13, 0},
        {VSCROLL, QAbstractSlider::SliderPageStepSub, 0, 0},  // below 0 stops at 0
        {HSCROLL, QAbstractSlider::SliderSingleStepAdd, 0, 7},
        {HSCROLL, QAbstractSlider::SliderPageStepAdd, 0, 307},
        {HSCROLL, QAbstractSlider::SliderSingleStepSub, 0, 300},
    };
    for (const Case& c : cases) {
        kittest::scroll_action(page.drawing(), c.bar, c.action);
        harness.app().run_pending();
        EXPECT_EQ(view->yOrigin, c.y);
        EXPECT_EQ(view->xOrigin, c.x);
    }
    // The thumb dragged to the bar's end: where its place stands for.
    kittest::scroll_drag(page.drawing(), VSCROLL, 300);
    kittest::scroll_release(page.drawing(), VSCROLL);
    harness.app().run_pending();
    // The thumb is read back and not taken as 300, because its own length keeps its start short of
    // the bar's end.
    int32_t end = kittest::scroll_thumb(page.drawing(), VSCROLL);
    EXPECT_GT(end, 280);
    // The scale can point past the last origin, hence the smaller of the two: at height 10000 the
    // end place 292 gives 292 x 10150 / 300 = 9879, while the page stops at 9850.
    EXPECT_EQ(view->yOrigin, std::min(view->docHeight - 150, ViewThumbOrigin(300, view->docHeight, end)));
}

// The bar's end has to mean the page's end at each height, which the scale alone does not give. At
// 200000 the thumb is 1 long and its end place 299, and 299 x 200150 / 300 = 199482 would leave
// the reader short of 199850.
TEST(ViewScrollBars, TheThumbAtTheBottomShowsThePagesEnd) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open(Lines(20), "http://test/long.html", 300, 300);
    PageView* view = page.view();
    page.Layout();
    // From a page of one pixel to the longest a view can hold; 89,850 is
    // where the thumb's true length falls below its least of one pixel.
    const int32_t heights[] = {1,      2,       149,       150,        151,         299,           300,
                               301,    1000,    10000,     89849,      89850,       89851,         200000,
                               1400000, 16600000, 100000000, 1000000000, INT32_MAX - 1, INT32_MAX};
    for (int32_t height : heights) {
        SCOPED_TRACE(height);
        // The height is written straight into the view with no layout after it, so the bars are
        // set again by hand. Going to 0 first makes each height start from the top.
        view->docHeight = height;
        ViewScrollToY(view, 0);
        ViewUpdateScrollBars(view);
        // At height 1000 the proportion is 90000 / 1150 = 78, so the end is place 222 and the last
        // origin 850.
        int32_t end = 300 - ViewThumbProportion(300, height, true);
        kittest::scroll_drag(page.drawing(), VSCROLL, end);
        kittest::scroll_release(page.drawing(), VSCROLL);
        harness.app().run_pending();
        // Where End of page and the wheel stop: the last half window at the top.
        const int32_t last = std::max(0, height - 150);
        EXPECT_EQ(view->yOrigin, last);
        // A page of 150 pixels or less has nowhere to scroll, so its thumb goes back to 0 after
        // the drag.
        EXPECT_EQ(kittest::scroll_thumb(page.drawing(), VSCROLL), last > 0 ? end : 0);
        kittest::scroll_action(page.drawing(), VSCROLL, QAbstractSlider::SliderSingleStepAdd);
        kittest::wheel(page.drawing(), PNT{100, 100}, -120);
        harness.app().run_pending();
        EXPECT_EQ(view->yOrigin, last) << "the arrow and the wheel go no further";
        // One place short of the end stands for an origin above it.
        if (end > 0) {
            kittest::scroll_drag(page.drawing(), VSCROLL, end - 1);
            kittest::scroll_release(page.drawing(), VSCROLL);
            harness.app().run_pending();
            // Less or equal, because on a page too short to scroll both are 0.
            EXPECT_LE(view->yOrigin, last);
        }
    }
}

TEST(ViewScrollTo, StopsWithTheLastHalfWindowAtTheTopAndAtZero) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open(Lines(100), "http://test/long.html", 300, 300);
    PageView* view = page.view();
    page.Layout();
    struct Case {
        int32_t to, origin;
    };
    const Case cases[] = {{500, 500}, {1000000, view->docHeight - 150}, {-40, 0}, {INT32_MAX, view->docHeight - 150},
                          {INT32_MIN, 0}};
    // Requests at both limits of 32 bits have to land on the same bounds as milder ones, without
    // wrapping round on the way.
    for (const Case& c : cases) {
        ViewScrollToY(view, c.to);
        EXPECT_EQ(view->yOrigin, c.origin) << c.to;
        // ViewUpdateScrollBars is not called here: the scroll itself has to move the thumb.
        EXPECT_EQ(xvt_sbar_get_pos(page.drawing(), VSCROLL),
                  ViewThumbPosition(300, view->docHeight, view->yOrigin, ViewThumbProportion(300, view->docHeight, true)));
    }
}

TEST(ViewScrollTo, APrintViewDoesNotScroll) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.OpenPrint(Lines(100));
    page.Layout();
    ViewScrollToY(page.view(), 200);
    ViewScrollToX(page.view(), 200);
    EXPECT_EQ(page.view()->yOrigin, 0);
    EXPECT_EQ(page.view()->xOrigin, 0);
}

TEST(ViewScrollTo, ASmallStepMovesThePixelsAndPaintsOnlyTheStrip) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open(Lines(100), "http://test/long.html", 300, 300);
    PageView* view = page.view();
    page.Layout();
    ViewRepaint(view);
    harness.app().run_pending();
    // Drops the events of the first paint, so that the updates read below come from the scroll
    // alone.
    harness.app().clear_events();
    ViewScrollToY(view, 13);
    std::vector<RCT> updates = harness.app().updates(page.drawing());
    ASSERT_EQ(updates.size(), 1u);
    // Scrolling by 13 keeps 300 - 13 = 287 rows of the picture; only the rows below them are new.
    EXPECT_EQ(updates[0].top, 287);
    EXPECT_EQ(updates[0].bottom, 300);
    // A jump of a whole window or more paints it all again.
    harness.app().clear_events();
    // From 13 to 900 is 887 pixels, more than the window's 300, so no row on show could be used
    // again.
    ViewScrollToY(view, 900);
    updates = harness.app().updates(page.drawing());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].top, 0);
    EXPECT_EQ(updates[0].bottom, 300);
}

TEST(ViewLayoutScroll, AShortPageSnapsToTheTopAndALongOneKeepsItsOrigin) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open(Lines(100), "http://test/long.html", 300, 300);
    PageView* view = page.view();
    page.Layout();
    ViewScrollToY(view, 400);
    page.Layout();
    EXPECT_EQ(view->yOrigin, 400);
    // The page loses its text: shorter than half the window.
    for (Elem* e : page.Elems())
        if (e->text && e->length) testsupport::ViewPage::SetText(e, "");
    // Only the root is kept. The link to the freed list has to be cleared before the next layout,
    // which would otherwise follow it into freed memory.
    Elem* root = page.doc()->root;
    ElemFreeList(root->next);
    root->next = nullptr;
    page.Layout();
    ASSERT_LT(view->docHeight, 150);
    EXPECT_EQ(view->yOrigin, 0);
}

TEST(ViewLayoutScroll, APageTallerThanSixteenBitsScrollsToItsEndAndPaintsItsLastLine) {
    testsupport::ViewHarness harness;
    std::string html = Lines(1500) + "<P>LASTLINE";
    testsupport::ViewPage& page = harness.Open(html, "http://test/tall.html", 400, 300);
    PageView* view = page.view();
    page.Layout();
    // 32767 is the most a signed 16-bit number holds; a shorter page would not try the case.
    ASSERT_GT(view->docHeight, 32767);
    ViewScrollToY(view, INT32_MAX);
    EXPECT_EQ(view->yOrigin, view->docHeight - 150);
    harness.app().record_draws(page.drawing());
    ViewRepaint(view);
    // If no draw matched, the loop would check nothing; the flag makes a missing last line fail.
    bool last = false;
    for (const kittest::DrawCall& d : harness.app().draws())
        if (d.call == "draw_text" && d.text == "LASTLINE") {
            last = true;
            EXPECT_GT(d.args[1], 0);
            EXPECT_LT(d.args[1], 300);
        }
    EXPECT_TRUE(last);
}

TEST(ViewMoveControls, PutsEveryControlOfTheTreeUnderTheOrigins) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page =
        harness.Open("<FORM><P>a <INPUT NAME=one><UL><LI>b <INPUT NAME=two></UL></FORM>", "http://test/f.html", 400, 300);
    PageView* view = page.view();
    page.Layout();
    std::vector<EmbeddedObj*> controls;
    for (Elem* e : page.Elems())
        if (VPara* v = page.ParaOf(e))
            for (int32_t i = 0; i < v->objectCount; ++i)
                if (v->objects[i].control) controls.push_back(&v->objects[i]);
    ASSERT_EQ(controls.size(), 2u);
    auto place = [](EmbeddedObj* obj) {
        RCT r;
        xvt_vobj_get_outer_rect(obj->control, &r);
        return r;
    };
    RCT before[2] = {place(controls[0]), place(controls[1])};
    // The origins are given as y, then x: each control goes up 10 and left 4 from its place after
    // layout. The second field sits in a list item, so the walk has to go down the tree.
    ViewMoveControls(view, view->root, 10, 4);
    for (int i = 0; i < 2; ++i) {
        RCT after = place(controls[i]);
        EXPECT_EQ(after.top, before[i].top - 10);
        EXPECT_EQ(after.left, before[i].left - 4);
    }
    // Kept where they stand while the view says so.
    view->state |= VIEW_STATE_CONTROLS_PLACED;
    // Origins of 0 would put the control back at its first place; staying 10 above it shows that
    // the flag held it.
    ViewMoveControls(view, view->root, 0, 0);
    EXPECT_EQ(place(controls[0]).top, before[0].top - 10);
}
