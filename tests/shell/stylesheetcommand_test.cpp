// Style Sheet... as the user reaches it: the command on a page window, and
// the program run on a local page and on one nginx serves, through its keys
// and menus to a page drawn in the sheet made, edited and attached.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "tests/support/chooserdriver.h"
#include "view/services.h"

namespace {

using shelltest::ProgramRun;

// Made ahead of the ViewHarness in the first test, which starts no ProgramRun, so that
// STYLES_SHEET_DIALOG can be built from its resource.
struct Resources {
    Resources() { ResRegisterAll(); }
};

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
// The markup sets no colour, so the tests expect no red pixel until a style sheet brings one.
const char kPage[] = "<HTML><HEAD><TITLE>Index</TITLE></HEAD><BODY><P>The first paragraph of the page.\n"
                     "<P>And the second one.</BODY></HTML>";

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

// Copies the handles, so a caller's list stays as it was while windows open and close. The order
// is that of WinGetPageWins; TwoWindows counts on the newer window coming second.
std::vector<WINDOW> PageWindows() {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    return std::vector<WINDOW>(wins, wins + count);
}

// How many pixels of the page's drawing window are plainly red.
int RedPixels(WINDOW win) {
    // Only the drawing window is grabbed, so red elsewhere in the frame does not count.
    QImage image = kittest::grab(PageWinViewOf(win)->viewWindow);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            // Blended glyph edges are left out: pure red (255, 0, 0) counts, while red mixed half
            // and half with white (255, 128, 128) fails the green and blue limits.
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++red;
        }
    return red;
}

// The character callback for DocWriteHtml. The context must be a std::string that lives for the
// whole write, as the local one in Written does.
int CollectChar(void* context, int c) {
    static_cast<std::string*>(context)->push_back(static_cast<char>(c));
    return 1;
}

// Writes the Doc out as it stands in memory, so a test can look at the page's markup without
// saving it.
std::string Written(const Doc* doc) {
    std::string out;
    EXPECT_TRUE(DocWriteHtml(doc, false, true, CollectChar, &out));
    return out;
}

// The program on one page: its window once the page is shown, and a second
// window onto it opened by a double click on the page's icon.
struct TwoWindows {
    // ASSERT macros cannot be used in a constructor, so a failed wait is recorded and the code
    // goes on; at() then throws on a window that is not there instead of reading past the end.
    explicit TwoWindows(const std::string& page) : run({page}, kPrefs) {
        EXPECT_TRUE(run.TickUntil([&] {
            std::vector<WINDOW> wins = PageWindows();
            // The Doc pointer is tested before its flags, because the wait may look at a window
            // that has no Doc yet.
            return wins.size() == 1 && PageWinViewOf(wins[0])->doc &&
                   (PageWinViewOf(wins[0])->doc->flags & DOC_LOADED);
        }));
        first = PageWindows().at(0);
        for (EVENT_TYPE kind : {E_MOUSE_DOWN, E_MOUSE_UP, E_MOUSE_DBL, E_MOUSE_UP})
            kittest::mouse(first, kind, PNT{60, 20});
        EXPECT_TRUE(run.TickUntil([&] { return PageWindows().size() == 2; }));
        second = PageWindows().at(1);
        run.app().run_pending();
        doc = PageWinViewOf(first)->doc;
        // Both windows must share one Doc: this is why a sheet attached through either window is
        // expected to redraw the two of them.
        EXPECT_EQ(PageWinViewOf(second)->doc, doc);
    }
    ProgramRun run;
    WINDOW first = NULL_WIN, second = NULL_WIN;
    // Borrowed from the running program, so it is good only as long as run is.
    Doc* doc = nullptr;
};

}  // namespace

TEST(StyleSheetCommand, OpensTheModalDialogOnThePageUnlessItIsLocked) {
    Resources resources;
    testsupport::ViewHarness harness;
    testsupport::ViewPage& page = harness.Open("<P>x", "/tmp/styled.htm");
    page.doc()->flags |= DOC_EDITABLE;
    // The handler is queued before the command is given: the dialog is modal, so CmdStylesSheet
    // does not return until something inside it clicks Done.
    harness.app().script().dialog(
        [&](WINDOW dlg) {
            EXPECT_EQ(xvt_vobj_get_type(dlg), WIN_MODAL);
            // The dialog carries the page's view as its window data, not the frame the command was
            // given.
            EXPECT_EQ(xvt_vobj_get_data(dlg), reinterpret_cast<long>(page.view()));
            kittest::click(Ctl(dlg, STYLE_DLG_DONE));
        },
        STYLES_SHEET_DIALOG);
    CmdStylesSheet(page.frame());
    ASSERT_EQ(harness.app().script().shown().size(), 1u);
    EXPECT_EQ(harness.app().script().shown()[0].text, "Styles Sheet");

    // Locked: the edit guard says why and nothing opens.
    page.doc()->flags |= DOC_LOCKED;
    CmdStylesSheet(page.frame());
    // The count is still the one from the first call, so the locked page opened no second dialog.
    EXPECT_EQ(harness.app().script().shown().size(), 1u);
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_WARNING),
              std::vector<std::string>{"This page is temporarily locked, you may not change it now."});
}

TEST(StyleSheetCommand, ANewSheetMadeEditedAndAppliedDrawsBothWindowsOfThePageInIt) {
    testsupport::TempFolder folder;
    std::string index = folder.Write("index.htm", kPage);
    TwoWindows program(index);
    kittest::App& app = program.run.app();
    ASSERT_EQ(RedPixels(program.first), 0);
    ASSERT_EQ(RedPixels(program.second), 0);

    // The three handlers nest. Clicking New runs the name dialog and then the edit dialog to their
    // OK before the click returns, and only then does this handler go on to Apply.
    app.script().dialog(
        [&](WINDOW dlg) {
            kittest::click(Ctl(dlg, STYLE_DLG_NEW));
            kittest::click(Ctl(dlg, STYLE_DLG_APPLY));
        },
        STYLES_SHEET_DIALOG);
    app.script().dialog(
        [&](WINDOW dlg) {
            // The name offered comes from the page's own path with the extension changed:
            // index.htm gives index.stl in the same folder.
            EXPECT_EQ(kittest::text(Ctl(dlg, STYLE_NEW_NAME)), folder / "index.stl");
            kittest::click(Ctl(dlg, STYLE_NEW_OK));
        },
        NEW_STYLE_DIALOG);
    app.script().dialog(
        [&](WINDOW dlg) {
            kittest::pick_row(Ctl(dlg, EDIT_STYLE_CATEGORY), EDIT_STYLE_PARAGRAPHS);
            EXPECT_EQ(kittest::text(Ctl(dlg, EDIT_STYLE_ITEM)), "Normal");
            WINDOW color = Ctl(dlg, EDIT_STYLE_COLOR);
            // Selects the whole field so that the typing replaces the old value; without it the
            // new text would be added to what is there.
            xvt_ctl_set_text_sel(color, 0, 32767);
            kittest::type_text(color, "red");
            // The third of the consecutive numbered fields: the 20 typed here comes out as the
            // third number after 0x0 in the Normal row checked below.
            WINDOW space = Ctl(dlg, EDIT_STYLE_FIELD1 + 2);
            xvt_ctl_set_text_sel(space, 0, 32767);
            kittest::type_text(space, "20");
            kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        },
        EDIT_STYLE_DIALOG);
    // Format > Style Sheet... of the second window, the page clicked into
    // first (the Format menu is greyed while a field has the focus).
    xvt_vobj_raise(program.second);
    kittest::focus(PageWinViewOf(program.second)->viewWindow);
    app.run_pending();
    ASSERT_EQ(kittest::shown_menu_text(CMD_PAGE_STYLE_SHEET), "&Style Sheet... Ctrl+T");
    ASSERT_TRUE(kittest::choose(CMD_PAGE_STYLE_SHEET));
    app.run_pending();

    // Nothing left in the queue proves that all three handlers ran; a dialog that never opened
    // would leave its handler behind.
    EXPECT_EQ(app.script().unused(), 0u);
    EXPECT_FALSE(kittest::find_by_res(STYLES_SHEET_DIALOG));
    // The command went to the second window only, yet both must show red.
    EXPECT_GT(RedPixels(program.first), 0);
    EXPECT_GT(RedPixels(program.second), 0);
    std::string sheet = folder.Read("index.stl");
    // The line breaks at both ends pin the complete row, so an extra value on it would fail the
    // search.
    EXPECT_NE(sheet.find("\nNormal: \"times\" 12 0x0 0 0 20 0 \"red\"\n"), std::string::npos) << sheet;
    // Applying a sheet that lies beside the page changes the page itself: it is marked modified
    // and gains a link, written relative to its folder as index.stl.
    EXPECT_TRUE(program.doc->flags & DOC_MODIFIED);
    EXPECT_NE(Written(program.doc).find("<LINK HREF=index.stl REL=STYLE>"), std::string::npos)
        << Written(program.doc);
    EXPECT_TRUE(app.boxes().boxes().empty());
}

TEST(StyleSheetCommand, ALocalSheetOnAServedPageIsForDisplayOnly) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", kPage);
    testsupport::TempFolder folder;
    std::string local = folder.Write("local.stl", "STYLE\nNormal: \"times\" 12 0x0 0 0 12 0 \"red\"\n");
    TwoWindows program(nginx.Url("/page.html"));
    kittest::App& app = program.run.app();
    ASSERT_EQ(RedPixels(program.first), 0);

    // The served page may not be saved: the edit guard asks first.
    testsupport::AnswerNextQuestion(app, "Edit");
    app.script().dialog(
        [&](WINDOW dlg) {
            kittest::click(Ctl(dlg, STYLE_DLG_BROWSE));
            // Browse already makes the chosen file StyleCurrent, before anything is applied to the
            // page.
            EXPECT_EQ(std::string(StyleCurrent->name), local);
            kittest::click(Ctl(dlg, STYLE_DLG_APPLY));
            EXPECT_TRUE(kittest::valid(dlg)) << "Cancel keeps the dialog";
            // A cancelled Apply leaves the page on StyleDefault, although StyleCurrent is by now
            // the local sheet.
            EXPECT_EQ(program.doc->styleSheet, StyleDefault);
            kittest::click(Ctl(dlg, STYLE_DLG_APPLY));
        },
        STYLES_SHEET_DIALOG);
    // The answers are queued before the key is pressed, because they are used up inside the
    // dialog's handler. Their order matters: Cancel meets the first Apply and Display Only the
    // second.
    testsupport::AnswerNextChooser(app, local);
    testsupport::AnswerNextQuestion(app, "Cancel");
    testsupport::AnswerNextQuestion(app, "Display Only");
    // The key, in the first window this time.
    kittest::focus(PageWinViewOf(program.first)->viewWindow);
    kittest::press_key(PageWinViewOf(program.first)->viewWindow, Qt::Key_T, Qt::ControlModifier);
    app.run_pending();

    EXPECT_EQ(app.script().unused(), 0u);
    const std::vector<kittest::Shown>& shown = app.script().shown();
    // In order: the edit guard's question, the sheet dialog, the chooser, and the display question
    // twice, once for each Apply. Index 3 is therefore the question that was cancelled.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[3].text, "Display Only");
    EXPECT_GT(RedPixels(program.first), 0);
    EXPECT_GT(RedPixels(program.second), 0);
    // For display only, the Doc points at the sheet but gets no link and is not marked modified,
    // unlike the local page in the test above.
    EXPECT_EQ(program.doc->styleSheet, StyleCurrent);
    EXPECT_EQ(program.doc->styleHref, nullptr) << "the page's style link is left alone";
    EXPECT_FALSE(program.doc->flags & DOC_MODIFIED);
}
