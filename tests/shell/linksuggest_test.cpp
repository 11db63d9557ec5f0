#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/win.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

using shelltest::ProgramRun;

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::string ShownUrl(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->doc && view->doc->url ? view->doc->url : "";
}

// The PeliLinks dialog on the page, as a server's reply suggesting a link
// from its first five characters to other.html opens it (the request locked
// the page).
WINDOW OpenSuggestions(PageView* view) {
    view->doc->flags |= DOC_LOCKED;
    StoreWriter* writer = StoreCreate(200, "application/x-pelilinks");
    StorePuts(writer, "0,0,5,1.0,other.html\n\n\n");
    StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);
    LinkSuggestOpen(reader, view);
    StoreClose(reader);
    return view->tools->linkSuggestDialog;
}

}  // namespace

// Show Page opens the candidate in a window of its own and says so in the
// page's status line; the dialog goes with its page window, leaving the
// other window as it is.
TEST(PeliLinksDialog, ShowPageOpensTheCandidateAndTheDialogGoesWithItsWindow) {
    testsupport::TempFolder folder;
    const std::string start = folder.Write("start.html", "<P>Start words.");
    const std::string other = folder.Write("other.html", "<TITLE>Other</TITLE><P>Other words.");
    ProgramRun run({start}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    WINDOW dlg = OpenSuggestions(view);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(kittest::rows(xvt_win_get_ctl(dlg, LINK_SUGGEST_PAGES)), std::vector<std::string>{"other.html"});

    kittest::click(xvt_win_get_ctl(dlg, LINK_SUGGEST_SHOW_PAGE));
    EXPECT_STREQ(view->statusText, "Loading other.html ...");
    WINDOW shown = NULL_WIN;
    ASSERT_TRUE(run.TickUntil([&] {
        int count = 0;
        WINDOW* wins = WinGetPageWins(&count);
        for (int i = 0; i < count; ++i)
            if (wins[i] != win && ShownUrl(wins[i]) == other) shown = wins[i];
        return shown != NULL_WIN;
    }));
    EXPECT_TRUE(view->doc->flags & DOC_LOCKED) << "the dialog still holds the page";

    kittest::close_box(win);
    run.app().run_pending();
    EXPECT_FALSE(kittest::valid(dlg));
    EXPECT_FALSE(kittest::valid(win));
    EXPECT_TRUE(kittest::valid(shown));
    EXPECT_TRUE(run.app().boxes().texts(KIT_BOX_ERROR).empty());
}

// The window going to another page takes the suggestions with it: they were
// places in the page it showed, which is left unlocked (Back finds it
// editable) with no error shown.
TEST(PeliLinksDialog, AnotherPageInTheWindowClosesTheDialogAndUnlocksItsPage) {
    testsupport::TempFolder folder;
    const std::string start = folder.Write("start.html", "<P>Start words.");
    const std::string other = folder.Write("other.html", "<TITLE>Other</TITLE><P>Other words.");
    ProgramRun run({start}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* startDoc = view->doc;
    WINDOW dlg = OpenSuggestions(view);
    ASSERT_TRUE(dlg);

    SubmitURL(other.c_str(), view, 0, 0, 0, nullptr);
    ASSERT_TRUE(run.TickUntil([&] { return ShownUrl(win) == other; }));
    EXPECT_FALSE(kittest::valid(dlg));
    PageView* now = PageWinViewOf(win);
    ASSERT_TRUE(now && now->tools);
    EXPECT_EQ(now->tools->linkSuggestDialog, NULL_WIN);
    ASSERT_EQ(DocFindById(startDoc->id), startDoc);
    EXPECT_FALSE(startDoc->flags & DOC_LOCKED);
    EXPECT_TRUE(run.app().boxes().texts(KIT_BOX_ERROR).empty());

    // Back to the first page: no dialog comes back, and nothing is reported.
    ASSERT_TRUE(kittest::choose(CMD_PAGE_BACK));
    ASSERT_TRUE(run.TickUntil([&] { return ShownUrl(win) == start; }));
    EXPECT_FALSE(PageWinViewOf(win)->doc->flags & DOC_LOCKED);
    EXPECT_EQ(PageWinViewOf(win)->tools->linkSuggestDialog, NULL_WIN);
    EXPECT_TRUE(run.app().boxes().texts(KIT_BOX_ERROR).empty());
}
