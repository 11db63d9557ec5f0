/*
 * Checks what a load turns into when the page asked for does not exist: an empty, editable Doc,
 * entered into its Sitebox if it has one. The first test goes through SubmitURL; the others hand
 * LoadNewPage a made-up 404 through MakeNewPage, so the page itself is never requested from a
 * server. If the manifest or the stationery is still to be fetched, the window must keep its old
 * Doc until Settle has run the tasks and requests to their end. The new Doc is then read through
 * Shown, which asks the window for its current view.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/win.h"
#include "lib/crudtask.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using testsupport::NginxServer;
using testsupport::TempFolder;

// The one page, index.htm, later proves that the manifest was really read. An empty argument
// leaves the template line blank, which stands for no stationery.
std::string Manifest(const std::string& stationery) {
    return "pelidoc 1.0\ngraph=0\nnametype=1\ntitle=Site\nstyle=\ntemplate=" + stationery +
           "\nPages:\n\"index.htm\" Up=\"\" Style=\"\" Title=\"Home\" 1\nGhosts:\nRefs:\n";
}

// Manifests moved elsewhere, as a server may answer for them.
const char kMovedLines[] = "location = /old/document.qdx { return 302 /moved/document.qdx; }\n";

class NewPages : public ::testing::Test {
protected:
    // Docs, styles and the record of asked servers live outside the fixture, so they are reset
    // here instead of being taken as the last test left them.
    void SetUp() override {
        app_ = std::make_unique<kittest::App>();
        ResRegisterAll();
        DocReset();
        StyleInit(nullptr);
        LoadResetAskedServers();
    }
    // Pending tasks run while the app, windows and Docs still exist; the app then goes before the
    // Docs and styles that its windows use.
    void TearDown() override {
        RunTasks();
        windows_.clear();
        app_.reset();
        SiteboxFreeAll();
        DocReset();
        StyleFreeAll();
        KitResClearStrings();
    }
    PageView* NewView() {
        Doc* blank = DocCreateEmpty("blank.htm", "", nullptr, nullptr);
        // No load ever runs for this Doc, so it is marked as loaded by hand.
        blank->flags |= DOC_LOADED;
        WINDOW win = PageWinOpen(blank);
        windows_.push_back(win);
        return PageWinViewOf(win);
    }
    // A load may give the window another view. The window is found through the view passed in, so
    // that one must still exist.
    static PageView* Shown(PageView* view) { return PageWinViewOf(view->window); }
    static void Settle() {
        RunTasks();
        // The wait happens only after a pass that got nothing done. The bound of 4000 rounds makes
        // a request that never ends fail the test instead of hanging it.
        for (int i = 0; i < 4000 && CrudActiveCount() != 0; ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
        // Requests that ended above may have left tasks behind, so these run once more.
        RunTasks();
    }
    // What a load of the URL leaves for the new page: its context and a 404.
    static void MakeNewPage(PageView* view, const std::string& url, const char* xPeliDoc, uint16_t flags = 0) {
        LoadContext* context = LoadContextNew(view, url.c_str());
        context->flags = flags;
        StoredDocInfo info;
        info.status = 404;
        info.type = "text/html";
        // The manifest's file name in the test that has to fetch a Sitebox, and null in the
        // others.
        info.name = xPeliDoc;
        LoadNewPage(context, &info);
    }

    testsupport::NetworkPrefs prefs_;
    std::unique_ptr<kittest::App> app_;
    std::vector<WINDOW> windows_;
};

TEST_F(NewPages, APageInAPlainFolderIsNewUnmodifiedAndUntitledInTheWindowAskedFor) {
    TempFolder folder;
    PageView* view = NewView();
    WINDOW win = view->window;
    // The answer must be scripted before the load that asks; the zero from unused() below then
    // proves that the question came up.
    testsupport::AnswerNextQuestion(*app_, "OK");
    SubmitURL(folder.Path("fresh.htm").c_str(), view, 0, 0, 0, "title");
    RunTasks();
    EXPECT_EQ(app_->script().unused(), 0u);
    Doc* doc = Shown(view)->doc;
    EXPECT_EQ(Shown(view)->window, win);
    EXPECT_EQ(std::string(doc->url), folder.Path("fresh.htm"));
    // Modified and loading are part of the mask only so that their absence is checked too.
    EXPECT_EQ(doc->flags & (DOC_LOADED | DOC_EDITABLE | DOC_IS_NEW | DOC_MODIFIED | DOC_LOADING),
              DOC_LOADED | DOC_EDITABLE | DOC_IS_NEW);
    EXPECT_EQ(doc->title, nullptr);
    EXPECT_EQ(doc->sitebox, nullptr);
    EXPECT_EQ(doc->askedUrl, nullptr);
}

TEST_F(NewPages, AnUnopenedSiteboxIsFetchedBeforeThePageShows) {
    NginxServer nginx(kMovedLines);
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/document.qdx", Manifest(""));
    nginx.Put("moved/document.qdx", Manifest(""));
    nginx.Put("withstat/document.qdx", Manifest("stat.htm"));
    nginx.Put("withstat/stat.htm", "<TITLE>Stationery</TITLE><P>stationery");
    struct Case {
        const char* folder;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"site", {"GET /site/document.qdx 200"}},
        {"old", {"GET /old/document.qdx 302", "GET /moved/document.qdx 200"}},
        {"withstat", {"GET /withstat/document.qdx 200", "GET /withstat/stat.htm 200"}},
    };
    // Running total of requests over the cases: 1 after the first, 3 after the second, 5 after the
    // third. Each case compares only its own share at the end of the log.
    size_t logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        PageView* view = NewView();
        Doc* before = view->doc;
        std::string url = nginx.Url("/" + std::string(c.folder) + "/new.htm");
        MakeNewPage(view, url, "document.qdx");
        // MakeNewPage has returned, but the manifest has only been asked for.
        EXPECT_EQ(Shown(view)->doc, before) << "not shown before its Sitebox came";
        Settle();
        logged += c.requests.size();
        std::vector<std::string> answers = nginx.AnswersOnceLogged(logged);
        ASSERT_EQ(answers.size(), logged);
        EXPECT_EQ(std::vector<std::string>(answers.end() - long(c.requests.size()), answers.end()), c.requests);
        Doc* doc = Shown(view)->doc;
        ASSERT_NE(doc, before);
        EXPECT_EQ(std::string(doc->url), url);
        ASSERT_NE(doc->sitebox, nullptr);
        // The Sitebox is filed under the folder asked for, even in the case where its manifest
        // came by redirect from /moved.
        EXPECT_EQ(doc->sitebox, SiteboxFind(nginx.Url("/" + std::string(c.folder)).c_str()));
        EXPECT_NE(SiteboxFindPage(doc->sitebox, "index.htm"), nullptr) << "the manifest was read";
        EXPECT_NE(SiteboxFindPage(doc->sitebox, "new.htm"), nullptr) << "the page entered";
        // Unlike the page in a plain folder, one that belongs to a Sitebox starts out modified and
        // with a title.
        EXPECT_EQ(doc->flags & (DOC_LOADED | DOC_IS_NEW | DOC_MODIFIED), DOC_LOADED | DOC_IS_NEW | DOC_MODIFIED);
        EXPECT_NE(doc->title, nullptr) << "a default title";
    }
}

TEST_F(NewPages, AnOpenSiteboxsStationeryIsFetchedThenThePageShows) {
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("box/stat.htm", "<TITLE>Stationery</TITLE><P>stationery");
    // Made in memory, so the Sitebox counts as open and no manifest is requested, only the
    // stationery.
    Sitebox* box = SiteboxNew(nginx.Url("/box").c_str());
    box->stationery = StrDup("stat.htm");
    PageView* view = NewView();
    Doc* before = view->doc;
    MakeNewPage(view, nginx.Url("/box/new.htm"), nullptr);
    EXPECT_EQ(Shown(view)->doc, before);
    Settle();
    EXPECT_EQ(nginx.AnswersOnceLogged(1), std::vector<std::string>{"GET /box/stat.htm 200"});
    Doc* doc = Shown(view)->doc;
    ASSERT_NE(doc, before);
    EXPECT_EQ(doc->sitebox, box);
    EXPECT_EQ(std::string(doc->siteboxUrl), std::string(box->base));
    EXPECT_NE(DocFindURL(nginx.Url("/box/stat.htm").c_str(), "", nullptr), nullptr) << "the stationery's own Doc";
    EXPECT_NE(SiteboxFindPage(box, "new.htm"), nullptr);
    // Entering new.htm changed the Sitebox, so its manifest needs saving.
    EXPECT_TRUE(box->flags & SITEBOX_DIRTY);

    // A second page needs no fetch: the stationery is at hand.
    MakeNewPage(view, nginx.Url("/box/second.htm"), nullptr);
    EXPECT_EQ(std::string(Shown(view)->doc->url), nginx.Url("/box/second.htm")) << "shown at once";
    Settle();
    // Still one answer after everything has settled; another fetch of the stationery would have
    // made it two.
    EXPECT_EQ(nginx.AnswersOnceLogged(1).size(), 1u);
}

TEST_F(NewPages, AnOpenDocRefilledIsLaidOutAgain) {
    TempFolder folder;
    std::string path = folder.Write("page.htm", "<P>first words<P>second words");
    PageView* view = NewView();
    SubmitURL(path.c_str(), view, 0, 0, 0, "title");
    RunTasks();
    // The view is asked for again, since the load may have replaced the one NewView returned.
    PageView* shown = Shown(view);
    Doc* doc = shown->doc;
    ASSERT_EQ(std::string(doc->url), path);
    ASSERT_NE(shown->root, nullptr);
    // The address is that of a Doc already open, so that Doc is emptied in place and the pointer
    // held here stays good.
    MakeNewPage(shown, path, nullptr, LOAD_BACKGROUND);
    EXPECT_EQ(Shown(view)->doc, doc) << "the same Doc, refilled";
    ASSERT_NE(doc->root, nullptr);
    // The file had two paragraphs, so a root without a next sibling shows that the old content is
    // gone.
    EXPECT_EQ(doc->root->next, nullptr) << "one empty paragraph";
    EXPECT_NE(shown->root, nullptr) << "laid out again";
    EXPECT_TRUE(doc->flags & DOC_IS_NEW);
}

}  // namespace
