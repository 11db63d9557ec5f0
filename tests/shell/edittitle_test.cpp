/*
 * Runs the program on a page from a temporary folder and checks how retyped titles are recorded
 * for undo. The run is ticked until the page is loaded, a second window onto the same Doc is
 * opened, and the title is then retyped twice through the first window. Both windows share that
 * one Doc, so its title and undo chain are read directly, while the menu items are looked at
 * window by window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"

using shelltest::ProgramRun;
using shelltest::RetypeTitle;

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::vector<WINDOW> PageWins() {
    // The vector is a snapshot: a window opened later shows up only in a new call, which is why
    // the tests' conditions call this again on each tick.
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    return std::vector<WINDOW>(wins, wins + count);
}

}  // namespace

// A local page opened, then a second window on it by the page icon's double
// click: a title typed into the first window is one undo step that both
// windows offer, and typing it again adds none.
TEST(EditTitle, ANewTitleIsOneUndoStepInEveryWindowOfThePage) {
    testsupport::TempFolder folder;
    const std::string page =
        folder.Write("page.html", "<HTML><HEAD><TITLE>Old title</TITLE></HEAD><BODY><P>Some text.</BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    ASSERT_TRUE(run.TickUntil([] {
        std::vector<WINDOW> wins = PageWins();
        return wins.size() == 1 && PageWinViewOf(wins[0])->doc &&
               (PageWinViewOf(wins[0])->doc->flags & DOC_LOADED);
    }));
    WINDOW first = PageWins()[0];
    Doc* doc = PageWinViewOf(first)->doc;
    EXPECT_FALSE(kittest::menu_item(first, CMD_PAGE_UNDO).enabled);

    PNT icon{60, 20};
    kittest::mouse(first, E_MOUSE_DOWN, icon);
    kittest::mouse(first, E_MOUSE_UP, icon);
    kittest::mouse(first, E_MOUSE_DBL, icon);
    kittest::mouse(first, E_MOUSE_UP, icon);
    ASSERT_TRUE(run.TickUntil([] { return PageWins().size() == 2; }));
    // The order of the list is not relied on: whichever entry is not the first window is the new
    // one.
    WINDOW second = PageWins()[0] == first ? PageWins()[1] : PageWins()[0];
    ASSERT_EQ(PageWinViewOf(second)->doc, doc);

    RetypeTitle(app, first, "New title");
    EXPECT_STREQ(doc->title, "New title");
    ASSERT_TRUE(doc->undo);
    EXPECT_EQ(doc->undo->kind, UNDO_HEADER);
    EXPECT_STREQ(doc->undo->data, "Old title");
    EXPECT_EQ(doc->undo->next, nullptr);
    EXPECT_TRUE(doc->undo->flags & UNDO_CLEAN_BEFORE);
    for (WINDOW w : {first, second}) EXPECT_TRUE(kittest::menu_item(w, CMD_PAGE_UNDO).enabled);
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(second, PAGE_CTL_TITLE)), "New title");

    RetypeTitle(app, first, "Newer title");
    EXPECT_STREQ(doc->title, "Newer title");
    ASSERT_TRUE(doc->undo);
    // The entry still holds the title from before the first edit and has no successor, so the
    // second retyping pushed no "New title" step of its own.
    EXPECT_STREQ(doc->undo->data, "Old title");
    EXPECT_EQ(doc->undo->next, nullptr);
    for (WINDOW w : {first, second}) EXPECT_TRUE(kittest::menu_item(w, CMD_PAGE_UNDO).enabled);
    EXPECT_TRUE(app.boxes().boxes().empty());
}
