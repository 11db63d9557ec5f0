/*
 * Plays one user's session with the Find / Replace dialog against a page loaded in the running
 * program. Each step acts on the dialog's controls or the page menu, lets the pending events run,
 * and then looks at the dialog, the view's selection or the page written out as text. The steps
 * build on each other: the dialog stays open throughout, and the undo is judged against the text
 * taken before the first search.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using shelltest::ProgramRun;

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
// The dialog's resource number, by which the test finds the open dialog and later makes sure that
// it is gone.
constexpr long FIND_REPLACE_DIALOG = 299;

}  // namespace

// The user opens Find / Replace with Ctrl+Shift+F on a page of three
// paragraphs, two with "fox", finds it, replaces every fox by a cat, takes
// that back with one Edit > Undo, and looks for a word the page lacks.
TEST(FindReplaceRun, AUserFindsReplacesAllUndoesAndMisses) {
    // Called before the program run exists and again at the end, so that search state kept outside
    // the run passes neither into this test nor out of it.
    FindReset();
    testsupport::TempFolder folder;
    const std::string page =
        folder.Write("page.html", "<HTML><BODY><P>the quick fox</P><P>lazy dog</P><P>a fox again</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    const std::string first = testsupport::PageBody(doc);
    WINDOW drawing = view->viewWindow;
    // The caret goes to the start of the text, so the first search meets the "fox" of the first
    // paragraph.
    shelltest::ClickAtOffset(app, view, 0);
    kittest::focus(drawing);
    app.run_pending();
    // There is no search word yet, so Find Next is greyed; typing "fox" below is enough to enable
    // it, before any search is made.
    EXPECT_FALSE(kittest::menu_item(win, CMD_PAGE_FIND_NEXT).enabled);

    kittest::press_key(drawing, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    app.run_pending();
    WINDOW dlg = kittest::find_by_res(FIND_REPLACE_DIALOG);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(view->tools->findDialog, dlg);
    kittest::type_text(xvt_win_get_ctl(dlg, FIND_DLG_WHAT), "fox");
    app.run_pending();
    EXPECT_TRUE(kittest::menu_item(win, CMD_PAGE_FIND_NEXT).enabled);
    kittest::click(xvt_win_get_ctl(dlg, FIND_DLG_FIND));
    app.run_pending();
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, FIND_DLG_FIND)), "Find Next");
    EXPECT_FALSE(view->selection.start.flags & POS_COLLAPSED);
    // In "the quick fox" the word follows "the " with 4 characters and "quick " with 6, so it
    // starts at offset 10.
    EXPECT_EQ(view->selection.start.offset, 10);

    // A second Find / Replace raises the one dialog.
    ASSERT_TRUE(kittest::choose(CMD_PAGE_FIND));
    app.run_pending();
    EXPECT_EQ(view->tools->findDialog, dlg);

    kittest::type_text(xvt_win_get_ctl(dlg, FIND_DLG_WITH), "cat");
    app.run_pending();
    kittest::click(xvt_win_get_ctl(dlg, FIND_DLG_REPLACE_ALL));
    app.run_pending();
    const std::string replaced = testsupport::PageBody(doc);
    EXPECT_EQ(replaced.find("fox"), std::string::npos) << replaced;
    EXPECT_NE(replaced.find("the quick cat"), std::string::npos) << replaced;
    EXPECT_NE(replaced.find("a cat again"), std::string::npos) << replaced;

    ASSERT_TRUE(kittest::choose(CMD_PAGE_UNDO));
    app.run_pending();
    // The whole body is compared, so one undo has to bring back the fox in both paragraphs.
    EXPECT_EQ(testsupport::PageBody(doc), first);

    WINDOW what = xvt_win_get_ctl(dlg, FIND_DLG_WHAT);
    // The field still holds "fox" and has to be emptied before the new word is typed.
    xvt_vobj_set_title(what, "");
    kittest::type_text(what, "zebra");
    app.run_pending();
    kittest::click(xvt_win_get_ctl(dlg, FIND_DLG_FIND));
    app.run_pending();
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, FIND_DLG_STATUS)), "Not Found: zebra");
    // The button's caption tells the state of the search: "Find Next" after a hit, "Wrap & Find"
    // after a miss.
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, FIND_DLG_FIND)), "Wrap & Find");
    kittest::click(xvt_win_get_ctl(dlg, FIND_DLG_CLOSE));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(FIND_REPLACE_DIALOG));
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
    FindReset();
}
