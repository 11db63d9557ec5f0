/*
 * Checks the requests the program sends to a page's server or to one chosen in the Destination
 * dialog: archive versions, price and permission forms, descriptions, administration and link
 * suggestions. A test opens page windows without fetching anything, queues what the dialog should
 * get, calls the Server function and then pumps the task loop until the test server has logged the
 * request. The logs and the list of shown boxes grow over a whole test, so the checks work with
 * running totals instead of starting from zero in each case. The server list is global state,
 * which the fixture empties before and after each test. The last two tests follow a page that is
 * sent for link suggestions, through its lock, a stop and different replies.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/list.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/merrowgate.h"
#include "tests/support/netprefs.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using testsupport::MerrowgateRequest;
using testsupport::MerrowgateServer;

// The list ends with a row whose name is null, and the list itself may be null; both end the loop.
// Only the names are returned, in list order.
std::vector<std::string> Servers() {
    std::vector<std::string> out;
    for (const PrefPair* row = PrefGetServers(); row && row->first; ++row) out.push_back(row->first);
    return out;
}

// Holds the test application and the helpers for opening pages, answering the dialog and waiting
// for requests.
class ServerRequests : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<kittest::App>();
        ResRegisterAll();
        DocReset();
        StyleInit(nullptr);
        // Tests count on an empty server list: one compares the whole list after each choice,
        // another expects OK to be disabled because no server is known.
        PrefSetServers(nullptr);
        ServerReset();
    }
    void TearDown() override {
        // Remaining tasks run while the application and its windows still exist. Clearing windows_
        // only drops the handles.
        RunTasks();
        windows_.clear();
        app_.reset();
        DocReset();
        StyleFreeAll();
        KitResClearStrings();
        PrefSetServers(nullptr);
    }

    // A page window showing an empty page of the URL.
    WINDOW PageOf(const std::string& url) {
        Doc* doc = DocCreateEmpty(url.c_str(), "", nullptr, nullptr);
        // Marked as loaded by hand, since nothing is fetched. Opening the window therefore adds no
        // request to the server's log, and the counts hold only what the test asked for.
        doc->flags |= DOC_LOADED;
        WINDOW win = PageWinOpen(doc);
        windows_.push_back(win);
        return win;
    }
    // The next Destination dialog: its prompt and title kept, the text typed
    // into its server box (none: left as filled), then OK or Cancel.
    void Destination(const std::string* typed, bool ok, std::string* prompt = nullptr, std::string* title = nullptr,
                     std::string* filled = nullptr) {
        // The text is copied because the handler runs later, when the dialog opens. The out
        // pointers are copied as pointers, so the strings they name must still exist at that time.
        std::string text = typed ? *typed : std::string();
        bool type = typed != nullptr;
        app_->script().dialog(
            [=](WINDOW dlg) {
                // Prompt, title and box are read before anything is typed, so filled holds what
                // the dialog itself offered.
                if (prompt) *prompt = kittest::text(xvt_win_get_ctl(dlg, DESTINATION_PROMPT));
                if (title) *title = kittest::text(dlg);
                WINDOW box = xvt_win_get_ctl(dlg, DESTINATION_SERVER);
                if (filled) *filled = kittest::text(box);
                if (type) {
                    // The box may already hold the last choice. It is emptied first and then typed
                    // into key by key, as a user would do it.
                    xvt_vobj_set_title(box, "");
                    kittest::type_text(box, QString::fromLatin1(text.c_str()));
                }
                kittest::click(xvt_win_get_ctl(dlg, ok ? DESTINATION_OK : DESTINATION_CANCEL));
            },
            DESTINATION_DIALOG);
    }
    // The requests the server has received once there are count of them.
    static std::vector<MerrowgateRequest> Received(MerrowgateServer& server, size_t count) {
        // Waits only when a pass found no work, and gives up after 4,000 rounds. It can then
        // return fewer requests than asked for, which is why callers assert the size before they
        // use back().
        for (int i = 0; i < 4000 && server.Requests().size() < count; ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
        // Runs what is left after the count is reached, so a request too many also shows up in the
        // result.
        RunTasks();
        return server.Requests();
    }
    // A page window of an editable page of the URL titled "Linked".
    WINDOW EditablePage(const std::string& url) {
        WINDOW win = PageOf(url);
        Doc* doc = PageWinViewOf(win)->doc;
        doc->flags |= DOC_EDITABLE;
        // The Doc owns its title, so the old one is freed and a fresh copy is put in its place.
        MemFree(doc->title);
        doc->title = StrDup("Linked");
        return win;
    }
    static int PageWindows() {
        int count = 0;
        WinGetPageWins(&count);
        return count;
    }

    testsupport::NetworkPrefs prefs_;
    std::unique_ptr<kittest::App> app_;
    std::vector<WINDOW> windows_;
};

// The page's path is appended to the archive path on the same host. A page address with no path
// adds nothing, not even a slash.
TEST_F(ServerRequests, TheArchiveOfAPageIsAskedOfItsOwnHostInANewWindow) {
    MerrowgateServer server;
    // Listed already, so that its replies ask nothing.
    PrefAddServer(server.Base().c_str());
    struct Case {
        std::string page;
        std::string path;
    };
    const Case cases[] = {
        {server.Url("/docs/guide/page.html"), "/MG/ArchiveVersions/docs/guide/page.html"},
        {server.Base(), "/MG/ArchiveVersions"},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        WINDOW win = PageOf(c.page);
        int before = PageWindows();
        ServerArchiveVersions(win);
        // The server's log is never emptied, so seen counts over all cases: the first waits for
        // one request, the second for two.
        std::vector<MerrowgateRequest> got = Received(server, ++seen);
        ASSERT_EQ(got.size(), seen);
        EXPECT_EQ(got.back().method, "GET");
        EXPECT_EQ(got.back().path, c.path);
        EXPECT_EQ(PageWindows(), before + 1) << "in a new window";
    }
    EXPECT_TRUE(app_->script().shown().empty()) << "the archive asks no server";
}

// The text in the box is read in three ways: as a plain address, as a name with the address in
// parentheses, and with the closing one left out. All three must lead to the same request on the
// same server.
TEST_F(ServerRequests, TheChosenServerIsUsedAsTypedOrPicked) {
    MerrowgateServer server;
    WINDOW win = PageOf(server.Url("/page.html"));
    struct Case {
        std::string typed;
        // The list grows from case to case, so each row repeats the entries of the rows before.
        // The text is listed as typed, with its name and its slash.
        std::vector<std::string> listed;  // after the choice
    };
    const Case cases[] = {
        // A trailing '/' gives no second one.
        {server.Base() + "/", {server.Base() + "/"}},
        // A name with the server in parentheses: the server alone is asked.
        {"Main (" + server.Base() + ")", {server.Base() + "/", "Main (" + server.Base() + ")"}},
        // A '(' without its ')': the rest of the text.
        {"Open (" + server.Base(), {server.Base() + "/", "Main (" + server.Base() + ")", "Open (" + server.Base()}},
    };
    // A form is asked every time, where a page might be shown as fetched.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Destination(&c.typed, true);
        EXPECT_NE(ServerDescribe(server.Url("/page.html").c_str(), 0), nullptr);
        std::vector<MerrowgateRequest> got = Received(server, ++seen);
        ASSERT_EQ(got.size(), seen);
        // For the first case this also shows the joining of the slash: an address ending in one
        // gives /MG/GetMetaTables and not //MG/GetMetaTables.
        EXPECT_EQ(got.back().path, "/MG/GetMetaTables");
        EXPECT_EQ(Servers(), c.listed) << "a typed server joins the list";
    }
    // The list is offered with the last choice in the box; Cancel asks nothing.
    std::string filled;
    // Nothing is typed here, so filled shows the last choice, offered with its name and its open
    // parenthesis.
    Destination(nullptr, false, nullptr, nullptr, &filled);
    EXPECT_EQ(ServerAdmin(win), nullptr);
    EXPECT_EQ(filled, "Open (" + server.Base());
    // The count has already been reached, so this does not wait but only runs the remaining tasks.
    // An unchanged total means that Cancel sent nothing.
    EXPECT_EQ(Received(server, seen).size(), seen);
}

// The forms go to the page's own host and carry only the path, whereas a description goes to the
// chosen server and carries the full address.
TEST_F(ServerRequests, CostAndPermissionFormsCarryTheMethodAndThePath) {
    MerrowgateServer server;
    PrefAddServer(server.Base().c_str());
    WINDOW page = PageOf(server.Url("/docs/page.html"));
    // This address has no path, and its form must ask for "/" rather than for an empty url.
    WINDOW root = PageOf(server.Base());
    struct Case {
        bool permissions;
        // As the cases show, -1 is sent as POST, 0 as PUT and 1 as GET; SERVER_METHOD_NONE leaves
        // the method out of the query.
        int16_t method;
        WINDOW win;
        std::string path;
        std::string query;
    };
    const Case cases[] = {
        {true, -1, page, "/MG/GetPermForm", "method=POST&url=/docs/page.html"},
        {true, 0, page, "/MG/GetPermForm", "method=PUT&url=/docs/page.html"},
        {false, 1, page, "/MG/GetPriceForm", "method=GET&url=/docs/page.html"},
        {false, SERVER_METHOD_NONE, page, "/MG/GetPriceForm", "url=/docs/page.html"},
        {true, SERVER_METHOD_NONE, root, "/MG/GetPermForm", "url=/"},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_NE(c.permissions ? ServerPermissions(c.win, c.method) : ServerPricing(c.win, c.method), nullptr);
        std::vector<MerrowgateRequest> got = Received(server, ++seen);
        ASSERT_EQ(got.size(), seen);
        EXPECT_EQ(got.back().method, "GET");
        EXPECT_EQ(got.back().path, c.path);
        EXPECT_EQ(got.back().query, c.query);
    }
    // The description of a page goes to the chosen server with the page's URL.
    std::string typed = server.Base();
    // The dialog is answered even though a server is listed already: describing a page asks for
    // the server, while the forms above never did.
    Destination(&typed, true);
    EXPECT_NE(ServerDescribe(server.Url("/docs/page.html").c_str(), 0), nullptr);
    std::vector<MerrowgateRequest> got = Received(server, ++seen);
    ASSERT_EQ(got.size(), seen);
    EXPECT_EQ(got.back().path, "/MG/GetMetaTables");
    EXPECT_EQ(got.back().query, "Url=" + server.Url("/docs/page.html"));
}

// Every case must be turned down before a request or a window comes of it. A local page gives an
// error box with its reason; a window without a page, or no window, gives just a beep.
TEST_F(ServerRequests, LocalPagesAndWindowsWithoutAPageAskNothing) {
    testsupport::TempFolder folder;
    WINDOW local = PageOf(folder.Write("page.html", "x"));
    const char* kNotLocal = "This is not applicable to local files";
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string box;  // the error box's text; "" for a beep
    };
    const Case cases[] = {
        {"archive", [&] { ServerArchiveVersions(local); }, kNotLocal},
        {"price", [&] { ServerPricing(local, 1); }, kNotLocal},
        {"permissions", [&] { ServerPermissions(local, 1); }, "Use a local file system to set permissions."},
        {"describe", [&] { ServerDescribe(folder.Path("page.html").c_str(), 0); }, kNotLocal},
        {"task window", [&] { ServerPermissions(app_->task(), 1); }, ""},
        {"no window", [&] { ServerArchiveVersions(NULL_WIN); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_->boxes().texts(KIT_BOX_ERROR);
        size_t boxes = app_->boxes().boxes().size();
        long beeps = kittest::beeps();
        int windows = PageWindows();
        c.run();
        RunTasks();
        // The box list keeps those of earlier cases, so only the ones added after the count was
        // taken are looked at. Beeps are compared with an earlier count for the same reason.
        std::vector<kittest::Box> shown(app_->boxes().boxes().begin() + long(boxes), app_->boxes().boxes().end());
        if (c.box.empty()) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(kittest::beeps(), beeps + 1);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, c.box);
        }
        EXPECT_EQ(PageWindows(), windows);
    }
    EXPECT_TRUE(app_->script().shown().empty()) << "no server was asked for";
}

// Checks the prompt and the title for each purpose, then what the caller's buffer holds after
// Cancel and after a choice too long for it.
TEST_F(ServerRequests, TheDialogSaysWhatTheServerIsFor) {
    struct Case {
        int16_t purpose;
        std::string prompt;
        std::string title;
    };
    const Case cases[] = {
        {SERVER_PURPOSE_DESCRIBE_PAGE, "Select a server on which to describe this page.", "Describe Page"},
        {SERVER_PURPOSE_SEARCH, "Pick a server to search", "Search Server"},
        {SERVER_PURPOSE_LINKS, "Pick a server to search for links", "Pelilinks"},
        {SERVER_PURPOSE_ADMIN, "Please pick a server to administer.", "Server Administration"},
        {SERVER_PURPOSE_DESCRIBE_SITEBOX, "Please select a server on which to describe this Sitebox.", "Save As"},
        {SERVER_PURPOSE_PUBLISH, "Specify a server on which to save the Sitebox.", "Save As"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string prompt, title;
        // Starts as true so that the check below fails if the dialog is never shown.
        bool okEnabled = true;
        app_->script().dialog(
            [&](WINDOW dlg) {
                prompt = kittest::text(xvt_win_get_ctl(dlg, DESTINATION_PROMPT));
                title = kittest::text(dlg);
                // Nothing listed, nothing typed: OK waits for a server.
                okEnabled = kittest::objects().empty() || [&] {
                    for (const kittest::ObjectInfo& o : kittest::objects())
                        if (o.handle == xvt_win_get_ctl(dlg, DESTINATION_OK)) return o.enabled;
                    return true;
                }();
                kittest::click(xvt_win_get_ctl(dlg, DESTINATION_CANCEL));
            },
            DESTINATION_DIALOG);
        // Cancel returns 0 and must leave the caller's buffer alone, which the preset text makes
        // visible.
        char buffer[16] = "unchanged";
        EXPECT_EQ(ServerPickDestination(c.purpose, buffer, sizeof buffer), 0);
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(title, c.title);
        EXPECT_FALSE(okEnabled);
        EXPECT_STREQ(buffer, "unchanged");
    }
    // A choice longer than the buffer is cut to it.
    std::string typed = "http://merrow.example/a/long/server/address";
    Destination(&typed, true);
    char small[12];
    EXPECT_EQ(ServerPickDestination(SERVER_PURPOSE_SEARCH, small, sizeof small), 1);
    EXPECT_STREQ(small, "http://merr");
}

// Sends the page twice, and the first request is stopped. The page has to stay locked while a
// request is out, a second one in that time must be refused, and both the stop and the reply must
// unlock it.
TEST_F(ServerRequests, PeliLinksSendsThePageAndKeepsItLockedUntilTheReply) {
    MerrowgateServer server("0,0,4,1.0,http://x/\n\n\n");
    PrefAddServer(server.Base().c_str());
    const std::string page = "http://pages.example/dir/page.html";
    WINDOW win = EditablePage(page);
    PageView* view = PageWinViewOf(win);
    Doc* doc = view->doc;
    DocSetModified(doc, 1);

    // Out, then asked again while it waits, then stopped before it is sent.
    std::string title;
    // Nothing is typed; OK takes the listed server the dialog offers.
    Destination(nullptr, true, nullptr, &title);
    ServerRequestLinks(win);
    EXPECT_EQ(title, "Pelilinks");
    EXPECT_TRUE(doc->flags & DOC_LOCKED);
    // busy is 0 while the request is out and -1 when nothing runs.
    EXPECT_EQ(view->tools->busy, 0) << "Stop is offered";
    EXPECT_STREQ(view->statusText, "Waiting for suggestions...");
    long beeps = kittest::beeps();
    // A locked page is turned down before any dialog opens: a beep, a status line, and still only
    // one dialog shown in all.
    ServerRequestLinks(win);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_STREQ(view->statusText, "Wait for operation to finish");
    EXPECT_EQ(app_->script().shown().size(), 1u) << "no server asked for the second";
    PageWinStop(win);
    RunTasks();
    EXPECT_FALSE(doc->flags & DOC_LOCKED);
    EXPECT_EQ(view->tools->busy, -1);
    // Whether or not it reached the server, its reply is not taken.
    EXPECT_TRUE(app_->boxes().texts(KIT_BOX_NOTE).empty());

    // Sent whole: the reply's suggestions unlock the page, which is not saved by it.
    MemFree(doc->title);
    // The stopped request may have reached the server under the old title. The new one marks the
    // second request, so the search below cannot take the first for it.
    doc->title = StrDup("Sent");
    Destination(nullptr, true);
    ServerRequestLinks(win);
    const MerrowgateRequest* sent = nullptr;
    std::vector<MerrowgateRequest> got;
    for (int i = 0; i < 4000 && !sent; ++i) {
        if (!CrudRunPass()) CrudWaitIdle(5);
        got = server.Requests();
        for (const MerrowgateRequest& r : got)
            if (r.body.find("<TITLE>Sent</TITLE>") != std::string::npos) sent = &r;
    }
    RunTasks();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->method, "PUT");
    EXPECT_EQ(sent->path, "/MG/PeliLink");
    EXPECT_EQ(sent->query, "Url=" + page);
    EXPECT_EQ(app_->boxes().texts(KIT_BOX_WARNING), std::vector<std::string>{"No potential links were found."});
    // The reply takes the lock away but leaves the page modified, since sending it for suggestions
    // is not a save.
    EXPECT_EQ(doc->flags & (DOC_LOCKED | DOC_MODIFIED), DOC_MODIFIED);
    EXPECT_EQ(view->tools->busy, -1);
    EXPECT_EQ(doc->url, page);
}

// An ordinary page or an error status may come back instead of suggestions. In both cases the
// reply's text goes to the status line and the page keeps its address, its changes and its unsaved
// state.
TEST_F(ServerRequests, PeliLinksAnsweredWithoutSuggestionsLeavesThePageAsItWas) {
    struct Case {
        const char* what;
        std::string reply;
        std::string shown;
    };
    const Case cases[] = {
        {"a page", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<P>No links found", "No links found"},
        {"a refusal", "HTTP/1.0 500 Oops\r\nContent-Type: text/html\r\n\r\n<P>Server trouble", "Server trouble"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScriptedServer server(c.reply);
        // The index of the case goes into the address, 0.html and 1.html, so the two rounds do not
        // share a Doc.
        const std::string page = "http://pages.example/" + std::to_string(&c - cases) + ".html";
        WINDOW win = EditablePage(page);
        PageView* view = PageWinViewOf(win);
        DocSetModified(view->doc, 1);
        // This server is new in each round and not in the list, so its address has to be typed.
        std::string typed = server.Url("");
        Destination(&typed, true);
        ServerRequestLinks(win);
        RunTasks();
        EXPECT_NE(server.LastRequest().find("PUT /MG/PeliLink?Url="), std::string::npos) << server.LastRequest();
        // Fetched again from the window, so the checks apply to the Doc it shows after the reply.
        Doc* doc = PageWinViewOf(win)->doc;
        EXPECT_EQ(doc->url, page) << "not renamed to the server";
        EXPECT_EQ(doc->flags & (DOC_LOCKED | DOC_MODIFIED), DOC_MODIFIED);
        EXPECT_FALSE(doc->flags2 & DOC2_SAVED);
        EXPECT_EQ(view->tools->busy, -1);
        EXPECT_STREQ(view->statusText, c.shown.c_str());
    }
    EXPECT_TRUE(app_->boxes().texts(KIT_BOX_NOTE).empty());
}

}  // namespace
