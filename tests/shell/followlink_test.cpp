// Following a link in the program as the user starts it: a second click on
// the link while its page is still on its way sends the page to a window of
// its own, and the window it was clicked in keeps its page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/pagelinks.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::vector<WINDOW> PageWindows() {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    return std::vector<WINDOW>(wins, wins + count);
}

std::string Shown(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->doc && view->doc->url ? view->doc->url : "";
}

}  // namespace

TEST(FollowLink, ADoubleClickWhileThePageLoadsOpensItInANewWindow) {
    testsupport::TempFolder folder;
    std::string start = folder.Write("start.html", "<TITLE>Start</TITLE><P><A HREF=\"target.html\">To the target</A>");
    std::string target = folder.Write("target.html", "<TITLE>Target</TITLE><P>Arrived.");
    ProgramRun run({start}, kPrefs);
    WINDOW win = NULL_WIN;
    ASSERT_TRUE(run.TickUntil([&] {
        std::vector<WINDOW> wins = PageWindows();
        win = wins.size() == 1 ? wins[0] : NULL_WIN;
        return win && PageWinViewOf(win)->doc && (PageWinViewOf(win)->doc->flags & DOC_LOADED);
    }));
    PageView* view = PageWinViewOf(win);
    ASSERT_EQ(view->hotspotCount, 1);
    const Hotspot& link = view->hotspots[0];
    PNT at{short((link.top + link.bottom) / 2 - view->yOrigin), short((link.left + link.right) / 2 - view->xOrigin)};
    WINDOW drawing = view->viewWindow;
    // The click follows the link; the second one comes before any tick has
    // fetched the page.
    kittest::mouse(drawing, E_MOUSE_DOWN, at);
    kittest::mouse(drawing, E_MOUSE_UP, at);
    ASSERT_NE(PageWinViewOf(win)->tools->followContext, nullptr) << "the page is on its way";
    kittest::mouse(drawing, E_MOUSE_DBL, at);
    kittest::mouse(drawing, E_MOUSE_UP, at);
    ASSERT_TRUE(run.TickUntil([&] {
        std::vector<WINDOW> wins = PageWindows();
        return wins.size() == 2 && (Shown(wins[0]) == target || Shown(wins[1]) == target);
    }));
    run.app().advance(PAGE_FOLLOW_MS);
    EXPECT_EQ(Shown(win), start) << "the window clicked in keeps its page";
}
