#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/picbutton.h"
#include "kit/test_driver.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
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

void Save(ProgramRun& run, PageView* view) {
    kittest::focus(view->viewWindow);
    kittest::press_key(view->viewWindow, Qt::Key_S, Qt::ControlModifier);
    run.app().run_pending();
    Doc* doc = view->doc;
    run.TickUntil([&] { return !(doc->flags & (DOC_MODIFIED | DOC_LOCKED)) && CrudRunQueue()->kind == CRUD_SENTINEL; });
}

}  // namespace

// The user puts the caret at the end of the form's line, opens the
// selection list palette from the field palette, makes a list of three
// fruits, the first marked, moves the last one up and saves; then adds a
// text area of two lines after it through the text area palette and saves
// again.
TEST(FormListsRun, AUserMakesASelectionListAndATextAreaAndSaves) {
    testsupport::TempFolder folder;
    const std::string page =
        folder.Write("page.html", "<HTML><BODY><FORM ACTION=go><P>pick</FORM><P>after</BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    WINDOW drawing = view->viewWindow;
    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_End);
    app.run_pending();

    // In the form the field palette shows; its fifth button opens the
    // selection list palette, its fourth the text area palette.
    ASSERT_TRUE(run.TickUntil([&] { return view->tools->fieldPalette != NULL_WIN; }));
    WINDOW tools = view->tools->fieldPalette;
    kittest::click(xvtcm_get_ctl_window(tools, 5));
    app.run_pending();
    WINDOW dlg = kittest::find_by_res(293);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(view->tools->selectListPalette, dlg);
    kittest::type_text(xvt_win_get_ctl(dlg, LIST_PAL_NAME), "fruit");
    for (const char* fruit : {"apple", "pear", "plum"}) {
        kittest::type_text(xvt_win_get_ctl(dlg, LIST_PAL_ITEM), fruit);
        app.run_pending();
        if (fruit[0] == 'a') kittest::click(xvt_win_get_ctl(dlg, LIST_PAL_SELECT));
        kittest::click(xvt_win_get_ctl(dlg, LIST_PAL_ADD));
        app.run_pending();
    }
    WINDOW list = xvt_win_get_ctl(dlg, LIST_PAL_LIST);
    kittest::pick_row(list, 2);
    app.run_pending();
    kittest::click(xvt_win_get_ctl(dlg, LIST_PAL_UP));
    app.run_pending();
    EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"apple", "plum", "pear"}));
    ASSERT_TRUE(xvt_vobj_is_enabled(xvt_win_get_ctl(dlg, LIST_PAL_OK)));
    kittest::click(xvt_win_get_ctl(dlg, LIST_PAL_OK));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(293));
    Save(run, view);
    std::string written = ReadFile(page);
    EXPECT_NE(written.find("<FORM ACTION=go>pick<SELECT NAME=fruit><OPTION SELECTED>apple<OPTION>plum"
                           "<OPTION>pear</SELECT>"),
              std::string::npos)
        << written;

    // The caret stands after the list the palette wrote.
    ASSERT_TRUE(run.TickUntil([&] { return view->tools->fieldPalette != NULL_WIN; }));
    kittest::click(xvtcm_get_ctl_window(view->tools->fieldPalette, 4));
    app.run_pending();
    WINDOW area = kittest::find_by_res(295);
    ASSERT_TRUE(area);
    EXPECT_EQ(view->tools->textAreaPalette, area);
    kittest::type_text(xvt_win_get_ctl(area, AREA_PAL_NAME), "note");
    app.run_pending();
    TXEDIT tx = FormPalAreaEdit(area);
    ASSERT_TRUE(tx);
    WINDOW child = xvt_tx_get_win(tx);
    kittest::focus(child);
    kittest::commit_text(child, "1 < 2");
    kittest::press_key(child, Qt::Key_Return);
    kittest::commit_text(child, "& more");
    app.run_pending();
    kittest::click(xvt_win_get_ctl(area, AREA_PAL_OK));
    app.run_pending();
    EXPECT_FALSE(kittest::find_by_res(295));
    Save(run, view);
    written = ReadFile(page);
    EXPECT_NE(written.find("</SELECT><TEXTAREA NAME=note ROWS=1 COLS=18>1 &lt; 2\n&amp; more\n</TEXTAREA>"),
              std::string::npos)
        << written;
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
}
