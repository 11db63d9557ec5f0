#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "res/menus.h"
#include "shell/services.h"
#include "kit/ctl.h"
#include "tests/shell/programrun.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

using shelltest::ProgramRun;

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A click (a double click when twice) on the first paragraph's character at
// the offset, then the click time waited out and the focus on the page.
void ClickAt(kittest::App& app, PageView* view, int32_t offset, bool twice) {
    TextPos at{};
    at.vpara = view->root;
    at.offset = offset;
    at.flags = POS_PARA_VALID;
    ViewPositionToGeometry(view, &at);
    PNT word{short(at.y - view->yOrigin + at.lineAscent / 2), short(at.x - view->xOrigin)};
    WINDOW drawing = view->viewWindow;
    kittest::mouse(drawing, E_MOUSE_DOWN, word);
    kittest::mouse(drawing, E_MOUSE_UP, word);
    if (twice) {
        kittest::mouse(drawing, E_MOUSE_DBL, word);
        kittest::mouse(drawing, E_MOUSE_UP, word);
    }
    app.run_pending();
    app.advance(PAGE_CLICK_MS + 50);
    kittest::focus(drawing);
    app.run_pending();
}

}  // namespace

// The user double-clicks a word, links it to b.html through Element >
// Link..., adds a rule through Element > Horizontal Rule, saves, and takes
// both back with Ctrl+Z twice.
TEST(InsertCommandsRun, AUserLinksAWordAddsARuleAndUndoesBoth) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("page.html", "<HTML><BODY><P>one word two</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    const std::string first = testsupport::PageBody(doc);
    ClickAt(app, view, 6, true);
    WINDOW drawing = view->viewWindow;

    ASSERT_TRUE(kittest::menu_item(win, CMD_PAGE_LINK).enabled);
    ASSERT_TRUE(kittest::choose(CMD_PAGE_LINK));
    app.run_pending();
    WINDOW dlg = kittest::find_by_res(208);
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, 1)));
    kittest::type_text(xvt_win_get_ctl(dlg, 6), "b.html");
    app.run_pending();
    EXPECT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, 1)));
    kittest::click(xvt_win_get_ctl(dlg, 1));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(208));
    EXPECT_EQ(view->tools->linkDialog, NULL_WIN);

    // The rule goes at the end of the line, after the link.
    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_End);
    app.run_pending();
    ASSERT_TRUE(kittest::choose(CMD_PAGE_RULE));
    app.run_pending();
    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_S, Qt::ControlModifier);
    app.run_pending();
    run.TickUntil([&] { return !(doc->flags & (DOC_MODIFIED | DOC_LOCKED)) && CrudRunQueue()->kind == CRUD_SENTINEL; });
    const std::string written = ReadFile(page);
    EXPECT_NE(written.find("<A HREF=b.html>word</A>"), std::string::npos) << written;
    EXPECT_NE(written.find("<HR>"), std::string::npos) << written;

    for (int i = 0; i < 2; ++i) {
        kittest::focus(drawing);
        kittest::press_key(drawing, Qt::Key_Z, Qt::ControlModifier);
        app.run_pending();
    }
    EXPECT_EQ(testsupport::PageBody(doc), first);
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
}

// The user puts the caret at the end of the line, imports a text file
// through Element > Import... as paragraphs, then an image of another
// folder through Element > Image..., and saves: the image is copied beside
// the page, and the import left nothing to undo.
TEST(InsertCommandsRun, AUserImportsATextFileAndAnImageAndSaves) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("site/page.html", "<HTML><BODY><P>one word two</P></BODY></HTML>");
    const std::string notes = folder.Write("notes.txt", "alpha\nbeta\n");
    const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                       "\x00\x02\x02\x44\x01\x00;";
    const std::string picture = folder.Write("art/pic.gif", std::string(gif, sizeof gif - 1));
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    ClickAt(app, view, 6, false);
    WINDOW drawing = view->viewWindow;
    kittest::press_key(drawing, Qt::Key_End);
    app.run_pending();

    app.script().file_open(FL_OK, notes);
    testsupport::AnswerNextQuestion(app, "Proceed");
    testsupport::AnswerNextQuestion(app, "Para Breaks");
    ASSERT_TRUE(kittest::choose(CMD_PAGE_IMPORT));
    app.run_pending();
    run.TickUntil([&] { return testsupport::PageBody(doc).find("beta") != std::string::npos; });
    EXPECT_FALSE(kittest::menu_item(win, CMD_PAGE_UNDO).enabled);

    ASSERT_TRUE(kittest::choose(CMD_PAGE_IMAGE));
    app.run_pending();
    WINDOW dlg = kittest::find_by_res(124);
    ASSERT_TRUE(dlg);
    kittest::type_text(xvt_win_get_ctl(dlg, 5), QString::fromStdString(picture));
    app.run_pending();
    // From another folder into a page outside any Sitebox: copying is
    // advised, and the user may say otherwise.
    EXPECT_TRUE(xvt_ctl_is_checked(xvt_win_get_ctl(dlg, 13)));
    EXPECT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, 13)));
    kittest::click(xvt_win_get_ctl(dlg, 1));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(124));

    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_S, Qt::ControlModifier);
    app.run_pending();
    run.TickUntil([&] { return !(doc->flags & (DOC_MODIFIED | DOC_LOCKED)) && CrudRunQueue()->kind == CRUD_SENTINEL; });
    const std::string written = ReadFile(page);
    EXPECT_NE(written.find("<P>one word two\n<P>alpha\n<P>beta<IMG SRC=pic.gif>"), std::string::npos) << written;
    EXPECT_EQ(folder.Read("site/pic.gif"), std::string(gif, sizeof gif - 1));
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
}
