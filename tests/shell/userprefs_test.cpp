// The preferences as a user sets them: the program run on a local page, its
// dialogs reached from the menus, a page deleted, the settings written at
// Exit and found again by the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/mime.h"
#include "shell/generalprefs.h"
#include "shell/listprefs.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/chooserdriver.h"

namespace {

using shelltest::ProgramRun;

// Holds no NameServer, Menutype or extension row, so the rows looked for after Exit are not simply
// carried over from here.
const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
const char kPage[] = "<HTML><HEAD><TITLE>Doomed</TITLE></HEAD><BODY><P>To be deleted.</BODY></HTML>";

WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

// The table ends at a row whose first string is null. The second string may be null too, so it is
// tested before a std::string is made from it.
bool HasExtension(const char* extension, const char* type) {
    for (const PrefPair* row = MimeGetExtTable(); row->first; ++row)
        if (std::string(row->first) == extension && row->second && std::string(row->second) == type) return true;
    return false;
}

// Two runs in a row: the first changes the settings through the dialogs and exits, and the second
// starts from the very text the first one wrote.
TEST(UserPreferences, SetInTheDialogsTheyAreWrittenAtExitAndReadBackByTheNextRun) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("doomed.htm", kPage);
    std::string written;
    {
        // The inner block ends this run, and with it its preferences home, before the second
        // program is started.
        ProgramRun run({page}, kPrefs);
        kittest::App& app = run.app();
        WINDOW win = run.TickUntilPageShown();
        ASSERT_TRUE(win);
        // The bar before Short Menus is chosen; the same window must have 1291 after the General
        // dialog.
        EXPECT_EQ(kittest::menu_bar(win), 1012);

        // Tools > Preferences > Extensions/MIME...: a row added, Done.
        app.script().dialog(
            [](WINDOW dlg) {
                EXPECT_EQ(kittest::text(dlg), "Pref (Extensions / MIME)");
                // Typed without a dot: the Add button stores it as .xyz, the form looked up below
                // and found in the written file.
                kittest::type_text(Ctl(dlg, PREF_LIST_FIRST), "xyz");
                kittest::type_text(Ctl(dlg, PREF_LIST_SECOND), "text/x-xyz");
                kittest::click(Ctl(dlg, PREF_LIST_ADD));
                kittest::click(Ctl(dlg, PREF_LIST_DONE));
            },
            PREF_LIST_DIALOG);
        ASSERT_TRUE(kittest::choose(CMD_PAGE_PREFS_EXTENSIONS));
        app.run_pending();
        EXPECT_TRUE(HasExtension(".xyz", "text/x-xyz"));

        // Tools > Preferences > General...: a bad number, then the name
        // server, Short Menus, OK.
        app.script().dialog(
            [&](WINDOW dlg) {
                WINDOW first = Ctl(dlg, GENERAL_PREFS_SERVER_FIRST);
                // 300 is above 255, so the field falls back to 0 and an error box comes up while
                // the dialog stays open.
                kittest::type_text(first, "300");
                EXPECT_EQ(kittest::text(first), "0");
                EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR),
                          std::vector<std::string>{"Bad Name Server:  Must be 4 numbers between 0 and 255"});
                // Removes the 0 put there by the refusal, so that 127 is typed into an empty
                // field.
                kittest::press_key(first, Qt::Key_Backspace);
                kittest::type_text(first, "127");
                kittest::type_text(Ctl(dlg, GENERAL_PREFS_SERVER_FIRST + 1), "0");
                kittest::type_text(Ctl(dlg, GENERAL_PREFS_SERVER_FIRST + 2), "0");
                kittest::type_text(Ctl(dlg, GENERAL_PREFS_SERVER_FIRST + 3), "1");
                kittest::click(Ctl(dlg, GENERAL_PREFS_SHORT_MENUS));
                kittest::click(Ctl(dlg, GENERAL_PREFS_OK));
            },
            GENERAL_PREFS_DIALOG);
        ASSERT_TRUE(kittest::choose(CMD_PAGE_PREFS_GENERAL));
        app.run_pending();
        // Short Menus takes effect on the window already open, without a new run.
        EXPECT_EQ(kittest::menu_bar(win), 1291);
        EXPECT_EQ(kittest::shown_menu_owner(), win);
        EXPECT_STREQ(NameServer, "127.0.0.1");

        // File > Delete... (the short bar's), the page chosen, Delete.
        testsupport::AnswerNextQuestion(app, "Delete");
        ASSERT_TRUE(kittest::choose(CMD_PAGE_SHORT_DELETE));
        app.run_pending();
        // The chooser is driven here, after the menu command has returned; the Delete answer
        // queued above waits for the question that follows.
        testsupport::ChooserEnterLocation(app, testsupport::ChooserShown(), page);
        EXPECT_TRUE(run.TickUntil([&] { return !std::filesystem::exists(page); }));
        // The deleted page's window closes: the task window's bar is shown.
        EXPECT_TRUE(run.TickUntil([&] { return !kittest::valid(win); }));

        // File > Exit writes the preferences.
        ASSERT_TRUE(kittest::choose(CMD_TASK_EXIT));
        EXPECT_TRUE(run.TickUntil([&] { return app.destroyed(); }));
        // Read after the program has ended, since Exit is what writes the file, but inside the
        // block, because the home belongs to this run.
        written = run.home().Read();
    }
    EXPECT_NE(written.find("\nNameServer: 127.0.0.1\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nMenutype: 1\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\n.xyz\ttext/x-xyz\n"), std::string::npos) << written;

    // With -page the program opens one page window, whose menu bar shows at once that the short
    // menus were read back.
    ProgramRun again({"-page"}, written);
    again.app().run_pending();
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(kittest::menu_bar(wins[0]), 1291);
    EXPECT_STREQ(NameServer, "127.0.0.1");
    EXPECT_TRUE(HasExtension(".xyz", "text/x-xyz"));
}

}  // namespace
