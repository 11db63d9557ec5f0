/*
 * Drives the login prompt end to end: pages, stores, manifests, bundles and existence tests are
 * asked of a real nginx that guards /secret/ with basic authentication. A request answered 401 is
 * parked while the AUTH_DIALOG window shows; the fixture pumps the task tree until that window is
 * there, types into it and presses a button, and the request then runs again or is dropped. The
 * results are read from the view, from the files below nginx's root and from nginx's log of
 * answers and users. Stored logins and the prompt's state outlive a single request, so the fixture
 * clears both around each test, and tests that loop over cases clear them again before each case.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/credential.h"
#include "lib/crudtask.h"
#include "lib/sock.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/debuglog.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/oncetask.h"
#include "tests/support/questions.h"
#include "tests/support/scriptedserver.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using testsupport::NginxServer;
using testsupport::TempFolder;

// The users nginx knows, with their passwords.
const std::vector<std::pair<std::string, std::string>> kUsers = {
    {"ann", "opensesame"},
    {"star", "a*b"},
    {"long", std::string(200, 'p')},
    {"caret", "adbc"},
};

// The buffer is made as large as StrBase64EncodedSize asks and then cut to the length the encoder
// returns. Spare zero bytes left at the end would make the searches for this text miss a real
// match, and the tests that expect no match would then pass wrongly.
std::string Base64(const std::string& text) {
    std::string out(StrBase64EncodedSize(text.size()), '\0');
    out.resize(StrBase64Encode(text.data(), text.size(), out.data(), out.size()));
    return out;
}

// The user file nginx reads, its passwords hashed by openssl.
std::string UserFile(const TempFolder& folder) {
    std::string lines;
    for (const auto& [name, password] : kUsers) {
        // The single quotes keep the shell from expanding the star in "a*b". A password added to
        // kUsers must therefore hold no single quote itself. The -apr1 form is a hash that nginx
        // can check.
        std::string command = "openssl passwd -apr1 '" + password + "'";
        FILE* pipe = popen(command.c_str(), "r");
        char hash[256] = "";
        if (pipe) {
            if (!fgets(hash, sizeof hash, pipe)) hash[0] = '\0';
            pclose(pipe);
        }
        // No newline is added here, since fgets keeps the one openssl printed and that ends the
        // entry.
        lines += name + ":" + hash;
    }
    return folder.Write("users", lines);
}

// The location is a prefix, so /secret/ and all below it need a login while pages such as
// /open.html stay free. The path of the user file goes in unquoted and must not hold a space or a
// semicolon.
std::string SecretLines(const std::string& users) {
    return "location /secret/ { auth_basic \"Members\"; auth_basic_user_file " + users + "; }\n";
}

class AuthPrompt : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<kittest::App>();
        ResRegisterAll();
        DocReset();
        StyleInit(nullptr);
        AuthReset();
        CrudFreeCredentials();
    }
    // The answering flag goes down first, before RunTasks gives leftover tasks another pass: their
    // callbacks may hold references to locals of the test body, which are gone by now. The
    // credentials go too, so that the next test meets its 401 again.
    void TearDown() override {
        *answering_ = false;
        AuthReset();
        RunTasks();
        SiteboxFreeAll();
        windows_.clear();
        app_.reset();
        DocReset();
        StyleFreeAll();
        KitResClearStrings();
        CrudFreeCredentials();
    }

    // Opens a window on an empty document that already counts as loaded, so nothing is requested
    // for it and the first lines in the server's log belong to the test.
    PageView* NewView() {
        Doc* blank = DocCreateEmpty("blank.htm", "", nullptr, nullptr);
        blank->flags |= DOC_LOADED;
        WINDOW win = PageWinOpen(blank);
        windows_.push_back(win);
        return PageWinViewOf(win);
    }
    // Asks the window for its view again instead of relying on the pointer the test kept, so that
    // checks look at what the window shows now.
    static PageView* Shown(PageView* view) { return PageWinViewOf(view->window); }
    // Gives up after 4000 rounds, so a condition that stays false fails the test instead of
    // hanging it. A round that found no work waits a little for the network. The condition is
    // tested before each pass and once more at the end, so it must be harmless to call repeatedly.
    static bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 4000 && !done(); ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
        return done();
    }
    // The prompt once it shows; null when it never does.
    static WINDOW Prompt() {
        // A prompt that is already open is returned at once, without a pass. To wait for a second
        // prompt the first must be gone, which holds after Answer because OK closes the window
        // during the click.
        RunUntil([] { return kittest::find_by_res(AUTH_DIALOG) != NULL_WIN; });
        return kittest::find_by_res(AUTH_DIALOG);
    }
    static WINDOW Field(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }
    // Types the name and password into an empty prompt and presses its first button.
    static void Answer(WINDOW dlg, const std::string& name, const std::string& password) {
        // Latin-1 turns each byte into one character, so the field gets as many characters as the
        // string has bytes.
        kittest::type_text(Field(dlg, AUTH_NAME), QString::fromLatin1(name.c_str()));
        kittest::type_text(Field(dlg, AUTH_PASSWORD), QString::fromLatin1(password.c_str()));
        kittest::click(Field(dlg, AUTH_OK));
    }
    // The prompt answered once it shows, from inside a pass over the task
    // tree, as the user answers it while a modal wait runs.  A task not yet
    // run when the test ends does nothing.
    void AnswerWhenAsked(std::function<void(WINDOW)> answer) {
        // The task gets its own share of the flag and no pointer to the fixture, because it can
        // still be in the task tree when the fixture is destroyed.
        std::shared_ptr<bool> live = answering_;
        new testsupport::UntilTask([live, answer] {
            if (!*live) return true;
            WINDOW dlg = kittest::find_by_res(AUTH_DIALOG);
            // False keeps the task waiting for a later pass; true ends it, so one call answers one
            // prompt.
            if (!dlg) return false;
            answer(dlg);
            return true;
        });
    }
    // A matching URL alone is not enough: the document must also be loaded and unlocked, and the
    // view idle, which is busy at -1. Testing doc and url for null first matters, as this runs in
    // the middle of loads and comparing a std::string with a null pointer is undefined.
    static bool ShowsPage(PageView* view, const std::string& url) {
        PageView* shown = Shown(view);
        return shown->doc && shown->doc->url && url == shown->doc->url && (shown->doc->flags & DOC_LOADED) &&
               !(shown->doc->flags & DOC_LOCKED) && shown->tools->busy == -1;
    }
    static std::string Title(PageView* view) {
        PageView* shown = Shown(view);
        return shown->doc && shown->doc->title ? shown->doc->title : "";
    }

    testsupport::NetworkPrefs prefs_;
    TempFolder folder_;
    std::unique_ptr<kittest::App> app_;
    std::vector<WINDOW> windows_;
    // Held by shared_ptr so that it lives as long as the last task that reads it. Each test has
    // its own fixture and so starts with true.
    std::shared_ptr<bool> answering_ = std::make_shared<bool>(true);
};

// Follows one login through three requests: the refused page that raises the prompt, a second page
// in the same directory, and the same path on another server.
TEST_F(AuthPrompt, OkSendsTheCredentialsToTheDirectoryAndNowhereElse) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/a.html", "<TITLE>A</TITLE>a");
    nginx.Put("secret/b.html", "<TITLE>B</TITLE>b");
    testsupport::ScriptedServer other("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<TITLE>O</TITLE>o");
    PageView* view = NewView();

    ASSERT_NE(SubmitURL(nginx.Url("/secret/a.html").c_str(), view, 0, 0, 0, "title"), nullptr);
    WINDOW dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    EXPECT_TRUE(AuthIsPending());
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_CAPTION)), "Security for " + nginx.Url("/secret/a.html"));
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_OK)), "OK");
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_NAME)), "");
    // The focus is looked at after the queued events have run, not right when the window appears.
    app_->run_pending();
    EXPECT_EQ(kittest::focused(), Field(dlg, AUTH_NAME));
    Answer(dlg, "ann", "opensesame");
    EXPECT_FALSE(kittest::valid(dlg));
    EXPECT_FALSE(AuthIsPending());
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, nginx.Url("/secret/a.html")); }));
    EXPECT_EQ(Title(view), "A");

    // Another page of the directory: one request, no 401, made as ann.
    ASSERT_NE(SubmitURL(nginx.Url("/secret/b.html").c_str(), view, 0, 0, 0, "title"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, nginx.Url("/secret/b.html")); }));
    EXPECT_EQ(kittest::find_by_res(AUTH_DIALOG), NULL_WIN);
    EXPECT_EQ(nginx.AnswersOnceLogged(3), (std::vector<std::string>{"GET /secret/a.html 401", "GET /secret/a.html 200",
                                                                     "GET /secret/b.html 200"}));
    // nginx logs a dash for a request that named no user, so the first try went out without a
    // login and the other two as ann.
    EXPECT_EQ(nginx.UsersOnceLogged(3), (std::vector<std::string>{"-", "ann", "ann"}));

    // Another server gets the empty Authorization line every request carries.
    ASSERT_NE(SubmitURL(other.Url("/secret/a.html").c_str(), view, 0, 0, 0, "title"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, other.Url("/secret/a.html")); }));
    ASSERT_FALSE(other.LastRequest().empty());
    EXPECT_NE(other.LastRequest().find("\r\nAuthorization:  \r\n"), std::string::npos) << other.LastRequest();
    EXPECT_EQ(other.LastRequest().find(Base64("ann:opensesame")), std::string::npos) << other.LastRequest();
}

TEST_F(AuthPrompt, AWrongPasswordIsAskedAgainWithRetryAndABeep) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/a.html", "<TITLE>A</TITLE>a");
    PageView* view = NewView();
    SubmitURL(nginx.Url("/secret/a.html").c_str(), view, 0, 0, 0, "title");
    WINDOW dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    Answer(dlg, "ann", "wrong");
    // Read after the first OK and before any further pass, so the one beep counted below comes
    // with the second prompt, not with the click.
    long beeps = kittest::beeps();
    dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_OK)), "Retry");
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    // The same server: what was typed is offered again, the password as stars.
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_NAME)), "ann");
    // One star for each character of "wrong", which makes five.
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_PASSWORD)), "*****");
    // The offered password has to be emptied first, or the new one would be typed into a field
    // that still holds the old.
    xvt_vobj_set_title(Field(dlg, AUTH_PASSWORD), "");
    kittest::type_text(Field(dlg, AUTH_PASSWORD), "opensesame");
    kittest::click(Field(dlg, AUTH_OK));
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, nginx.Url("/secret/a.html")); }));
    EXPECT_EQ(nginx.AnswersOnceLogged(3), (std::vector<std::string>{"GET /secret/a.html 401", "GET /secret/a.html 401",
                                                                     "GET /secret/a.html 200"}));
}

// Each case is a way a masked field could lose the real text: a password containing the mask
// character itself, one of 200 characters, and one edited in the middle. nginx is the judge, since
// the page shows only if the password it receives matches the hash.
TEST_F(AuthPrompt, PasswordsAreSentWholeAsTyped) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    for (const auto& user : kUsers) nginx.Put("secret/" + user.first + ".html", "<TITLE>A</TITLE>a");
    struct Case {
        std::string user;
        std::function<void(WINDOW)> type;
    };
    const Case cases[] = {
        {"star", [](WINDOW field) { kittest::type_text(field, "a*b"); }},
        {"long", [](WINDOW field) { kittest::type_text(field, QString(200, 'p')); }},
        // "abc", the caret moved back after "a", then "d".
        {"caret",
         [](WINDOW field) {
             // Two steps left take the caret from behind "c" to behind "a", so the "d" makes
             // "adbc", the password kUsers has for this user. A field that merely appended what is
             // typed would send "abcd" and be refused.
             kittest::type_text(field, "abc");
             kittest::press_key(field, Qt::Key_Left);
             kittest::press_key(field, Qt::Key_Left);
             kittest::type_text(field, "d");
         }},
    };
    size_t answered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // Without this the login of the previous case would be sent along for the same directory,
        // and no prompt would appear.
        CrudFreeCredentials();
        AuthReset();
        PageView* view = NewView();
        std::string page = nginx.Url("/secret/" + c.user + ".html");
        SubmitURL(page.c_str(), view, 0, 0, 0, "title");
        WINDOW dlg = Prompt();
        ASSERT_NE(dlg, NULL_WIN);
        kittest::type_text(Field(dlg, AUTH_NAME), QString::fromStdString(c.user));
        c.type(Field(dlg, AUTH_PASSWORD));
        kittest::click(Field(dlg, AUTH_OK));
        ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, page); }));
        // Each case costs two requests, the 401 and the accepted retry, so the log is awaited at
        // 2, 4 and 6 lines and its last user is the one just typed.
        answered += 2;
        std::vector<std::string> users = nginx.UsersOnceLogged(answered);
        ASSERT_EQ(users.size(), answered);
        EXPECT_EQ(users.back(), c.user);
    }
}

TEST_F(AuthPrompt, OneOkRunsEveryWaitingRequestAndCancelDropsOneAtATime) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    for (const char* name : {"a", "b", "c", "d", "e"}) nginx.Put(std::string("secret/") + name + ".html", "<TITLE>T</TITLE>x");
    auto url = [&](const char* name) { return nginx.Url(std::string("/secret/") + name + ".html"); };

    // Two 401s while the prompt is open: one OK re-runs both.
    PageView* first = NewView();
    PageView* second = NewView();
    SubmitURL(url("a").c_str(), first, 0, 0, 0, "title");
    WINDOW dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    SubmitURL(url("b").c_str(), second, 0, 0, 0, "title");
    // Both refusals must be in before OK is pressed. Otherwise the second page might simply be
    // requested with the new login and would prove nothing about waiting requests.
    ASSERT_TRUE(RunUntil([&] { return nginx.Answers().size() == 2 && Shown(second)->tools->busy == -1; }))
        << "the second waits";
    Answer(dlg, "ann", "opensesame");
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(first, url("a")) && ShowsPage(second, url("b")); }));
    EXPECT_EQ(kittest::find_by_res(AUTH_DIALOG), NULL_WIN);

    // Three waiting: each Cancel drops the one shown and shows the next at
    // once with a beep; the last closes the prompt, and the pages stay.
    CrudFreeCredentials();
    AuthReset();
    std::vector<PageView*> views = {NewView(), NewView(), NewView()};
    std::vector<Doc*> before;
    for (PageView* v : views) before.push_back(v->doc);
    // Pages not open yet: an open one would be shown without a request.
    SubmitURL(url("c").c_str(), views[0], 0, 0, 0, "title");
    SubmitURL(url("d").c_str(), views[1], 0, 0, 0, "title");
    SubmitURL(url("e").c_str(), views[2], 0, 0, 0, "title");
    // The first half left four answers, two 401s and two 200s, so the three new refusals bring the
    // log to seven. With no task active as well, all three requests are waiting behind the one
    // prompt.
    ASSERT_TRUE(RunUntil([&] { return nginx.Answers().size() >= 7 && CrudActiveCount() == 0; }));
    dlg = kittest::find_by_res(AUTH_DIALOG);
    ASSERT_NE(dlg, NULL_WIN);
    std::string shown = kittest::text(Field(dlg, AUTH_CAPTION));
    long beeps = kittest::beeps();
    kittest::click(Field(dlg, AUTH_CANCEL));
    ASSERT_TRUE(kittest::valid(dlg));
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    // The caption must merely differ from the one before; which of the waiting URLs comes next is
    // left open, as the three loads run side by side.
    EXPECT_NE(kittest::text(Field(dlg, AUTH_CAPTION)), shown);
    kittest::click(Field(dlg, AUTH_CANCEL));
    ASSERT_TRUE(kittest::valid(dlg));
    kittest::click(Field(dlg, AUTH_CANCEL));
    EXPECT_FALSE(kittest::valid(dlg));
    EXPECT_FALSE(AuthIsPending());
    // A cancelled request must leave its view as it was: the same document object as before the
    // submit, and no busy mark.
    for (size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(Shown(views[i])->doc, before[i]);
        EXPECT_EQ(Shown(views[i])->tools->busy, -1) << "no longer loading";
    }
    EXPECT_EQ(nginx.AnswersOnceLogged(7).size(), 7u) << "nothing asked again";
}

TEST_F(AuthPrompt, AnEmptyOkBeepsAndTheCloseBoxEndsEveryWaitingRequest) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/a.html", "a");
    nginx.Put("secret/b.html", "b");
    PageView* first = NewView();
    PageView* second = NewView();
    SubmitURL(nginx.Url("/secret/a.html").c_str(), first, 0, 0, 0, "title");
    SubmitURL(nginx.Url("/secret/b.html").c_str(), second, 0, 0, 0, "title");
    ASSERT_TRUE(RunUntil([&] { return nginx.Answers().size() >= 2 && CrudActiveCount() == 0; }));
    WINDOW dlg = kittest::find_by_res(AUTH_DIALOG);
    ASSERT_NE(dlg, NULL_WIN);

    long beeps = kittest::beeps();
    kittest::click(Field(dlg, AUTH_OK));
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_TRUE(kittest::valid(dlg));
    EXPECT_TRUE(AuthIsPending());
    // A URL without a stored login yields the default credential, so this shows that the empty OK
    // stored nothing.
    EXPECT_EQ(CrudFindCredential(nginx.Url("/secret/a.html").c_str()), CrudDefaultCredential());

    kittest::close_box(dlg);
    app_->run_pending();
    EXPECT_FALSE(kittest::valid(dlg));
    EXPECT_FALSE(AuthIsPending());
    for (PageView* view : {first, second}) EXPECT_EQ(Shown(view)->tools->busy, -1);
    // Runs whatever is still queued, so that a request wrongly sent again would appear as a third
    // line in the log.
    CrudRunAll();
    EXPECT_EQ(nginx.AnswersOnceLogged(2).size(), 2u);
}

// Both servers share one user file and one path, so the login typed for the first would even be
// right for the second. The fields must be empty all the same, because what was typed belongs to
// the first server.
TEST_F(AuthPrompt, AnotherServerStartsWithEmptyFields) {
    std::string users = UserFile(folder_);
    NginxServer nginx(SecretLines(users));
    NginxServer other(SecretLines(users));
    ASSERT_TRUE(nginx.running() && other.running()) << nginx.Log() << other.Log();
    nginx.Put("secret/a.html", "a");
    other.Put("secret/a.html", "a");
    PageView* view = NewView();
    SubmitURL(nginx.Url("/secret/a.html").c_str(), view, 0, 0, 0, "title");
    WINDOW dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    Answer(dlg, "ann", "opensesame");
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, nginx.Url("/secret/a.html")); }));

    SubmitURL(other.Url("/secret/a.html").c_str(), view, 0, 0, 0, "title");
    dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_NAME)), "");
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_PASSWORD)), "");
    kittest::click(Field(dlg, AUTH_CANCEL));
}

TEST_F(AuthPrompt, NoTraceHoldsThePasswordOrItsBase64) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/a.html", "<TITLE>A</TITLE>a");
    testsupport::DebugLog log;
    // A folder of its own, so that the walk below meets nothing but trace files and not the user
    // file.
    TempFolder traces;
    std::string folder = traces.MakeDir("trace");
    SockSetTraceFolder(folder.c_str());
    SockSetTrace(true);
    PageView* view = NewView();
    SubmitURL(nginx.Url("/secret/a.html").c_str(), view, 0, 0, 0, "title");
    WINDOW dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    Answer(dlg, "ann", "opensesame");
    // The outcome is kept and asserted later, because a failing ASSERT leaves the test at once and
    // would skip switching the trace off.
    bool shown = RunUntil([&] { return ShowsPage(view, nginx.Url("/secret/a.html")); });
    SockSetTrace(false);
    SockSetTraceFolder(nullptr);
    ASSERT_TRUE(shown);
    // The password can leak in two forms, as typed or as the Base64 of name:password that basic
    // authentication puts in the request.
    const std::string secrets[] = {"opensesame", Base64("ann:opensesame")};
    for (const std::string& text : log.texts())
        for (const std::string& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        std::ifstream in(entry.path());
        std::stringstream bytes;
        bytes << in.rdbuf();
        for (const std::string& secret : secrets)
            EXPECT_EQ(bytes.str().find(secret), std::string::npos) << entry.path();
    }
    // Guards the loop above against passing on an empty folder. Two requests were made, the
    // refused one and its retry.
    EXPECT_GE(files, 4) << "both requests traced";
}

}  // namespace

namespace {

// The page comes from outside /secret/, so loading it needs no login and the store is the first
// request to be refused.
TEST_F(AuthPrompt, AStoreRefusedForWantOfALoginRunsAgainOnceAnswered) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("open.html", "<TITLE>Open</TITLE>kept words");
    PageView* view = NewView();
    ASSERT_NE(SubmitURL(nginx.Url("/open.html").c_str(), view, 0, 0, 0, "title"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, nginx.Url("/open.html")); }));

    Doc* doc = Shown(view)->doc;
    SavePage(doc, nginx.Url("/secret/saved.htm").c_str(), 0, 0, Shown(view), 0);
    WINDOW dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    EXPECT_EQ(kittest::text(Field(dlg, AUTH_CAPTION)), "Security for " + nginx.Url("/secret/saved.htm"));
    Answer(dlg, "ann", "opensesame");
    EXPECT_FALSE(AuthIsPending());
    ASSERT_TRUE(RunUntil([&] { return nginx.Read("secret/saved.htm").find("kept words") != std::string::npos; }));
    std::vector<std::string> answers = nginx.AnswersOnceLogged(3);
    std::vector<std::string> users = nginx.UsersOnceLogged(3);
    ASSERT_GE(answers.size(), 3u);
    EXPECT_EQ(answers[1], "PUT /secret/saved.htm 401");
    // Compares just the start of the line, up to "20", so both 201 for a new file and 204 for a
    // replaced one pass.
    EXPECT_EQ(answers.back().rfind("PUT /secret/saved.htm 20", 0), 0u) << answers.back();
    EXPECT_EQ(users.back(), "ann");
    RunTasks();
}

}  // namespace

namespace {

// ManifestWrite hands out one character at a time together with the context pointer, which here is
// the string. The lambda captures nothing, so it can serve as a plain function pointer, and the
// comma lets it return the character, as push_back has no value.
std::string ManifestText(Sitebox* box) {
    std::string out;
    ManifestWrite(
        box, [](void* context, int c) { return static_cast<std::string*>(context)->push_back(char(c)), c; }, &out);
    return out;
}

// Looks on the disk rather than asking the server, so the check adds no line to the log that the
// tests count.
bool Served(const NginxServer& nginx, const std::string& name) {
    return std::filesystem::exists(nginx.root() + "/" + name);
}

TEST_F(AuthPrompt, TheCloseBoxEndsAWaitingStoreLeavingThePageModifiedAndUnlocked) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("open.html", "<TITLE>Open</TITLE>kept words");
    PageView* view = NewView();
    SubmitURL(nginx.Url("/open.html").c_str(), view, 0, 0, 0, "title");
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, nginx.Url("/open.html")); }));
    Doc* doc = Shown(view)->doc;
    DocSetModified(doc, 1);

    SavePage(doc, nginx.Url("/secret/saved.htm").c_str(), 0, 0, Shown(view), 0);
    WINDOW dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    EXPECT_TRUE(doc->flags & DOC_LOCKED) << "no edit while the store waits";
    kittest::close_box(dlg);
    app_->run_pending();
    EXPECT_FALSE(kittest::valid(dlg));
    EXPECT_FALSE(AuthIsPending());
    // Quietly: no question where else to save it.
    EXPECT_EQ(doc->flags & (DOC_LOCKED | DOC_MODIFIED), DOC_MODIFIED);
    EXPECT_FALSE(doc->flags2 & DOC2_SAVED);
    EXPECT_EQ(doc->url, nginx.Url("/open.html"));
    RunTasks();
    EXPECT_FALSE(Served(nginx, "secret/saved.htm"));
    // Exactly two lines: closing the prompt must not lead to a second PUT.
    EXPECT_EQ(nginx.AnswersOnceLogged(2),
              (std::vector<std::string>{"GET /open.html 200", "PUT /secret/saved.htm 401"}));
}

TEST_F(AuthPrompt, SaveAskedBeforeClosingWaitsForTheLoginAndSavesAfterOk) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/page.html", "<TITLE>Members</TITLE>inside");
    const std::string url = nginx.Url("/secret/page.html");
    PageView* view = NewView();
    SubmitURL(url.c_str(), view, 0, 0, 0, "title");
    WINDOW dlg = Prompt();
    ASSERT_NE(dlg, NULL_WIN);
    Answer(dlg, "ann", "opensesame");
    ASSERT_TRUE(RunUntil([&] { return ShowsPage(view, url); }));
    Doc* doc = Shown(view)->doc;
    // The title belongs to the document, so the old one is freed before a copy takes its place.
    // The new word is what the test later looks for in the stored file.
    MemFree(doc->title);
    doc->title = StrDup("Changed");
    DocSetModified(doc, 1);
    // The login is forgotten (as after a memory purge): the store is refused.
    CrudFreeCredentials();
    AuthReset();

    // DocAskSave returns only when the whole exchange is over, so the answer to its question and
    // the answer to the login prompt must both be arranged beforehand.
    testsupport::AnswerNextQuestion(*app_, "Save");
    bool asked = false;
    AnswerWhenAsked([&](WINDOW prompt) {
        asked = true;
        Answer(prompt, "ann", "opensesame");
    });
    EXPECT_TRUE(DocAskSave(doc, Shown(view)));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(AuthIsPending());
    EXPECT_EQ(doc->flags & (DOC_LOCKED | DOC_MODIFIED), 0);
    EXPECT_NE(nginx.Read("secret/page.html").find("Changed"), std::string::npos) << nginx.Read("secret/page.html");
    std::vector<std::string> answers = nginx.AnswersOnceLogged(4);
    ASSERT_EQ(answers.size(), 4u);
    // Entries 0 and 1 are the page's own 401 and 200 from the first login, so the refused store is
    // entry 2 and its retry entry 3.
    EXPECT_EQ(answers[2], "PUT /secret/page.html 401");
    EXPECT_EQ(answers[3].rfind("PUT /secret/page.html 20", 0), 0u) << answers[3];
    EXPECT_EQ(nginx.UsersOnceLogged(4).back(), "ann");
}

TEST_F(AuthPrompt, AManifestStoreWaitsForTheLoginAndEndsAsAFailureWithoutOne) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/site/index.htm", "<P>home");
    struct Case {
        const char* what;
        bool ok;
    };
    // The closed case must run first: it checks that no manifest was stored, and the answered case
    // then stores one at that same place.
    for (const Case& c : {Case{"closed", false}, Case{"answered", true}}) {
        SCOPED_TRACE(c.what);
        CrudFreeCredentials();
        AuthReset();
        Sitebox* box = SiteboxNew(nginx.Url("/secret/site").c_str());
        SiteboxAddPage(box, "index.htm", nullptr, nullptr);
        SiteboxMarkDirty(box);
        // As a Save As to this place leaves it.
        box->flags |= SITEBOX_SAVE_AS_STARTED;
        SaveSiteboxManifest(box, nullptr);
        WINDOW dlg = Prompt();
        ASSERT_NE(dlg, NULL_WIN);
        EXPECT_EQ(kittest::text(Field(dlg, AUTH_CAPTION)), "Security for " + nginx.Url("/secret/site/document.qdx"));
        if (c.ok)
            Answer(dlg, "ann", "opensesame");
        else
            kittest::close_box(dlg);
        RunTasks();
        const uint16_t marks = SITEBOX_DIRTY | SITEBOX_SAVED | SITEBOX_SAVE_AS_STARTED;
        if (c.ok) {
            EXPECT_EQ(nginx.Read("secret/site/document.qdx"), ManifestText(box));
            // Success swaps the dirty mark for the saved one and leaves the Save As mark standing.
            // The failed round ends the other way about, with the dirty mark alone.
            EXPECT_EQ(box->flags & marks, SITEBOX_SAVED | SITEBOX_SAVE_AS_STARTED);
        } else {
            EXPECT_FALSE(Served(nginx, "secret/site/document.qdx"));
            EXPECT_EQ(box->flags & marks, SITEBOX_DIRTY) << "its Save As ended, unsaved";
        }
        SiteboxDelete(box);
    }
}

// The login can be missing at either end of the work, when the target is probed or stored or when
// a page is fetched for the bundle. The caption tells which URL was refused, and one answer must
// carry the rest of the bundle through.
TEST_F(AuthPrompt, ABundleAsksForTheLoginOfItsTargetOrOfAPageAndGoesOn) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    for (const char* folder : {"open/site/", "secret/site/"}) {
        nginx.Put(std::string(folder) + "a.htm", "<P>page a");
        nginx.Put(std::string(folder) + "b.htm", "<P>page b");
    }
    struct Case {
        const char* what;
        std::string base, target, asked;
    };
    const Case cases[] = {
        {"the target", "/open/site", "/secret/one.wad", "/secret/one.wad"},
        {"a page", "/secret/site", "/open/two.wad", "/secret/site/a.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrudFreeCredentials();
        AuthReset();
        Sitebox* box = SiteboxNew(nginx.Url(c.base).c_str());
        SiteboxAddPage(box, "a.htm", nullptr, nullptr);
        SiteboxAddPage(box, "b.htm", nullptr, nullptr);
        SiteboxMarkDirty(box);
        SaveSiteboxBundle(box, nginx.Url(c.target).c_str(), 1);
        WINDOW dlg = Prompt();
        ASSERT_NE(dlg, NULL_WIN);
        EXPECT_EQ(kittest::text(Field(dlg, AUTH_CAPTION)), "Security for " + nginx.Url(c.asked));
        Answer(dlg, "ann", "opensesame");
        RunTasks();
        EXPECT_EQ(kittest::find_by_res(AUTH_DIALOG), NULL_WIN) << "asked once";
        // Drops the leading slash, so "/secret/one.wad" is read as "secret/one.wad" below nginx's
        // root.
        std::string bundle = nginx.Read(c.target.substr(1));
        // The parts must come in the order a.htm, b.htm, manifest. Since npos is the largest
        // size_t, a missing b.htm would still satisfy a < b, which is why each position is
        // compared with npos too.
        size_t a = bundle.find("Content-Name: a.htm\r\n"), b = bundle.find("Content-Name: b.htm\r\n"),
               manifest = bundle.find("Content-Name: document.qdx\r\n");
        EXPECT_TRUE(a != std::string::npos && a < b && b != std::string::npos && b < manifest &&
                    manifest != std::string::npos)
            << bundle;
        EXPECT_NE(bundle.find("<P>page a"), std::string::npos);
        EXPECT_FALSE(box->flags & SITEBOX_DIRTY);
        SiteboxDelete(box);
    }
}

TEST_F(AuthPrompt, TheExistenceTestOfAProtectedUrlWaitsForThePrompt) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/here.html", "here");
    struct Case {
        const char* what;
        long button;
        int16_t answer;
    };
    // Name and password are typed in both cases, so the button alone decides. After OK the retry
    // finds the page and gives 1; after Cancel the answer is 0, although the page exists.
    const Case cases[] = {{"OK", AUTH_OK, 1}, {"Cancel", AUTH_CANCEL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrudFreeCredentials();
        AuthReset();
        bool asked = false;
        // The call below blocks until it has an answer, so the prompt has to be served by a task
        // running inside that wait.
        AnswerWhenAsked([&](WINDOW dlg) {
            asked = true;
            kittest::type_text(Field(dlg, AUTH_NAME), "ann");
            kittest::type_text(Field(dlg, AUTH_PASSWORD), "opensesame");
            kittest::click(Field(dlg, c.button));
        });
        int16_t cancel = 0;
        EXPECT_EQ(LoadWaitURLExists(nginx.Url("/secret/here.html").c_str(), &cancel), c.answer);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(AuthIsPending());
        EXPECT_EQ(kittest::find_by_res(AUTH_DIALOG), NULL_WIN);
    }
}

TEST_F(AuthPrompt, TheTypeOfAProtectedUrlIsTheRetrysAnswer) {
    NginxServer nginx(SecretLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("secret/here.html", "here");
    nginx.Put("secret/box/document.qdx", "pelidoc 1.0\n");
    // This answers a single prompt. The second type request below has to go through without one,
    // which works because the login given for /secret/ also covers /secret/box/; the log
    // accordingly shows one 401 among three HEADs.
    AnswerWhenAsked([](WINDOW dlg) { Answer(dlg, "ann", "opensesame"); });
    EXPECT_STREQ(LoadURLType(nginx.Url("/secret/here.html").c_str()), "text/html");
    EXPECT_STREQ(LoadURLType(nginx.Url("/secret/box/document.qdx").c_str()), "application/x-pelidoc");
    EXPECT_EQ(nginx.AnswersOnceLogged(3), (std::vector<std::string>{"HEAD /secret/here.html 401",
                                                                     "HEAD /secret/here.html 200",
                                                                     "HEAD /secret/box/document.qdx 200"}));
}

}  // namespace
