#include <gtest/gtest.h>

#include <string>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/toolbar.h"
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

// The view's paragraph whose text holds the words.
VPara* ParaWith(PageView* view, Elem* elem, const std::string& words) {
    for (; elem; elem = elem->next) {
        if (elem->text && std::string(elem->text, size_t(elem->length)).find(words) != std::string::npos)
            return ViewFindVParaByElem(view, elem);
        if (VPara* found = ParaWith(view, elem->children, words)) return found;
    }
    return nullptr;
}

int32_t OffsetOf(VPara* vpara, const std::string& words) {
    return int32_t(std::string(vpara->elem->text, size_t(vpara->elem->length)).find(words));
}

}  // namespace

// The user clicks into a form: the field palette shows.  Its radio button
// and text field buttons make a radio button and a text field; the text
// field, selected with Shift+Left, opens its palette again through
// Shift+Ctrl+G, showing its NAME, which the user changes.  Ctrl+S writes
// both fields to the file; a click after the form hides the field palette.
TEST(FieldPalettesRun, AUserMakesARadioButtonAndATextFieldAndChangesTheField) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write(
        "page.html", "<HTML><BODY><FORM ACTION=\"x.cgi\"><P>in the form</P></FORM><P>after</P></BODY></HTML>");
    ProgramRun run({page}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    WINDOW drawing = view->viewWindow;
    auto Tick = [&] {
        app.advance(PAGE_CLICK_MS + 50);
        app.run_pending();
    };

    VPara* inForm = ParaWith(view, doc->root, "in the form");
    ASSERT_TRUE(inForm);
    shelltest::ClickAtOffset(app, view, OffsetOf(inForm, "form") + 4, inForm);
    Tick();
    WINDOW tools = view->tools->fieldPalette;
    ASSERT_TRUE(tools);
    EXPECT_TRUE(xvt_vobj_is_visible(tools));
    EXPECT_EQ(kittest::menu_item(win, CMD_PAGE_REMOVE_FORMAT).text, "Remove Form For&mat");

    // The radio button: its palette offers a free VALUE.
    kittest::click(xvtcm_get_ctl_window(tools, 1));
    app.run_pending();
    WINDOW radio = view->tools->radioPalette;
    ASSERT_TRUE(radio);
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(radio, CHECK_PAL_VALUE)), "value0");
    kittest::type_text(xvt_win_get_ctl(radio, CHECK_PAL_NAME), "choice");
    app.run_pending();
    kittest::click(xvt_win_get_ctl(radio, CHECK_PAL_OK));
    app.run_pending();
    Tick();
    EXPECT_EQ(view->tools->radioPalette, NULL_WIN);

    // The text field.
    kittest::click(xvtcm_get_ctl_window(tools, 3));
    app.run_pending();
    WINDOW text = view->tools->textFieldPalette;
    ASSERT_TRUE(text);
    kittest::type_text(xvt_win_get_ctl(text, TEXT_PAL_NAME), "user");
    app.run_pending();
    kittest::click(xvt_win_get_ctl(text, TEXT_PAL_OK));
    app.run_pending();
    Tick();
    EXPECT_EQ(view->tools->textFieldPalette, NULL_WIN);
    EXPECT_EQ(testsupport::PageBody(doc),
              "<FORM ACTION=\"x.cgi\">in the form<INPUT TYPE=radio NAME=choice VALUE=value0>"
              "<INPUT TYPE=text NAME=user>\n</FORM><P>after\n");
    // The page shows an edit control for it.
    VPara* form = FormCtlFormOf(ParaWith(view, doc->root, "in the form"));
    ASSERT_TRUE(form);
    EmbeddedObj* field = FormCtlFindObject(form, OBJ_TEXT, "user", nullptr);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->control);

    // Shift+Left selects the field; Shift+Ctrl+G opens its palette.
    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_Left, Qt::ShiftModifier);
    app.run_pending();
    Tick();
    ASSERT_TRUE(kittest::menu_item(win, CMD_PAGE_GET_ATTRIBUTE).enabled);
    kittest::press_key(drawing, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    app.run_pending();
    text = view->tools->textFieldPalette;
    ASSERT_TRUE(text);
    WINDOW name = xvt_win_get_ctl(text, TEXT_PAL_NAME);
    EXPECT_EQ(kittest::text(name), "user");
    xvt_vobj_set_title(name, "");
    kittest::type_text(name, "login");
    app.run_pending();
    kittest::click(xvt_win_get_ctl(text, TEXT_PAL_OK));
    app.run_pending();
    Tick();

    kittest::press_key(drawing, Qt::Key_S, Qt::ControlModifier);
    app.run_pending();
    ASSERT_TRUE(run.TickUntil([&] { return !(doc->flags & (DOC_LOCKED | DOC_MODIFIED)); }));
    const std::string saved = folder.Read("page.html");
    EXPECT_NE(saved.find("<FORM ACTION=\"x.cgi\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("in the form<INPUT TYPE=radio NAME=choice VALUE=value0><INPUT TYPE=text NAME=login>"),
              std::string::npos)
        << saved;

    // A click after the form: the field palette goes, Remove Format is the
    // plain one, greyed.
    VPara* after = ParaWith(view, doc->root, "after");
    ASSERT_TRUE(after);
    shelltest::ClickAtOffset(app, view, 2, after);
    Tick();
    EXPECT_FALSE(xvt_vobj_is_visible(tools));
    const kittest::MenuItem remove = kittest::menu_item(win, CMD_PAGE_REMOVE_FORMAT);
    EXPECT_EQ(remove.text, "Remove For&mat");
    EXPECT_FALSE(remove.enabled);
}
