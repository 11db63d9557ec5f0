/*
 * Runs the whole program on one small page and edits it through prompt, menu, dialog and keys,
 * judging the outcome by screen pixels, menu texts, the saved bytes and the body written out from
 * the Doc. One Doc and its view carry state through the test, so each step rests on those before
 * it. The click precedes the form command, and the save comes before the undos so that the file
 * holds both edits. Pending events are run after each input so its effects are there to check.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using shelltest::ProgramRun;

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which then fails the searches made in it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// The user types BODY BGCOLOR=#FF0000 into Element > Special Tag: the page
// turns red.  Then Format > Form makes the first paragraph a form posting
// to cgi/x, which the saved file holds; the structure bars come on with it,
// and Ctrl+Z twice gives the page back as it was.
TEST(SpecialTagFormRun, AUserRecoloursThePageAndMakesAFormThenUndoesBoth) {
    testsupport::TempFolder folder;
    const std::string page =
        folder.Write("page.html", "<HTML><BODY><P>the quick fox</P><P>jumps over</P><P>the lazy fox</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    // Taken before any edit, as the measure for the body after both undos.
    const std::string first = testsupport::PageBody(doc);
    WINDOW drawing = view->viewWindow;
    shelltest::ClickAtOffset(app, view, 4);
    // Moves the clock 50 ms beyond PAGE_CLICK_MS, so the click's time has run out before the
    // commands start.
    app.advance(PAGE_CLICK_MS + 50);
    kittest::focus(drawing);
    app.run_pending();

    // The answer is set up first because choosing the command is what brings up the prompt.
    testsupport::AnswerNextPrompt(app, "BODY BGCOLOR=#FF0000");
    ASSERT_TRUE(kittest::choose(CMD_PAGE_SPECIAL_TAG));
    app.run_pending();
    QImage shot = kittest::grab(drawing);
    ASSERT_FALSE(shot.isNull());
    // The point lies 4 pixels in from the bottom right corner, away from the text. The mask drops
    // the alpha byte: 0xFFFF0000 becomes 0xFF0000.
    EXPECT_EQ(shot.pixel(shot.width() - 4, shot.height() - 4) & 0xFFFFFF, 0xFF0000u);

    EXPECT_EQ(kittest::menu_item(win, CMD_PAGE_BORDER).text, "Show &Border");
    ASSERT_TRUE(kittest::choose(CMD_PAGE_FORM));
    app.run_pending();
    WINDOW dlg = kittest::find_by_res(111);
    ASSERT_TRUE(dlg);
    // Control 1 starts disabled; once control 4 has text and control 6 is clicked it is enabled,
    // and clicking it closes the dialog.
    EXPECT_FALSE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, 1)));
    kittest::type_text(xvt_win_get_ctl(dlg, 4), "cgi/x");
    app.run_pending();
    kittest::click(xvt_win_get_ctl(dlg, 6));
    app.run_pending();
    ASSERT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, 1)));
    kittest::click(xvt_win_get_ctl(dlg, 1));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(111));
    EXPECT_EQ(view->tools->formDialog, NULL_WIN);
    EXPECT_EQ(kittest::menu_item(win, CMD_PAGE_BORDER).text, "Hide &Border");

    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_S, Qt::ControlModifier);
    app.run_pending();
    // Waits until the Doc is neither modified nor locked and the run queue is down to its
    // sentinel, so the file is read only after the save is done.
    run.TickUntil([&] { return !(doc->flags & (DOC_MODIFIED | DOC_LOCKED)) && CrudRunQueue()->kind == CRUD_SENTINEL; });
    const std::string written = ReadFile(page);
    EXPECT_NE(written.find("<BODY BGCOLOR=#FF0000>"), std::string::npos) << written;
    EXPECT_NE(written.find("<FORM ACTION=cgi/x METHOD=POST>the quick fox"), std::string::npos) << written;

    // One undo for each edit, the form first and then the BODY tag; saving in between leaves both
    // undoable.
    for (int i = 0; i < 2; ++i) {
        kittest::focus(drawing);
        kittest::press_key(drawing, Qt::Key_Z, Qt::ControlModifier);
        app.run_pending();
    }
    EXPECT_EQ(testsupport::PageBody(doc), first);
    // The page began with a bare BODY tag, so undoing must leave no attributes at all.
    EXPECT_EQ(doc->bodyAttrs, nullptr);
    shot = kittest::grab(drawing);
    EXPECT_NE(shot.pixel(shot.width() - 4, shot.height() - 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
}
