// A user's road through a protected page, a Merrowgate server's search and
// its link suggestions: the program as the kit starts it, driven through its
// windows and dialogs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/credential.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/merrowgate.h"
#include "tests/support/nginx.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// Makes one line of a password file, with the hash from the openssl tool in the apr1 form that
// nginx accepts. The password stands between single quotes in a shell command, so it must contain
// none. fgets keeps the line end, so the result already has one. If openssl cannot be run the hash
// is empty and the login will not succeed.
std::string PasswordLine(const std::string& name, const std::string& password) {
    FILE* pipe = popen(("openssl passwd -apr1 '" + password + "'").c_str(), "r");
    char hash[256] = "";
    if (pipe) {
        if (!fgets(hash, sizeof hash, pipe)) hash[0] = '\0';
        pclose(pipe);
    }
    return name + ":" + hash;
}

// Gives an empty string when the view, the document or the address is missing, so it can be asked
// on each tick while a page is still loading.
std::string ShownUrl(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->doc && view->doc->url ? view->doc->url : "";
}

}  // namespace

TEST(ServerLogin, AProtectedPageTypedIntoTheLocationIsShownAfterTheLogin) {
    testsupport::TempFolder folder;
    // The file's path becomes part of the server's configuration, so it has to exist before the
    // server is set up.
    std::string users = folder.Write("users", PasswordLine("ann", "opensesame"));
    testsupport::NginxServer nginx("location /secret/ { auth_basic \"Members\"; auth_basic_user_file " + users +
                                   "; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/page.html", "<TITLE>Members</TITLE><P>Inside.");
    const std::string start = folder.Write("start.html", "<TITLE>Start</TITLE><P>Start.");
    // Logins outlive a single ProgramRun within the process. One left by an earlier test could
    // open the page without the dialog this test waits for.
    AuthReset();
    CrudFreeCredentials();
    {
        // The block ends the program before the credentials are cleared again below.
        ProgramRun run({start}, kPrefs);
        WINDOW win = run.TickUntilPageShown();
        ASSERT_NE(win, NULL_WIN);
        WINDOW location = xvt_win_get_ctl(win, PAGE_CTL_LOCATION);
        kittest::focus(location);
        run.app().run_pending();
        xvt_vobj_set_title(location, nginx.Url("/secret/page.html").c_str());
        kittest::press_key(location, Qt::Key_Return);
        // The dialog appears only after the server has refused the first request, so it is waited
        // for by ticking instead of being scripted beforehand.
        ASSERT_TRUE(run.TickUntil([] { return kittest::find_by_res(AUTH_DIALOG) != NULL_WIN; }));
        WINDOW dlg = kittest::find_by_res(AUTH_DIALOG);
        kittest::type_text(xvt_win_get_ctl(dlg, AUTH_NAME), "ann");
        kittest::type_text(xvt_win_get_ctl(dlg, AUTH_PASSWORD), "opensesame");
        // "opensesame" has ten letters, and the field shows one star for each.
        EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, AUTH_PASSWORD)), std::string(10, '*'));
        kittest::click(xvt_win_get_ctl(dlg, AUTH_OK));
        // The address can be in place while the document is still locked by its load, so both are
        // awaited. The order matters: ShownUrl matches only if view and document exist, which
        // makes the dereference after it valid.
        ASSERT_TRUE(run.TickUntil([&] {
            PageView* view = PageWinViewOf(win);
            return ShownUrl(win) == nginx.Url("/secret/page.html") && !(view->doc->flags & DOC_LOCKED);
        }));
        EXPECT_EQ(kittest::text(xvt_win_get_ctl(win, PAGE_CTL_TITLE)), "Members");
        // Exactly two answers: the refusal, then the same request repeated with the name and
        // password.
        EXPECT_EQ(nginx.AnswersOnceLogged(2),
                  (std::vector<std::string>{"GET /secret/page.html 401", "GET /secret/page.html 200"}));
        ASSERT_TRUE(kittest::choose(1091));
        ASSERT_TRUE(run.TickUntil([&] { return run.app().destroyed(); }));
        // Read once the program has shut down, so that what it writes on the way out is included,
        // and inside the block because the home belongs to run.
        std::string prefs = run.home().Read();
        EXPECT_EQ(prefs.find("opensesame"), std::string::npos) << "no password is kept in a file";
    }
    AuthReset();
    CrudFreeCredentials();
}

TEST(ServerLogin, SearchServerShowsTheServersSearchPageAndKeepsTheServer) {
    testsupport::MerrowgateServer server;
    testsupport::TempFolder folder;
    const std::string start = folder.Write("start.html", "<TITLE>Start</TITLE><P>Start.");
    ProgramRun run({start}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_NE(win, NULL_WIN);
    // Scripted before the command is given, since the command is what opens the dialog.
    run.app().script().dialog(
        [&](WINDOW dlg) {
            EXPECT_EQ(kittest::text(dlg), "Search Server");
            kittest::type_text(xvt_win_get_ctl(dlg, DESTINATION_SERVER), QString::fromStdString(server.Base()));
            kittest::click(xvt_win_get_ctl(dlg, DESTINATION_OK));
        },
        DESTINATION_DIALOG);
    ASSERT_TRUE(kittest::choose(1168));
    WINDOW search = NULL_WIN;
    ASSERT_TRUE(run.TickUntil([&] {
        int count = 0;
        WINDOW* wins = WinGetPageWins(&count);
        // All page windows are searched, not just win, so that the check below can tell a page
        // shown in place from one opened in a new window.
        for (int i = 0; i < count; ++i)
            if (ShownUrl(wins[i]) == server.Url("/MG/GetSearchFormPicker")) search = wins[i];
        return search && !(PageWinViewOf(search)->doc->flags & DOC_LOCKED);
    }));
    EXPECT_EQ(search, win) << "in the window it was asked from";
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/MG/GetSearchFormPicker");
    ASSERT_TRUE(kittest::choose(1091));
    ASSERT_TRUE(run.TickUntil([&] { return run.app().destroyed(); }));
    // The server was only typed into the dialog, so finding it in the preferences after the
    // shutdown shows that it was remembered.
    EXPECT_NE(run.home().Read().find(server.Base()), std::string::npos) << run.home().Read();
}

// Tools > Server Administration > General in the task window asks which
// server and opens its administration page in a page window of its own.
TEST(ServerLogin, ServerAdministrationOpensTheChosenServersAdminPage) {
    testsupport::MerrowgateServer server;
    ProgramRun run(std::vector<std::string>{}, kPrefs);
    run.app().script().dialog(
        [&](WINDOW dlg) {
            kittest::type_text(xvt_win_get_ctl(dlg, DESTINATION_SERVER), QString::fromStdString(server.Base()));
            kittest::click(xvt_win_get_ctl(dlg, DESTINATION_OK));
        },
        DESTINATION_DIALOG);
    // The untitled page of the start closed: the task window's bar is shown.
    ASSERT_NE(run.TickUntilPageShown(), NULL_WIN);
    int count = 0;
    WINDOW* start = WinGetPageWins(&count);
    ASSERT_EQ(count, 1);
    PageWinClose(start[0]);
    // The command is tried again on each tick because the task window's menu may not be there yet.
    // The wait stops at the first success, so the command is given once.
    ASSERT_TRUE(run.TickUntil([] { return kittest::choose(CMD_TASK_ADMIN_GENERAL); }));
    WINDOW admin = NULL_WIN;
    // The window list is fetched anew each tick, as the administration page's window is opened
    // only after the command.
    ASSERT_TRUE(run.TickUntil([&] {
        WINDOW* wins = WinGetPageWins(&count);
        for (int i = 0; i < count; ++i)
            if (ShownUrl(wins[i]) == server.Url("/MG/Admin")) admin = wins[i];
        return admin && !(PageWinViewOf(admin)->doc->flags & DOC_LOCKED);
    }));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/MG/Admin");
    EXPECT_EQ(run.app().script().unused(), 0u);
}

// The user asks a Merrowgate server for links, applies its suggestion in
// the PeliLinks dialog and saves the page with it.
TEST(ServerLogin, PeliLinksSendsTheShownPageToTheChosenServer) {
    testsupport::MerrowgateServer server("0,0,5,1.0,http://x/\n\nThe X page\n");
    testsupport::TempFolder folder;
    const std::string start = folder.Write("start.html", "<TITLE>Start</TITLE><P>Start words.");
    ProgramRun run({start}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_NE(win, NULL_WIN);
    run.app().script().dialog(
        [&](WINDOW dlg) {
            EXPECT_EQ(kittest::text(dlg), "Pelilinks");
            kittest::type_text(xvt_win_get_ctl(dlg, DESTINATION_SERVER), QString::fromStdString(server.Base()));
            kittest::click(xvt_win_get_ctl(dlg, DESTINATION_OK));
        },
        DESTINATION_DIALOG);
    ASSERT_TRUE(kittest::choose(CMD_PAGE_PELILINKS));
    PageView* view = PageWinViewOf(win);
    // Already locked when choose() returns: the page must not change while the server works on its
    // words.
    EXPECT_TRUE(view->doc->flags & DOC_LOCKED);
    // Waits for the request to arrive and for the dialog built from its answer; the dialog's
    // handle is read from the view's tools afterwards.
    ASSERT_TRUE(run.TickUntil([&] { return !server.Requests().empty() && view->tools->linkSuggestDialog; }));
    std::vector<testsupport::MerrowgateRequest> got = server.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "PUT");
    EXPECT_EQ(got[0].path, "/MG/PeliLink");
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(got[0].query.rfind("Url=", 0), 0u) << got[0].query;
    EXPECT_NE(got[0].body.find("Start words."), std::string::npos) << got[0].body;
    WINDOW dlg = view->tools->linkSuggestDialog;
    EXPECT_EQ(kittest::text(dlg), "PeliLinks");
    EXPECT_EQ(kittest::rows(xvt_win_get_ctl(dlg, LINK_SUGGEST_ANCHORS)), std::vector<std::string>{"Start"});
    EXPECT_EQ(kittest::rows(xvt_win_get_ctl(dlg, LINK_SUGGEST_PAGES)), std::vector<std::string>{"The X page"});
    EXPECT_TRUE(view->doc->flags & DOC_LOCKED) << "until the dialog closes";
    // Apply accepts the suggestion; Done then closes the dialog, and with it goes the lock that
    // would stand in the way of the save below.
    kittest::click(xvt_win_get_ctl(dlg, LINK_SUGGEST_APPLY));
    kittest::click(xvt_win_get_ctl(dlg, LINK_SUGGEST_DONE));
    run.app().run_pending();
    EXPECT_FALSE(kittest::valid(dlg));
    EXPECT_FALSE(view->doc->flags & DOC_LOCKED);
    EXPECT_EQ(ShownUrl(win), start) << "the page stays where it is";
    kittest::press_key(view->viewWindow, Qt::Key_S, Qt::ControlModifier);
    run.app().run_pending();
    ASSERT_TRUE(run.TickUntil([&] { return !(view->doc->flags & (DOC_MODIFIED | DOC_LOCKED)); }));
    // Only the suggested word is wrapped: "Start words." becomes a link around "Start", with "
    // words." left outside it.
    EXPECT_NE(folder.Read("start.html").find("<A HREF=http://x/>Start</A> words."), std::string::npos)
        << folder.Read("start.html");
    ASSERT_TRUE(kittest::choose(1091));
    ASSERT_TRUE(run.TickUntil([&] { return run.app().destroyed(); }));
}
