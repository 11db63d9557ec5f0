/*
 * Plays the part of the layout, reporting where links and named anchors fall, and checks the areas
 * and anchors the view records. A link is opened at a position, ended and restarted at each line
 * break, and closed at its end; an area is recorded when a line's part of it is complete. The open
 * link is state in the view, so the order of these calls decides the result. Areas and anchors
 * collect in arrays of the view that grow as needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

using testsupport::ViewPage;

namespace {

// Page must run before elem is used: it sets elem to the new page's text paragraph. Markers point
// into that text, and the recorded offset is their distance from its start, so At(elem, 10) gives
// offset 10.
class LinkAreas : public ::testing::Test {
protected:
    testsupport::ViewHarness harness;

    ViewPage& Page(const char* url = "http://test/dir/page.html") {
        ViewPage& page = harness.Open("<P>0123456789 link text here", url);
        elem = page.FirstText();
        return page;
    }
    Elem* elem = nullptr;
};

}  // namespace

TEST_F(LinkAreas, ALinkRecordsItsResolvedAddressAndItsHrefAsWritten) {
    // Longer than a fixed address buffer would hold; the file name and the fragment must both come
    // through uncut.
    std::string longName(3000, 'n');
    std::string longFragment(300, 'f');
    struct Case {
        const char* base;  // BASE HREF, or null
        std::string href;
        std::string url;
    } cases[] = {
        {nullptr, "#frag", "http://test/dir/page.html#frag"},
        {nullptr, "other.html#part", "http://test/dir/other.html#part"},
        {nullptr, "../up.html", "http://test/up.html"},
        {nullptr, "http://elsewhere/x", "http://elsewhere/x"},
        {"http://base/b/", "x.html", "http://base/b/x.html"},
        {nullptr, "#" + longFragment, "http://test/dir/page.html#" + longFragment},
        {nullptr, longName + ".html", "http://test/dir/" + longName + ".html"},
    };
    for (const Case& c : cases) {
        ViewPage& page = Page();
        PageView* view = page.view();
        if (c.base) page.doc()->baseHref = StrDup(c.base);
        const char* marker = ViewPage::At(elem, 10);
        ViewOpenLink(view, c.href.c_str(), 20, 30, 46, marker, elem);
        // With true the view forgets the link, which the null openLinkUrl below shows; with false
        // the area is recorded but the link stays open.
        ViewCloseLink(view, 60, true);
        ASSERT_EQ(view->hotspotCount, 1) << c.href;
        const Hotspot& spot = view->hotspots[0];
        EXPECT_EQ(std::string(spot.url), c.url);
        EXPECT_EQ(std::string(spot.href), c.href);
        EXPECT_EQ(spot.offset, 10);
        EXPECT_EQ(spot.elem, elem);
        EXPECT_EQ(spot.flags, 0);
        EXPECT_EQ(view->openLinkUrl, nullptr);  // closed
        page.Close();
    }
}

TEST_F(LinkAreas, ALinkGivesOneAreaForEachLineItTouches) {
    ViewPage& page = Page();
    PageView* view = page.view();
    const char* marker = ViewPage::At(elem, 10);
    // Placed over three lines of 16 pixels: it opens on the first line at
    // x 100, the second and third start at the left edge, it ends at x 40.
    ViewRestartLineLink(view, 18, 0, 16);  // no link open yet: nothing
    ViewOpenLink(view, "next.html", 100, 0, 16, marker, elem);
    // Ending the line fixes the right edge at 300 and records the first area, from 100; the link
    // itself stays open for the next line.
    ViewEndLineLink(view, 300);
    ViewRestartLineLink(view, 18, 16, 32);
    ViewEndLineLink(view, 290);
    ViewRestartLineLink(view, 18, 32, 48);
    ViewCloseLink(view, 40, true);
    ViewRestartLineLink(view, 18, 48, 64);  // closed: nothing more
    // After the close there is no open link, so neither the restart nor this end adds a fourth
    // area.
    ViewEndLineLink(view, 200);
    EXPECT_EQ(page.HotspotDump(),
              "100-300 0-16 http://test/dir/next.html next.html @10\n"
              "18-290 16-32 http://test/dir/next.html next.html @10\n"
              "18-40 32-48 http://test/dir/next.html next.html @10\n");
}

TEST_F(LinkAreas, ALinkWithNothingOnItsLineRecordsNoArea) {
    ViewPage& page = Page();
    PageView* view = page.view();
    const char* marker = ViewPage::At(elem, 3);
    ViewOpenLink(view, "a.html", 50, 0, 16, marker, elem);
    // Left and right are both 50 here, and both 18 on the next line; an area without width is not
    // recorded.
    ViewEndLineLink(view, 50);  // the line ends where the link began
    ViewRestartLineLink(view, 18, 16, 32);
    ViewCloseLink(view, 18, true);  // and it closes at the next line's start
    EXPECT_EQ(page.HotspotDump(), "");
    // A new HREF replaces a link left open, which owns no area of its own.
    ViewOpenLink(view, "left-open.html", 20, 0, 16, marker, elem);
    ViewOpenLink(view, "b.html", 30, 0, 16, ViewPage::At(elem, 5), elem);
    // One area results, starting at 30: the link left open at 20 vanished when b.html opened and
    // has no trace in the dump.
    ViewCloseLink(view, 70, false);
    EXPECT_STREQ(view->openLinkHref, "b.html");  // still open without forget
    EXPECT_EQ(page.HotspotDump(), "30-70 0-16 http://test/dir/b.html b.html @5\n");
}

TEST_F(LinkAreas, EveryAreaOfALongPageIsKept) {
    ViewPage& page = Page();
    PageView* view = page.view();
    for (int32_t i = 0; i < 3000; ++i)
        ViewAddHotspot(view, "http://test/x", "x", ViewPage::At(elem, 2), elem, 0, i, i + 5, i * 16, i * 16 + 16);
    // A pointer into the array itself. Growing the array may move it, so the view must point
    // hoverHotspot at the same entry in the new memory.
    view->hoverHotspot = &view->hotspots[2999];
    for (int32_t i = 3000; i < 15000; ++i)
        ViewAddHotspot(view, "http://test/x", "x", ViewPage::At(elem, 2), elem, HOTSPOT_IMAGE, i, i + 5, i * 16,
                       i * 16 + 16);
    ASSERT_EQ(view->hotspotCount, 15000);
    EXPECT_GE(view->hotspotCapacity, 15000);
    // The samples take in both ends and the two sides of entry 3000, where the flags change from 0
    // to HOTSPOT_IMAGE.
    for (int32_t i : {0, 1234, 2999, 3000, 14999}) {
        EXPECT_EQ(view->hotspots[i].left, i);
        EXPECT_EQ(view->hotspots[i].top, i * 16);
        EXPECT_EQ(view->hotspots[i].offset, 2);
        EXPECT_EQ(view->hotspots[i].flags, i < 3000 ? 0 : HOTSPOT_IMAGE);
    }
    EXPECT_EQ(view->hoverHotspot, &view->hotspots[2999]);  // follows the array as it grows
}

TEST_F(LinkAreas, ANamedAnchorIsRecordedAndAnEmptyNameIsNot) {
    struct Case {
        const char* name;
        bool recorded;
    } cases[] = {{"here", true}, {"", false}, {nullptr, false}, {"a name with blanks", true}};
    for (const Case& c : cases) {
        ViewPage& page = Page();
        PageView* view = page.view();
        // Cleared so that the bit tested below can come only from this call.
        view->flags = 0;
        ViewAddAnchor(view, c.name, 48, elem, ViewPage::At(elem, 7));
        EXPECT_EQ(view->anchorCount, c.recorded ? 1 : 0) << (c.name ? c.name : "null");
        EXPECT_EQ(view->flags & VIEW_ANCHORS_CHANGED, c.recorded ? VIEW_ANCHORS_CHANGED : 0);
        if (c.recorded) {
            EXPECT_EQ(page.AnchorDump(), std::string(c.name) + " 48 @7\n");
        }
        page.Close();
    }
    ViewPage& page = Page();
    // The name is a temporary string that is gone after the call, so the view must keep a copy;
    // reading a11 back afterwards relies on it.
    for (int i = 0; i < 12; ++i) ViewAddAnchor(page.view(), ("a" + std::to_string(i)).c_str(), i, elem, elem->text);
    EXPECT_EQ(page.view()->anchorCount, 12);
    EXPECT_STREQ(page.view()->anchors[11].name, "a11");
}
