// A link pressed and released elsewhere: away from it in its own page
// nothing happens, over another page window it loads there, outside every
// window it opens a new one; an untitled page dropped as a link is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/attr.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/xvt.h"
#include "res/strings.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/htmldump.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::LinkPoint;
using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// Copies the handles out, so callers can loop over the windows and compare counts without handling
// the array and its length.
std::vector<WINDOW> PageWindows() {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    return std::vector<WINDOW>(wins, wins + count);
}

// Gives an empty string while the window has no view, document or URL, so a wait can poll it
// during a load and just see no match.
std::string Shown(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->doc && view->doc->url ? view->doc->url : "";
}

WINDOW Screen() { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)); }

// The link pressed, the pointer moved to `to` (in the drawing window's
// coordinates) and released there.
void DragLink(PageView* view, const std::string& url, PNT to) {
    // The link's point is worked out anew for each drag. All three events go to the link's own
    // drawing window, even when `to` lies outside it, so `to` may be negative or beyond its size.
    PNT at = LinkPoint(view, url);
    kittest::mouse(view->viewWindow, E_MOUSE_DOWN, at);
    kittest::mouse(view->viewWindow, E_MOUSE_MOVE, to);
    kittest::mouse(view->viewWindow, E_MOUSE_UP, to);
}

// Opens start.htm and other.htm in a window each. The constructor cannot assert, so a wait that
// fails leaves `first` or `second` null and the test has to check both before using them.
struct TwoWindows {
    TwoWindows()
        : target(folder.Write("target.htm", "<TITLE>Target</TITLE><P>Arrived.")),
          start(folder.Write("start.htm", "<TITLE>Start</TITLE><P>Far below: <A HREF=\"target.htm\">the target</A>")),
          other(folder.Write("other.htm", "<TITLE>Other</TITLE><P>Another page.")),
          run({start, other}, kPrefs) {
        // The windows are told apart by the URL they show, not by their place in the list. Both
        // must also have finished loading, since a URL alone does not mean there is a link to
        // press yet.
        run.TickUntil([&] {
            std::vector<WINDOW> wins = PageWindows();
            if (wins.size() != 2) return false;
            for (WINDOW w : wins) {
                if (Shown(w) == start) first = w;
                if (Shown(w) == other) second = w;
            }
            return first && second && (PageWinViewOf(first)->doc->flags & DOC_LOADED) &&
                   (PageWinViewOf(second)->doc->flags & DOC_LOADED);
        });
    }
    // A point of the second window's page, in the first's drawing window.
    PNT OverSecond() const {
        // The release is sent to the first window, so a point 40,40 inside the second has to be
        // restated in the first's coordinates.
        PNT p{40, 40};
        xvt_vobj_translate_points(PageWinViewOf(second)->viewWindow, PageWinViewOf(first)->viewWindow, &p, 1);
        return p;
    }
    // Members are built in this order: the folder must exist before the pages are written, and the
    // pages before the program opens them. Destruction runs backwards, so the program ends before
    // its folder goes.
    testsupport::TempFolder folder;
    std::string target, start, other;
    ProgramRun run;
    WINDOW first = NULL_WIN, second = NULL_WIN;
};

TEST(LinkDrop, ReleasedAwayFromItInItsOwnPageNothingHappens) {
    testsupport::TempFolder folder;
    const std::string target = folder.Write("target.htm", "<TITLE>Target</TITLE><P>Arrived.");
    const std::string start =
        folder.Write("start.htm", "<TITLE>Start</TITLE><P>Left of it: <A HREF=\"target.htm\">the target</A>");
    ProgramRun run({start}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    ASSERT_GE(LinkPoint(view, target).v, 0);
    // Keeps the link's own height and moves to 3 from the left edge, where the words "Left of it:"
    // stand, so the release is in the same page but off the link.
    DragLink(view, target, PNT{LinkPoint(view, target).v, 3});
    // The condition never holds, so the wait runs to its limit and a load started by mistake gets
    // time to show.
    run.TickUntil([] { return false; }, 6);
    EXPECT_EQ(Shown(win), start);
    EXPECT_EQ(PageWindows().size(), 1u);
}

TEST(LinkDrop, OverAnotherWindowItLoadsThereOutsideEveryWindowInANewOne) {
    TwoWindows two;
    ASSERT_TRUE(two.first && two.second);
    PageView* view = PageWinViewOf(two.first);
    ASSERT_GE(LinkPoint(view, two.target).v, 0);

    DragLink(view, two.target, two.OverSecond());
    EXPECT_TRUE(two.run.TickUntil([&] { return Shown(two.second) == two.target; }));
    EXPECT_EQ(Shown(two.first), two.start);
    EXPECT_EQ(PageWindows().size(), 2u);

    // The point is far up and left of the screen's origin, then translated, because DragLink takes
    // coordinates of the drawing window.
    PNT outside{-2000, -2000};
    xvt_vobj_translate_points(Screen(), view->viewWindow, &outside, 1);
    // The first window still shows start.htm after the first drop, so the same link can be dragged
    // again.
    DragLink(PageWinViewOf(two.first), two.target, outside);
    EXPECT_TRUE(two.run.TickUntil([] { return PageWindows().size() == 3; }));
    EXPECT_EQ(Shown(two.first), two.start);
}

TEST(LinkDrop, AnUntitledPageDroppedAsALinkIsRefused) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("page.htm", "<TITLE>Page</TITLE><P>Text.");
    ProgramRun run({page}, kPrefs);
    ASSERT_TRUE(run.TickUntilPageShown());
    DocNewPage(nullptr);
    WINDOW target = NULL_WIN;
    Doc* untitled = nullptr;
    ASSERT_TRUE(run.TickUntil([&] {
        for (WINDOW w : PageWindows()) {
            Doc* doc = PageWinViewOf(w)->doc;
            if (!doc) continue;
            // The untitled flag is tested first, so a new page that also counts as loaded is not
            // taken for the target.
            if (doc->flags & DOC_UNTITLED) untitled = doc;
            else if (doc->flags & DOC_LOADED) target = w;
        }
        return target && untitled;
    }));
    // The target's tree is dumped before and after the drop; equal dumps show that no link was put
    // into the page.
    std::string before = HtmlDumpTree(PageWinViewOf(target)->doc->root);
    PageWinDropLink(PageWinViewOf(target), 10, 10, untitled->url, nullptr);
    EXPECT_EQ(run.app().boxes().texts(KIT_BOX_NOTE),
              std::vector<std::string>{"This page has not been saved to a user defined name. Please save it."});
    EXPECT_EQ(HtmlDumpTree(PageWinViewOf(target)->doc->root), before);
}

}  // namespace
