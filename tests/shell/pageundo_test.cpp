/*
 * Opens one local page in the running program, edits it with key presses, then walks its undo list
 * back and forth through menu commands and a shortcut. The page's written HTML is saved before and
 * after the edit, and each walk is judged against those two strings. Queued work is run after the
 * edit and each command, before the page or its menus are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using shelltest::ProgramRun;

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// Sends one key press for each character. Only a blank and the letters a to z map to a key: 'c'
// gives Qt::Key_A + 2, which is Qt::Key_C. Capitals, digits and marks would come out as wrong
// keys.
void Type(WINDOW drawing, const std::string& text) {
    for (char c : text) {
        const int key = c == ' ' ? Qt::Key_Space : Qt::Key_A + (c - 'a');
        kittest::press_key(drawing, key, Qt::NoModifier, std::string(1, c).c_str());
    }
}

}  // namespace

// The user types into a local page in three steps, takes them all back
// through Edit > Undo, makes them again through Edit > Redo, and undoes the
// last once more with Ctrl+Z.
TEST(PageUndo, AUserUndoesAndRedoesThreeStepsThroughTheEditMenu) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("page.html", "<HTML><BODY><P>one</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    const std::string first = testsupport::PageBody(doc);
    ASSERT_EQ(first, "<P>one\n");

    // Just after "one", halfway down its line.
    shelltest::ClickAtOffset(app, view, 3);
    ASSERT_EQ(view->caret.offset, 3);

    kittest::focus(view->viewWindow);
    Type(view->viewWindow, " two");
    kittest::press_key(view->viewWindow, Qt::Key_Return);
    Type(view->viewWindow, "three");
    app.run_pending();
    const std::string edited = testsupport::PageBody(doc);
    ASSERT_EQ(edited, "<P>one two\n<P>three\n");
    // Ten key presses must make three records: " two", the Return and "three". Typed letters join
    // one record until another kind of edit comes between.
    int steps = 0;
    for (UndoRec* r = doc->undo; r; r = r->next) ++steps;
    EXPECT_EQ(steps, 3);

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(kittest::choose(CMD_PAGE_UNDO)) << i;
        app.run_pending();
    }
    EXPECT_EQ(testsupport::PageBody(doc), first);
    // Taking back every step also clears the modified flag, so the page counts as unchanged again.
    EXPECT_FALSE(doc->flags & DOC_MODIFIED);
    EXPECT_TRUE(kittest::menu_item(win, CMD_PAGE_REDO).enabled);
    EXPECT_FALSE(kittest::menu_item(win, CMD_PAGE_UNDO).enabled);

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(kittest::choose(CMD_PAGE_REDO)) << i;
        app.run_pending();
    }
    EXPECT_EQ(testsupport::PageBody(doc), edited);
    EXPECT_FALSE(kittest::menu_item(win, CMD_PAGE_REDO).enabled);
    EXPECT_TRUE(kittest::menu_item(win, CMD_PAGE_UNDO).enabled);

    kittest::focus(view->viewWindow);
    kittest::press_key(view->viewWindow, Qt::Key_Z, Qt::ControlModifier);
    app.run_pending();
    // Only "three" is taken back; the split made by Return is a step of its own, so an empty
    // second paragraph stays.
    EXPECT_EQ(testsupport::PageBody(doc), "<P>one two\n<P>\n");
    EXPECT_TRUE(kittest::menu_item(win, CMD_PAGE_REDO).enabled);
    EXPECT_EQ(kittest::beeps(), 0);
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
}
