/*
 * Checks the shell's window handlers on small dialogs defined here, and the About box as the
 * program opens it. The fixture registers the program's resources and then its own two templates,
 * which have just the controls the tests need. Each dialog made from them gets a real handler, and
 * a page's view as its data where the handler must find the page's tool slots. Clicks, closing and
 * destruction are followed by run_pending, so that their events are handled before the result is
 * looked at.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/resources.h"
#include "shell/about.h"
#include "shell/cmddispatch.h"
#include "shell/services.h"
#include "shell/winhandlers.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

constexpr long TOOL_WINDOW = 7301;
constexpr long RADIO_DIALOG = 7302;

// One template stands in for every tool window, because the test is about the handler and not the
// controls. Button 2 is the Cancel clicked in the close test; the WIN_NONE row ends the list.
const WIN_DEF TOOL_DEF[] = {
    {WIN_MODELESS, {40, 40, 140, 240}, "Tool", TOOL_WINDOW, 0, 0},
    {CTL_BUTTON, {60, 10, 84, 80}, "Cancel", 2, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// Runs 5..7 and 15..16 as the General Preferences dialog holds some of its own.
const WIN_DEF RADIO_DEF[] = {
    {WIN_MODELESS, {40, 40, 240, 240}, "Radios", RADIO_DIALOG, 0, 0},
    {CTL_RADIO, {10, 10, 30, 100}, "a", 15, 0, 0},
    {CTL_RADIO, {40, 10, 60, 100}, "b", 16, 0, 0},
    {CTL_RADIO, {70, 10, 90, 100}, "c", 22, 0, 0},
    {CTL_RADIO, {100, 10, 120, 100}, "d", 23, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

const KitWinRes DIALOGS[] = {{TOOL_WINDOW, TOOL_DEF}, {RADIO_DIALOG, RADIO_DEF}};

class Handlers : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        KitResRegisterDialogs(DIALOGS, std::size(DIALOGS));
    }
    testsupport::ViewHarness harness_;
    kittest::App& app() { return harness_.app(); }
};

// Puts a window in slot i and a second one, with the same handler, in the next slot, then destroys
// the first. A handler must find the slot by the window it holds: radioPalette and checkboxPalette
// share RadioButtonDlgEventHandler, so clearing by handler would empty the wrong one.
TEST_F(Handlers, EveryToolWindowClearsItsSlotWhenDestroyed) {
    testsupport::ViewPage& page = harness_.Open("<p>x</p>");
    PageWinTools* tools = page.view()->tools;
    WINDOW PageWinTools::*toolSlots[] = {
        &PageWinTools::findDialog,       &PageWinTools::formDialog,        &PageWinTools::radioPalette,
        &PageWinTools::checkboxPalette,  &PageWinTools::resetPalette,      &PageWinTools::submitPalette,
        &PageWinTools::textFieldPalette, &PageWinTools::textAreaPalette,   &PageWinTools::selectListPalette,
        &PageWinTools::imageFieldDialog, &PageWinTools::imageDialog,       &PageWinTools::linkDialog,
        &PageWinTools::htmlErrorDialog,  &PageWinTools::checkLinkDialog,   &PageWinTools::linkSuggestDialog,
        &PageWinTools::imageMapEditor,   &PageWinTools::sourceWindow,      &PageWinTools::fieldPalette,
        &PageWinTools::specialCharsDialog,
    };
    // Paired with toolSlots by position. The static_assert below compares only the lengths, so a
    // new slot and its handler must be put at the same place in both lists.
    EVENT_HANDLER handlers[] = {
        FindReplaceDlgEventHandler,  FormDlgEventHandler,          RadioButtonDlgEventHandler,
        RadioButtonDlgEventHandler,  SubmitDlgEventHandler,        SubmitDlgEventHandler,
        TextFieldDlgEventHandler,    TextAreaWinEventHandler,      SelectionListDlgEventHandler,
        ImageFieldDlgEventHandler,   ImageDlgEventHandler,         LinkDlgEventHandler,
        HtmlErrorDlgEventHandler,    CheckLinkDlgEventHandler,     PeliLinksDlgEventHandler,
        MapEdWinEventHandler,        SourceWinEventHandler,        FormPaletteWinEventHandler,
        SpecialCharsDlgEventHandler,
    };
    static_assert(std::size(toolSlots) == std::size(handlers));
    for (size_t i = 0; i < std::size(toolSlots); ++i) {
        WINDOW tool = xvt_dlg_create_res(WIN_MODELESS, TOOL_WINDOW, 0, handlers[i], reinterpret_cast<long>(page.view()));
        ASSERT_TRUE(tool) << i;
        tools->*toolSlots[i] = tool;
        WINDOW other = xvt_dlg_create_res(WIN_MODELESS, TOOL_WINDOW, 0, handlers[i], reinterpret_cast<long>(page.view()));
        // The index wraps round, so the last slot, number 18, has slot 0 as its neighbour.
        tools->*toolSlots[(i + 1) % std::size(toolSlots)] = other;
        xvt_vobj_destroy(tool);
        app().run_pending();
        EXPECT_EQ(tools->*toolSlots[i], NULL_WIN) << i;
        // Another window's slot stays.
        EXPECT_EQ(tools->*toolSlots[(i + 1) % std::size(toolSlots)], other) << i;
        // Removed before the next turn, which puts its own window in that slot.
        xvt_vobj_destroy(other);
        app().run_pending();
    }
}

TEST_F(Handlers, CloseAndCancelDestroyTheDialog) {
    for (bool cancel : {false, true}) {
        // The window data is 0, so the handler has to get through closing and destruction with no
        // view behind the dialog.
        WINDOW dlg = xvt_dlg_create_res(WIN_MODELESS, TOOL_WINDOW, 0, LinkDlgEventHandler, 0);
        ASSERT_TRUE(dlg);
        if (cancel) {
            kittest::click(xvt_win_get_ctl(dlg, 2));
        } else {
            kittest::close_box(dlg);
        }
        app().run_pending();
        EXPECT_FALSE(kittest::valid(dlg)) << cancel;
    }
}

TEST_F(Handlers, RadioRunsKeepOneButtonChecked) {
    WINDOW dlg = xvt_dlg_create_res(WIN_MODELESS, RADIO_DIALOG, 0, GeneralPrefsDlgEventHandler, 0);
    ASSERT_TRUE(dlg);
    auto checked = [&] {
        std::vector<bool> state;
        // The states come in the order 15, 16, 22, 23: the first two belong to one run and the
        // last two to the other.
        for (long id : {15, 16, 22, 23}) state.push_back(kittest::checked(xvt_win_get_ctl(dlg, id)));
        return state;
    };
    // The create event checks each run's default.
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false, true}));
    // The click moves the mark from 15 to 16 and leaves the other run as it was.
    kittest::click(xvt_win_get_ctl(dlg, 16));
    app().run_pending();
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false, true}));
    // Sets 22 within the run 22 to 23 directly, without a click: 23 loses its mark and 16 keeps
    // its own.
    WinCheckRadio(dlg, 22, 22, 23);
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, true, false}));
    xvt_vobj_destroy(dlg);
}

TEST_F(Handlers, AboutShowsTheBuildAndItsPictureAndCloses) {
    CmdOpenAbout();
    app().run_pending();
    WINDOW about = kittest::find_by_res(310);
    ASSERT_TRUE(about);
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(about, 6)), AppBuildText);
    EXPECT_NE(std::string(AppBuildText).find(PELICARTE_VERSION), std::string::npos);
    // The picture stands centred along the top: the middle of the top rows is
    // not the cleared background, the corners are.
    RCT client;
    xvt_vobj_get_client_rect(about, &client);
    QImage shot = kittest::grab(about);
    // Taken near the bottom left corner, well away from the picture along the top.
    uint32_t background = kittest::pixel(about, 1, client.bottom - 2);
    EXPECT_EQ(kittest::pixel(about, 0, 0), background);
    IMAGE picture = xvt_res_get_image(1300);
    short width = 0, height = 0;
    // Only the size is needed, so the image is destroyed straight after.
    xvt_image_get_dimensions(picture, &width, &height);
    xvt_image_destroy(picture);
    // Whole-number division: a client 300 wide and a picture 101 wide would give 99, leaving 99
    // pixels on the left and 100 on the right.
    int left = (client.right - width) / 2;
    int inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = left; x < left + width; ++x) inked += kittest::pixel(about, x, y) != background;
    // More than a tenth of the picture's area must differ from the background; for 100 by 50
    // pixels that is more than 500.
    EXPECT_GT(inked, width * height / 10);
    // Both columns lie just outside the picture, with one pixel skipped on each side, so a picture
    // drawn off centre by more than that would show up in one of them.
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(kittest::pixel(about, left - 2, y), background) << y;
        EXPECT_EQ(kittest::pixel(about, left + width + 1, y), background) << y;
    }
    kittest::click(xvt_win_get_ctl(about, 7));
    app().run_pending();
    EXPECT_FALSE(kittest::valid(about));
    // Opened a second time to try the other way out: button 7 closed the first box, the close box
    // ends this one.
    CmdOpenAbout();
    about = kittest::find_by_res(310);
    kittest::close_box(about);
    app().run_pending();
    EXPECT_FALSE(kittest::valid(about));
}

}  // namespace
