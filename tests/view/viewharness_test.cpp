/*
 * Checks the test harness itself: that an opened page has its document, view and windows linked to
 * each other, and that text is measured by fixed cells or by real fonts as the options ask. The
 * other view tests build their expected pixel positions on these links and metrics. Pages live
 * side by side within a harness and can be closed one at a time.
 */
#include <gtest/gtest.h>

#include "document/services.h"
#include "kit/attr.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/vobj.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"
#include "view/services.h"
#include "view/stylestack.h"
#include "view/textrun.h"

TEST(ViewHarnessPages, APageStandsInAPageWindowAsThePageWindowSetsOneUp) {
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open("<TITLE>t</TITLE><H1>Head</H1><P>text", "http://test/a.html", 300, 200);
    PageView* view = page.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->doc, page.doc());
    EXPECT_EQ(page.doc()->views, view);
    EXPECT_STREQ(page.doc()->url, "http://test/a.html");
    EXPECT_STREQ(page.doc()->title, "t");
    EXPECT_EQ(view->window, page.frame());
    EXPECT_EQ(view->viewWindow, page.drawing());
    EXPECT_EQ(view->outputWindow, page.drawing());
    EXPECT_FALSE(PageWinIsPrintView(view));
    // The frame and the drawing window inside it both lead back to the same view.
    EXPECT_EQ(PageWinViewOf(page.frame()), view);
    EXPECT_EQ(PageWinViewOf(page.drawing()), view);
    EXPECT_NE(view->tools, nullptr);
    EXPECT_EQ(view->clientWidth, 300);
    EXPECT_EQ(view->clientHeight, 200);
    EXPECT_EQ(view->styleSheet, StyleDefault);
    EXPECT_EQ(HtmlDumpTree(page.doc()->root), "H1(P\"Head\") P\"text\"");
    // The H1, the P inside it and the P after it.
    EXPECT_EQ(page.Elems().size(), 3u);
    EXPECT_EQ(page.FirstText()->parent, page.doc()->root);

    // The fixed metrics: 12 points are 16 pixels, every byte 8 wide.
    ViewPushFont(view, view->styleSheet->para[STYLE_PARA_NORMAL].font);
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(page.drawing(), &leading, &ascent, &descent);
    // Ascent and descent add up to the 16 pixels; the leading of 2 comes on top of them.
    EXPECT_EQ(ascent, 12);
    EXPECT_EQ(descent, 4);
    EXPECT_EQ(leading, 2);
    EXPECT_EQ(ViewTextWidth(page.drawing(), "Wi", 2), 16);

    // Two pages at once, each in its window; a page closed early is gone.
    testsupport::ViewPage& other = harness.Open("<P>other");
    EXPECT_NE(other.drawing(), page.drawing());
    // A page opened without a size gets a client width of 544.
    EXPECT_EQ(other.view()->clientWidth, 544);
    other.Close();
    // The reference can still be used after Close, which leaves the page with a null view.
    EXPECT_EQ(other.view(), nullptr);
}

TEST(ViewHarnessPages, RealFontsMeasureEachByteAsItIsDrawn) {
    testsupport::ViewHarnessOptions options;
    // The option must be set before the harness is built from it.
    options.fixedMetrics = false;
    testsupport::ViewHarness harness(options);
    testsupport::ViewPage& page = harness.Open("<P>text");
    ViewPushFont(page.view(), page.view()->styleSheet->para[STYLE_PARA_NORMAL].font);
    // Both strings have four bytes, so fixed cells would give them equal widths.
    int32_t narrow = ViewTextWidth(page.drawing(), "iiii", 4);
    int32_t wide = ViewTextWidth(page.drawing(), "WWWW", 4);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);  // proportional: Liberation Serif, not the formula's cells
    EXPECT_EQ(page.view()->resolutionX, xvt_vobj_get_attr(NULL_WIN, ATTR_PPI_X));
}
