// The page's HTML as the user sees it through the program: the source window
// of Show HTML... with its selection, copy and save, and the HTML Errors...
// dialog stepping through the page's errors, both closed when the window
// goes back to the page before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/pagelinks.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using shelltest::ClickLink;
using shelltest::ProgramRun;
using shelltest::ToolButton;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::vector<std::string> Lines(TXEDIT tx) {
    std::vector<std::string> lines;
    for (long par = 0, pars = xvt_tx_get_num_pars(tx); par < pars; ++par) {
        long length = 0;
        const char* text = xvt_tx_get_line(tx, par, 0, TX_LINE_GET, &length);
        lines.emplace_back(text ? text : "", size_t(length));
    }
    return lines;
}

int Objects(long resId) {
    int n = 0;
    for (const kittest::ObjectInfo& o : kittest::objects()) n += o.res_id == resId;
    return n;
}

// The page's caret as (element index, offset).
std::pair<int32_t, int32_t> Caret(const PageView* view) {
    const TextPos& caret = view->caret;
    return {caret.vpara && caret.vpara->elem ? caret.vpara->elem->index : -1, caret.offset};
}

}  // namespace

TEST(ShowHtml, TheSourceAndTheErrorsOfAPageFollowItUntilTheWindowGoesBack) {
    testsupport::TempFolder folder;
    const std::string first = folder.Write("first.html", "<TITLE>First</TITLE><P>On to <A HREF=second.html>the second</A>.");
    const std::string second = folder.Write(
        "second.html",
        "<HTML><HEAD><TITLE>Second</TITLE></HEAD><BODY><P>Back to <A HREF=first.html>the first</A> and "
        "<BLINK>this</BLINK>.<P><B>bold <I>both</B> end</BODY></HTML>");
    ProgramRun run({first}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = NULL_WIN;
    ASSERT_TRUE(run.TickUntil([&] {
        int count = 0;
        WINDOW* wins = WinGetPageWins(&count);
        win = count == 1 ? wins[0] : NULL_WIN;
        return win && PageWinViewOf(win)->doc && (PageWinViewOf(win)->doc->flags & DOC_LOADED);
    }));
    auto view = [&] { return PageWinViewOf(win); };
    auto shown = [&] { return std::string(view()->doc && view()->doc->url ? view()->doc->url : ""); };
    ASSERT_TRUE(ClickLink(view(), second));
    ASSERT_TRUE(run.TickUntil([&] { return shown() == second && (view()->doc->flags & DOC_LOADED); }));
    app.advance(PAGE_FOLLOW_MS);

    // Tools > Show HTML...: the source window, its title the page's name.
    ASSERT_EQ(kittest::shown_menu_owner(), win);
    ASSERT_TRUE(kittest::choose(1111));
    app.run_pending();
    WINDOW source = view()->tools->sourceWindow;
    ASSERT_TRUE(source && kittest::valid(source));
    EXPECT_EQ(kittest::text(source), "second.html");
    TXEDIT tx = xvt_win_get_tx(source, SOURCE_TEXT_EDIT);
    std::vector<std::string> lines = Lines(tx);
    ASSERT_GE(lines.size(), 7u);
    const std::vector<std::string> page = {
        "<HTML>", "<HEAD>", "<TITLE>Second</TITLE>", "</HEAD>", "<BODY>",
        "<P>Back to <A HREF=first.html>the first</A> and <BLINK>this</BLINK>.", "<P><B>bold <I>both</I></B> end",
        "</BODY></HTML>"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(page.size())), page);
    // A second Show HTML... raises the same window.
    PlatShowWindow(win);
    app.run_pending();
    ASSERT_TRUE(kittest::choose(1111));
    app.run_pending();
    EXPECT_EQ(view()->tools->sourceWindow, source);
    EXPECT_EQ(Objects(SOURCE_WINDOW), 1);
    EXPECT_EQ(kittest::shown_menu_owner(), source);

    // A selection made with the mouse, copied with Ctrl+C; a typed key beeps.
    kittest::text_edit_mouse(tx, E_MOUSE_DOWN, 5, 8);
    kittest::text_edit_mouse(tx, E_MOUSE_MOVE, 6, 5, Qt::NoModifier, Qt::LeftButton);
    kittest::text_edit_mouse(tx, E_MOUSE_UP, 6, 5);
    app.run_pending();
    kittest::press_key(source, Qt::Key_C, Qt::ControlModifier);
    app.run_pending();
    EXPECT_EQ(testsupport::ClipboardText(),
              "to <A HREF=first.html>the first</A> and <BLINK>this</BLINK>.\r\n<P><B");
    long beeps = kittest::beeps();
    kittest::press_key(source, Qt::Key_X, Qt::NoModifier, "x");
    app.run_pending();
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_EQ(Lines(tx), lines);

    // File > Save As...: the lines with LF, into the file the dialog names.
    app.script().file_save(FL_OK, folder / "second.txt");
    ASSERT_TRUE(kittest::choose(1084));
    app.run_pending();
    std::string saved;
    for (const std::string& line : lines) saved += line + "\n";
    EXPECT_EQ(folder.Read("second.txt"), saved);

    // Tools > HTML Errors... on the page window: the first error with the
    // page's caret at it; Next and Previous step through the list.
    PlatShowWindow(win);
    app.run_pending();
    ASSERT_TRUE(kittest::choose(1112));
    app.run_pending();
    WINDOW errors = view()->tools->htmlErrorDialog;
    ASSERT_TRUE(errors && kittest::valid(errors));
    WINDOW message = xvt_win_get_ctl(errors, DOC_ERR_MESSAGE);
    EXPECT_EQ(kittest::text(message), "Unknown tag");
    EXPECT_EQ(Caret(view()), (std::pair<int32_t, int32_t>{0, 47}));
    kittest::click(xvt_win_get_ctl(errors, DOC_ERR_NEXT));
    app.run_pending();
    EXPECT_EQ(kittest::text(message), "Unknown tag");
    kittest::click(xvt_win_get_ctl(errors, DOC_ERR_NEXT));
    app.run_pending();
    EXPECT_EQ(kittest::text(message), "A termination tag did not match the opening tag it should have: B");
    EXPECT_EQ(Caret(view()).first, 1);
    kittest::click(xvt_win_get_ctl(errors, DOC_ERR_PREVIOUS));
    kittest::click(xvt_win_get_ctl(errors, DOC_ERR_PREVIOUS));
    app.run_pending();
    EXPECT_EQ(Caret(view()), (std::pair<int32_t, int32_t>{0, 47}));

    // Back (the toolbar) to the first page: both belong to the second and go.
    kittest::click(ToolButton(win, PAGE_BUTTON_BACK));
    ASSERT_TRUE(run.TickUntil([&] { return shown() == first; }));
    app.run_pending();
    EXPECT_FALSE(kittest::valid(source));
    EXPECT_FALSE(kittest::valid(errors));
    EXPECT_EQ(view()->tools->sourceWindow, NULL_WIN);
    EXPECT_EQ(view()->tools->htmlErrorDialog, NULL_WIN);
    EXPECT_TRUE(app.boxes().boxes().empty());
}
