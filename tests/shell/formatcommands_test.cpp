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

// The user makes a word bold through Format > Type Style, the first
// paragraph a heading with Ctrl+2 and the two others a numbered list, and
// takes the three steps back with Ctrl+Z.
TEST(FormatCommandsRun, AUserMakesBoldAHeadingAndAListAndUndoesThem) {
    testsupport::TempFolder folder;
    const std::string page =
        folder.Write("page.html", "<HTML><BODY><P>the quick fox</P><P>a red fox</P><P>the end</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    const std::string first = testsupport::PageBody(doc);
    ASSERT_EQ(first, "<P>the quick fox\n<P>a red fox\n<P>the end\n");
    WINDOW drawing = view->viewWindow;

    // A double click on "quick", then Bold.
    const PNT word = shelltest::TextPoint(view, 6);
    kittest::mouse(drawing, E_MOUSE_DOWN, word);
    kittest::mouse(drawing, E_MOUSE_UP, word);
    kittest::mouse(drawing, E_MOUSE_DBL, word);
    kittest::mouse(drawing, E_MOUSE_UP, word);
    app.run_pending();
    app.advance(PAGE_CLICK_MS + 50);
    kittest::focus(drawing);
    app.run_pending();
    ASSERT_TRUE(kittest::menu_item(win, CMD_PAGE_BOLD).enabled);
    ASSERT_TRUE(kittest::choose(CMD_PAGE_BOLD));
    app.run_pending();
    EXPECT_EQ(testsupport::PageBody(doc), "<P>the <B>quick</B> fox\n<P>a red fox\n<P>the end\n");
    EXPECT_TRUE(kittest::menu_item(win, CMD_PAGE_BOLD).checked);

    // A click in the first paragraph and Ctrl+2.
    shelltest::ClickAtOffset(app, view, 1, view->root);
    app.advance(PAGE_CLICK_MS + 50);
    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_2, Qt::ControlModifier);
    app.run_pending();
    EXPECT_EQ(testsupport::PageBody(doc), "<H2>the <B>quick</B> fox\n</H2><P>a red fox\n<P>the end\n");

    // The two other paragraphs selected from the second's start down, and
    // Numbered List.
    VPara* second = view->root->next;
    ASSERT_TRUE(second);
    shelltest::ClickAtOffset(app, view, 0, second);
    app.advance(PAGE_CLICK_MS + 50);
    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_Down, Qt::ShiftModifier);
    kittest::press_key(drawing, Qt::Key_Down, Qt::ShiftModifier);
    app.run_pending();
    ASSERT_TRUE(kittest::choose(CMD_PAGE_NUMBERED_LIST));
    app.run_pending();
    const std::string listed = testsupport::PageBody(doc);
    EXPECT_EQ(listed.rfind("<H2>the <B>quick</B> fox\n</H2><OL><LI>a red fox\n<LI>the end\n</OL>", 0), 0u) << listed;

    for (int i = 0; i < 3; ++i) {
        kittest::focus(drawing);
        kittest::press_key(drawing, Qt::Key_Z, Qt::ControlModifier);
        app.run_pending();
    }
    EXPECT_EQ(testsupport::PageBody(doc), first);
    EXPECT_EQ(kittest::beeps(), 0);
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
}
