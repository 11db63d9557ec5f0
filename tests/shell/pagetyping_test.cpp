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

}  // namespace

// The user clicks into a local page, types a word, splits the paragraph
// with Return and joins it again with Backspace.
TEST(PageTyping, AUserTypesSplitsAndJoinsAParagraph) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("page.html", "<HTML><BODY><P>Hello world</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    ASSERT_TRUE(doc->flags & DOC_EDITABLE);
    EXPECT_FALSE(kittest::menu_item(win, CMD_PAGE_UNDO).enabled);

    // Just after "Hello", halfway down its line.
    shelltest::ClickAtOffset(app, view, 5);
    ASSERT_EQ(view->caret.offset, 5);

    kittest::focus(view->viewWindow);
    kittest::press_key(view->viewWindow, Qt::Key_Space, Qt::NoModifier, " ");
    kittest::press_key(view->viewWindow, Qt::Key_B, Qt::NoModifier, "b");
    kittest::press_key(view->viewWindow, Qt::Key_I, Qt::NoModifier, "i");
    kittest::press_key(view->viewWindow, Qt::Key_G, Qt::NoModifier, "g");
    kittest::press_key(view->viewWindow, Qt::Key_Return);
    app.run_pending();
    // The new paragraph begins with the blank; HTML shows none there, and
    // the writer writes none.
    ASSERT_TRUE(doc->root && doc->root->next);
    EXPECT_EQ(std::string(doc->root->next->text, size_t(doc->root->next->length)), " world");
    EXPECT_EQ(testsupport::PageBody(doc), "<P>Hello big\n<P>world\n");

    kittest::press_key(view->viewWindow, Qt::Key_Backspace);
    app.run_pending();
    EXPECT_EQ(testsupport::PageBody(doc), "<P>Hello big world\n");
    EXPECT_TRUE(doc->flags & DOC_MODIFIED);
    EXPECT_TRUE(kittest::menu_item(win, CMD_PAGE_UNDO).enabled);
    EXPECT_EQ(kittest::beeps(), 0);
}

// The user selects a word with a double click and drags it to the start of
// the paragraph: the word moves there, and nothing of the dragged outline
// stays on the screen.
TEST(PageTyping, AUserDragsAWordToTheStartOfItsParagraph) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("page.html", "<HTML><BODY><P>Hello world again</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    auto pointAt = [view](int32_t offset) { return shelltest::TextPoint(view, offset); };
    WINDOW drawing = view->viewWindow;
    PNT word = pointAt(8);
    kittest::mouse(drawing, E_MOUSE_DOWN, word);
    kittest::mouse(drawing, E_MOUSE_UP, word);
    kittest::mouse(drawing, E_MOUSE_DBL, word);
    kittest::mouse(drawing, E_MOUSE_UP, word);
    app.run_pending();
    ASSERT_EQ(view->selection.start.offset, 6);
    ASSERT_EQ(view->selection.end.offset, 11);
    // Past the click window: the next press starts a drag, not a third click.
    app.advance(PAGE_CLICK_MS + 50);

    PNT start = pointAt(0);
    kittest::mouse(drawing, E_MOUSE_DOWN, word);
    kittest::mouse(drawing, E_MOUSE_MOVE, PNT{word.v, short((word.h + start.h) / 2)}, Qt::NoButton, Qt::NoModifier,
                   Qt::LeftButton);
    kittest::mouse(drawing, E_MOUSE_MOVE, start, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    kittest::mouse(drawing, E_MOUSE_UP, start);
    app.run_pending();
    EXPECT_EQ(testsupport::PageBody(view->doc), "<P>world Hello again\n");
    EXPECT_FALSE(view->flags & (VIEW_DRAGGING | VIEW_OUTLINE_DRAWN));
    CaretErase(win);
    QImage withoutCaret = kittest::grab(drawing).convertToFormat(QImage::Format_RGB32);
    ViewRepaint(view);
    app.run_pending();
    EXPECT_TRUE(withoutCaret == kittest::grab(drawing).convertToFormat(QImage::Format_RGB32));
}
