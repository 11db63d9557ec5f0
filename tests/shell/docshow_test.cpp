// Bringing a Doc forward in a window: the window that shows it, a history
// entry of it put back in its window's place, or a new window.
#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::string PageText(const std::string& title) {
    return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY><P>" + title + "</BODY></HTML>";
}

int PageWindowCount() {
    int count = 0;
    WinGetPageWins(&count);
    return count;
}

TEST(DocShow, AHistoryEntryTakesItsWindowsPlaceAndADocWithoutViewsOpensOne) {
    testsupport::TempFolder folder;
    const std::string first = folder.Write("first.htm", PageText("First"));
    const std::string second = folder.Write("second.htm", PageText("Second"));
    ProgramRun run({first}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    Doc* firstDoc = PageWinViewOf(win)->doc;
    SubmitURL(second.c_str(), PageWinViewOf(win), 0, 0, 0, "");
    ASSERT_TRUE(run.TickUntil([&] {
        Doc* shown = PageWinViewOf(win)->doc;
        return shown && shown->url && second == shown->url && (shown->flags & DOC_LOADED);
    }));
    Doc* secondDoc = PageWinViewOf(win)->doc;
    ASSERT_FALSE(DocHasLiveView(firstDoc));

    EXPECT_EQ(DocShowInWindow(firstDoc, 1), 1);
    EXPECT_EQ(PageWinViewOf(win)->doc, firstDoc);
    EXPECT_TRUE(DocHasLiveView(firstDoc));
    EXPECT_EQ(DocShowInWindow(firstDoc, 0), 0);
    EXPECT_EQ(PageWindowCount(), 1);

    // A Doc without views opens a window of its own, unless asked not to.
    const std::string path = folder.Write("loose.htm", PageText("Loose"));
    Doc* loose = DocCreate(path.c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(DocShowInWindow(loose, 1), 1);
    EXPECT_EQ(PageWindowCount(), 1);
    EXPECT_EQ(DocShowInWindow(loose, 0), 1);
    run.app().run_pending();
    EXPECT_EQ(PageWindowCount(), 2);
    EXPECT_FALSE(DocHasLiveView(secondDoc));
}

}  // namespace
