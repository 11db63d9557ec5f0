/*
 * Runs page and file copies from start to stored bytes, against a real nginx server, a temporary
 * folder and hand-made Siteboxes. A test puts a source in place, starts a copy with
 * CopyURLToFilePlain or the clipboard calls, then pumps the request loop with Settle or RunUntil,
 * because the bytes arrive after the starting call has returned. Results are read back from the
 * disk, the server's folder, its log and the error boxes. Docs, Siteboxes, logins and the
 * clipboard type are state shared by the whole process, so the fixture resets them before and
 * after a test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/win.h"
#include "lib/credential.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/xlocal/namerules.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/pageedit.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using testsupport::NginxServer;
using testsupport::TempFolder;

const char kGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                    "\x00\x02\x02\x44\x01\x00;";

// The array holds NUL bytes, so the length has to come from sizeof; building the string from the
// pointer alone would stop at the first NUL. The 1 taken off is the terminator the compiler adds.
std::string Gif() { return std::string(kGif, sizeof kGif - 1); }

// Reads in binary so that line ends and NUL bytes come back unchanged. A file that cannot be
// opened gives an empty string, which fails any comparison with expected content.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The user file nginx reads: ann with her password, hashed by openssl.
std::string UserFile(const TempFolder& folder) {
    // The password hashed here has to be the one the login test types into the dialog, or nginx
    // goes on answering 401.
    FILE* pipe = popen("openssl passwd -apr1 opensesame", "r");
    char hash[256] = "";
    if (pipe) {
        if (!fgets(hash, sizeof hash, pipe)) hash[0] = '\0';
        pclose(pipe);
    }
    // The newline that fgets keeps at the end of the hash also ends ann's line in the file.
    return folder.Write("users", std::string("ann:") + hash);
}

// Stores answered 302 into a folder that asks for a login, or one that
// takes no stores at all.
std::string StoreLines(const std::string& users) {
    // The two regex locations catch the part after the prefix and put it into the new address, so
    // a store to /moved/pic.gif is sent on to /secret/pic.gif, and one to /away/pic.gif to
    // /ro/pic.gif.
    return "location /secret/ { auth_basic \"Members\"; auth_basic_user_file " + users + "; }\n"
           "location /ro/ { dav_methods off; }\n"
           "location ~ ^/moved/(.*)$ { return 302 /secret/$1; }\n"
           "location ~ ^/away/(.*)$ { return 302 /ro/$1; }\n";
}

class Copies : public ::testing::Test {
protected:
    // Clears what an earlier test in the same process may have left: Docs, logins, credentials and
    // the remembered clipboard type.
    void SetUp() override {
        app_ = std::make_unique<kittest::App>();
        ResRegisterAll();
        DocReset();
        StyleInit(nullptr);
        AuthReset();
        CrudFreeCredentials();
        LoadClipTypeReset();
    }
    // The order matters: pending logins are reset and queued tasks run while the app still exists,
    // and the app goes before the Siteboxes, Docs and styles its windows may show are freed.
    void TearDown() override {
        AuthReset();
        RunTasks();
        windows_.clear();
        app_.reset();
        SiteboxFreeAll();
        DocReset();
        StyleFreeAll();
        KitResClearStrings();
        CrudFreeCredentials();
        LoadClipTypeReset();
    }

    PageView* NewView() {
        Doc* blank = DocCreateEmpty("blank.htm", "", nullptr, nullptr);
        // Nothing is fetched for this Doc, so it is marked as loaded by hand before a window opens
        // on it.
        blank->flags |= DOC_LOADED;
        WINDOW win = PageWinOpen(blank);
        windows_.push_back(win);
        return PageWinViewOf(win);
    }
    // Pumps requests until done() holds or 4000 rounds have passed, idling when a pass reports
    // nothing to do. The result comes from asking done() once more, so a condition met in the last
    // round still counts, and done() must bear being called repeatedly.
    static bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 4000 && !done(); ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
        return done();
    }
    // Every request ended.
    static void Settle() {
        // Tasks run on both sides of the wait: those queued now may start requests, and requests
        // that end may queue more tasks. Running out of rounds is not reported here; the checks
        // that follow have to show it.
        RunTasks();
        RunUntil([] { return CrudActiveCount() == 0; });
        RunTasks();
    }
    std::vector<std::string> Errors() const { return app_->boxes().texts(KIT_BOX_ERROR); }
    // A Sitebox made by hand over a folder of its own, with short names.
    Sitebox* HandMadeSitebox(const std::string& name, const std::vector<std::string>& pages = {}) {
        // The box gets its own folder, so equal page names in two boxes never meet on disk. Pages
        // are entered in the Sitebox's list, but this helper writes no files for them.
        Sitebox* box = SiteboxNew(folder_.MakeDir(name).c_str());
        box->nameType = SITEBOX_NAMES_SHORT;
        for (const std::string& page : pages) SiteboxAddPage(box, page.c_str(), nullptr, nullptr);
        return box;
    }

    // Members are destroyed in reverse order, so the preferences and the folder outlive the app
    // that uses them.
    testsupport::NetworkPrefs prefs_;
    TempFolder folder_;
    std::unique_ptr<kittest::App> app_;
    std::vector<WINDOW> windows_;
};

TEST_F(Copies, ContentGoesFromUrlsAndFilesToUrlsAndFiles) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("src/pic.gif", Gif());
    // The CR LF pair would show up any conversion of line ends on the way to the server.
    std::string local = folder_.Write("here/notes.txt", "local\r\nbytes\0", 0644);
    struct Case {
        std::string source;
        std::string destination;
        // A function rather than a string, because the destination has to be read after the copy
        // has run, not when the table is built.
        std::function<std::string()> stored;
        std::string bytes;
    };
    // Covers server to disk, disk to server and server to server. The expected bytes of the local
    // source are read back from its file, so the comparison is with what the copy really had to
    // send.
    const Case cases[] = {
        {nginx.Url("/src/pic.gif"), folder_.Path("here/pic.gif"), [&] { return folder_.Read("here/pic.gif"); }, Gif()},
        {local, nginx.Url("/dst/notes.txt"), [&] { return nginx.Read("dst/notes.txt"); }, folder_.Read("here/notes.txt")},
        {nginx.Url("/src/pic.gif"), nginx.Url("/dst/copy.gif"), [&] { return nginx.Read("dst/copy.gif"); }, Gif()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " to " + c.destination);
        // The 1 is returned before the outcome is known; the stored bytes can be compared once
        // Settle has ended the requests.
        EXPECT_EQ(CopyURLToFilePlain(c.source.c_str(), c.destination.c_str(), nullptr, nullptr), 1);
        Settle();
        EXPECT_EQ(c.stored(), c.bytes);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Copies, AnOpenModifiedPageIsCopiedWithItsEdits) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", "<TITLE>Page</TITLE><P>served words\n");
    PageView* view = NewView();
    SubmitURL(nginx.Url("/page.html").c_str(), view, 0, 0, 0, "title");
    Settle();
    // The view is asked from the window again, so the test does not depend on the first PageView
    // still being the one shown after the load.
    PageView* shown = PageWinViewOf(view->window);
    Doc* doc = shown->doc;
    ASSERT_EQ(std::string(doc->url), nginx.Url("/page.html"));
    // Goes down to the first child where there is one and otherwise on to the next sibling, until
    // an element has text. It never climbs back up, so a branch without text ends in null and
    // fails the assertion.
    Elem* para = doc->root;
    while (para && !para->text) para = para->children ? para->children : para->next;
    ASSERT_NE(para, nullptr);
    // Typing at offset 0 puts the new word in front, so "served words" becomes "edited served
    // words", a text the server never had.
    testsupport::EditType(shown, para, 0, "edited ");
    // Without this flag the copy could not be told apart from one of an unedited page, and the
    // rest of the test would prove nothing.
    ASSERT_TRUE(doc->flags & DOC_MODIFIED);

    EXPECT_EQ(CopyURLToFilePlain(nginx.Url("/page.html").c_str(), nginx.Url("/copy/page.html").c_str(), nullptr,
                                 nullptr),
              1);
    Settle();
    std::string stored = nginx.Read("copy/page.html");
    // Looks for the edited words instead of comparing the whole file, since the page is written
    // out from its element tree and its markup may differ from what was served.
    EXPECT_NE(stored.find("edited served words"), std::string::npos) << stored;
    EXPECT_EQ(nginx.Read("page.html"), "<TITLE>Page</TITLE><P>served words\n") << "the source is left";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Copies, ARedirectedStoreAsksForTheStoreUrlAndNamesTheFirstDestination) {
    NginxServer nginx(StoreLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("src/pic.gif", Gif());

    CopyURLToFilePlain(nginx.Url("/src/pic.gif").c_str(), nginx.Url("/moved/pic.gif").c_str(), nullptr, nullptr);
    // Waits for the dialog instead of calling Settle, because the store cannot finish until the
    // login has been answered.
    ASSERT_TRUE(RunUntil([] { return kittest::find_by_res(AUTH_DIALOG) != NULL_WIN; }));
    WINDOW dlg = kittest::find_by_res(AUTH_DIALOG);
    // The caption has to show where the redirect led, /secret/, as that is the place the password
    // is sent to, not the /moved/ address the copy was given.
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, AUTH_CAPTION)), "Security for " + nginx.Url("/secret/pic.gif"));
    kittest::type_text(xvt_win_get_ctl(dlg, AUTH_NAME), "ann");
    kittest::type_text(xvt_win_get_ctl(dlg, AUTH_PASSWORD), "opensesame");
    kittest::click(xvt_win_get_ctl(dlg, AUTH_OK));
    // The stored file is the sign that the login was accepted and the body sent again in full:
    // after the 302 and the 401 the same bytes have to go out a third time.
    ASSERT_TRUE(RunUntil([&] { return nginx.Read("secret/pic.gif") == Gif(); }));
    Settle();
    // Four answers are expected: one read, the redirected store, the refusal that brings up the
    // dialog, and the store with the login.
    std::vector<std::string> answers = nginx.AnswersOnceLogged(4);
    EXPECT_EQ(answers, (std::vector<std::string>{"GET /src/pic.gif 200", "PUT /moved/pic.gif 302",
                                                 "PUT /secret/pic.gif 401", "PUT /secret/pic.gif 201"}));

    // A store that fails after a redirect is told with the name first given.
    CopyURLToFilePlain(nginx.Url("/src/pic.gif").c_str(), nginx.Url("/away/pic.gif").c_str(), nullptr, nullptr);
    Settle();
    // Comparing the whole list also proves that the first copy, with its redirect and its 401,
    // raised no error box.
    EXPECT_EQ(Errors(), std::vector<std::string>{"Cannot write to " + nginx.Url("/away/pic.gif") + "."});
}

TEST_F(Copies, WhatCannotBeReadOrWrittenIsToldAndAManifestStaysOutOfASitebox) {
    NginxServer nginx(StoreLines(UserFile(folder_)));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("src/pic.gif", Gif());
    nginx.Put("site/document.qdx", "SITEBOX\n");
    Sitebox* box = HandMadeSitebox("box");
    struct Case {
        std::string source;
        std::string destination;
        Sitebox* sitebox;
        std::string error;
    };
    // Three ways to fail: the source is missing, so the message names the source; the store is
    // refused, so it names the destination; a manifest is readable but not allowed in a Sitebox,
    // so neither address is named.
    const Case cases[] = {
        {nginx.Url("/src/missing.gif"), folder_.Path("box/missing.gif"), box,
         "Cannot read " + nginx.Url("/src/missing.gif") + "."},
        {nginx.Url("/src/pic.gif"), nginx.Url("/ro/pic.gif"), nullptr, "Cannot write to " + nginx.Url("/ro/pic.gif") + "."},
        {nginx.Url("/site/document.qdx"), folder_.Path("box/other.qdx"), box, "Cannot copy this into a Sitebox."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Error boxes pile up over the cases, so each case counts from the number before it and
        // expects exactly one more.
        size_t before = Errors().size();
        CopyURLToFilePlain(c.source.c_str(), c.destination.c_str(), c.sitebox, nullptr);
        Settle();
        ASSERT_EQ(Errors().size(), before + 1);
        EXPECT_EQ(Errors().back(), c.error);
    }
    // The two cases given this box both failed, so its list has to be as empty as when it was
    // made.
    EXPECT_EQ(box->firstPage, nullptr) << "no page entered";
    EXPECT_EQ(folder_.Read("box/other.qdx"), "");
}

TEST_F(Copies, ACopyIntoASiteboxBecomesAMemberPageOfItsType) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("src/pic.gif", Gif());
    nginx.Put("src/index.htm", "<P>new home");
    Sitebox* box = HandMadeSitebox("box", {"index.htm"});
    // Kept to compare by address later: storing over index.htm must reuse this record, not replace
    // it or add a second one.
    SiteboxPage* index = box->firstPage;
    // This copy and the next are both started before Settle, so they may be under way at the same
    // time in the same Sitebox.
    CopyURLToFilePlain(nginx.Url("/src/pic.gif").c_str(), folder_.Path("box/pic.gif").c_str(), box, nullptr);
    // A valid name the Sitebox has already is stored over without a question.
    CopyURLToFilePlain(nginx.Url("/src/index.htm").c_str(), folder_.Path("box/index.htm").c_str(), box, nullptr);
    Settle();
    EXPECT_EQ(folder_.Read("box/pic.gif"), Gif());
    EXPECT_EQ(folder_.Read("box/index.htm"), "<P>new home");
    SiteboxPage* pic = SiteboxFindPage(box, "pic.gif");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(std::string(pic->mimeType), "image/gif");
    EXPECT_TRUE(pic->flags & SITEBOX_PAGE_MEMBER);
    EXPECT_EQ(SiteboxFindPage(box, "index.htm"), index) << "the same page";
    EXPECT_TRUE(box->flags & SITEBOX_DIRTY);
    // The test opens no page itself, so a Doc with this address can only come from the copy.
    EXPECT_NE(DocFindURL(folder_.Path("box/index.htm").c_str(), "", nullptr), nullptr)
        << "an HTML page is read for its links";
    EXPECT_EQ(app_->script().unused(), 0u);
}

TEST_F(Copies, AnInvalidNameIsAskedAgainWithAValidFreeForm) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("src/INDEX.HTML", "<P>page");
    struct Case {
        std::vector<std::string> pages;  // of the Sitebox
        std::string proposed;
        std::string answer;              // "" for Cancel
        std::string stored;              // the file written, "" for none
    };
    // INDEX.HTML does not fit short names, so index.htm is proposed, or index0.htm when the
    // Sitebox has that already. The third case shows that a typed answer is brought into form too:
    // Mine.htm is stored as mine.htm.
    const Case cases[] = {
        {{}, "index.htm", "index.htm", "index.htm"},
        {{"index.htm"}, "index0.htm", "index0.htm", "index0.htm"},
        {{"index.htm"}, "index0.htm", "Mine.htm", "mine.htm"},
        {{"index.htm"}, "index0.htm", "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed + " " + c.answer);
        // A new box and folder for each case, box0 to box3, so a page stored by one case does not
        // count as taken in the next.
        Sitebox* box = HandMadeSitebox("box" + std::to_string(n++), c.pages);
        std::string shown, title;
        // The answer is queued before the copy starts, because the dialog comes up while Settle
        // runs. The function writes to shown and title by reference; if no dialog came they would
        // stay empty and fail the checks below.
        app_->script().dialog(
            [&](WINDOW dlg) {
                title = kittest::text(dlg);
                shown = kittest::text(xvt_win_get_ctl(dlg, MSG_BOX_ENTRY));
                // Types only when the answer differs from the proposal, so the first two cases
                // accept the name exactly as the dialog offers it.
                if (!c.answer.empty() && c.answer != shown)
                    kittest::type_text(xvt_win_get_ctl(dlg, MSG_BOX_ENTRY), QString::fromStdString(c.answer));
                testsupport::ClickButton(dlg, c.answer.empty() ? "Cancel" : "OK");
            },
            MSG_BOX_DIALOG);
        std::string base = box->base;
        CopyURLToFilePlain(nginx.Url("/src/INDEX.HTML").c_str(), (base + "/INDEX.HTML").c_str(), box, nullptr);
        Settle();
        EXPECT_EQ(app_->script().unused(), 0u);
        EXPECT_EQ(title, "Invalid Name");
        EXPECT_EQ(shown, c.proposed);
        if (c.stored.empty()) {
            // After Cancel the proposed name must not have been entered either.
            EXPECT_EQ(SiteboxFindPage(box, "index0.htm"), nullptr);
        } else {
            EXPECT_EQ(ReadFile(base + "/" + c.stored), "<P>page");
            EXPECT_NE(SiteboxFindPage(box, c.stored.c_str()), nullptr);
        }
    }
}

TEST_F(Copies, TakenNamesAreVariedBeforeTheExtensionUntilAllAreTaken) {
    struct Case {
        const char* name;
        int kind;
        std::vector<std::string> taken;
        const char* proposed;
    };
    // Digits are added in order while the name grows: page0, page01, page012, page0123. With eight
    // characters before the dot the last one is changed instead, giving page0124. INDEX.HTML is
    // first turned into index.htm and then found taken. In longer-name the last letter gives way
    // to 0, and without an extension the digit goes at the end.
    const Case cases[] = {
        {"page.htm", 0, {}, "page.htm"},
        {"page.htm", 0, {"page.htm"}, "page0.htm"},
        {"page.htm", 0, {"page.htm", "page0.htm", "page01.htm", "page012.htm"}, "page0123.htm"},
        {"page.htm", 0, {"page.htm", "page0.htm", "page01.htm", "page012.htm", "page0123.htm"}, "page0124.htm"},
        {"INDEX.HTML", 0, {"index.htm"}, "index0.htm"},
        {"longer-name.html", 2, {"longer-name.html"}, "longer-nam0.html"},
        {"noext", 0, {"noext"}, "noext0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> taken(c.taken.begin(), c.taken.end());
        EXPECT_EQ(LoadValidNameCandidate(c.name, c.kind, [&](const char* n) { return taken.count(n) > 0; }),
                  c.proposed);
    }
    // Every variation taken: the last one is proposed as it stands.
    EXPECT_EQ(LoadValidNameCandidate("page.htm", 0, [](const char*) { return true; }), "page012z.htm");
}

TEST_F(Copies, WithEveryVariationTakenThePromptShowsTheLastAndCancelEndsTheCopy) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("src/Page.HTML", "<P>page");
    // The name and all 37 of its variations, as the proposal tries them.
    std::vector<std::string> pages;
    // The callback says every name is taken and notes it down, so the list comes from the code
    // under test and not from a copy of its rules.
    std::string last = LoadValidNameCandidate("page.htm", 0, [&](const char* n) {
        pages.push_back(n);
        return true;
    });
    pages.push_back(last);
    ASSERT_EQ(pages.size(), 38u);
    // With every variation in the Sitebox there is no free name left to propose, yet the prompt
    // must still come up, showing the last one.
    Sitebox* box = HandMadeSitebox("full", pages);
    std::string shown;
    testsupport::AnswerNextPrompt(*app_, "", "Cancel", &shown);
    CopyURLToFilePlain(nginx.Url("/src/Page.HTML").c_str(), folder_.Path("full/Page.HTML").c_str(), box, nullptr);
    Settle();
    EXPECT_EQ(shown, "page012z.htm");
    EXPECT_EQ(nginx.AnswersOnceLogged(1), std::vector<std::string>{"GET /src/Page.HTML 200"}) << "nothing stored";
    EXPECT_EQ(app_->script().unused(), 0u);
}

TEST_F(Copies, TheClipboardFileCarriesTheTypeFromOneSiteboxToAnother) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("one/pic.gif", Gif());
    Sitebox* first = HandMadeSitebox("first");
    Sitebox* second = HandMadeSitebox("second");
    // Given a Sitebox although the file does not go into it; the check on firstPage below holds
    // the copy to that.
    EXPECT_EQ(LoadCopyToClipFile(nginx.Url("/one/pic.gif").c_str(), first), 1);
    Settle();
    char* clip = LoadClipFilePath();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(ReadFile(clip), Gif());
    struct stat st{};
    ASSERT_EQ(stat(clip, &st), 0);
    // The transfer file may hold a page that needed a login, so other users of the machine get no
    // access to it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The path is handed over to the caller, who has to free it.
    MemFree(clip);
    // The type may be null, and building a std::string from null is undefined, so an empty string
    // stands in for it.
    EXPECT_EQ(std::string(LoadClipType() ? LoadClipType() : ""), "image/gif");
    EXPECT_EQ(first->firstPage, nullptr) << "the transfer file is no page of the Sitebox";

    // The name has no extension, so image/gif can only come from the type remembered when the
    // clipboard file was written.
    std::string target = std::string(second->base) + "/pasted";
    EXPECT_EQ(LoadPasteFromClipFile(target.c_str(), second), 1);
    Settle();
    EXPECT_EQ(ReadFile(target), Gif());
    SiteboxPage* page = SiteboxFindPage(second, "pasted");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::string(page->mimeType), "image/gif") << "not the type of its name";
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
