// A changed member page whose changes the user gives up is fetched back
// from where it is stored: the shown page takes the stored version again, a
// page no window shows leaves its Sitebox page and goes, a redirect moves
// its address, and the purges leave it alone while the fetch runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crudtask.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::string PageText(const std::string& title) {
    return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY><P>" + title + "</BODY></HTML>";
}

bool Idle() { return CrudRunQueue()->kind == CRUD_SENTINEL; }

// The program on one page, made by hand a changed member page of a Sitebox
// whose graph was scanned.
struct MemberPage {
    explicit MemberPage(const std::string& url) : run({url}, kPrefs) {
        window = run.TickUntilPageShown();
        if (!window) return;
        Doc* doc = PageWinViewOf(window)->doc;
        std::string base = url.substr(0, url.rfind('/'));
        box = SiteboxNew(base.c_str());
        page = SiteboxAddPage(box, NameLast(url.c_str()), nullptr, doc);
        doc->sitebox = box;
        doc->flags |= DOC_MODIFIED;
        doc->flags2 |= DOC2_LINKS_SCANNED;
        id = doc->id;
    }
    Doc* doc() const { return DocFindById(id); }
    ProgramRun run;
    WINDOW window = NULL_WIN;
    Sitebox* box = nullptr;
    SiteboxPage* page = nullptr;
    int64_t id = 0;
};

TEST(Refetch, GivingUpTheChangesOfAShownMemberPageFetchesTheStoredVersion) {
    testsupport::TempFolder folder;
    const std::string path = folder.Write("index.htm", PageText("First"));
    MemberPage member(path);
    ASSERT_TRUE(member.window);
    folder.Write("index.htm", PageText("Stored"));
    DocDiscardChanges(member.doc());
    ASSERT_TRUE(member.doc()->request);
    ASSERT_TRUE(member.run.TickUntil(Idle));
    Doc* doc = member.doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->title, "Stored");
    EXPECT_FALSE(doc->flags & DOC_MODIFIED);
    EXPECT_FALSE(doc->flags2 & DOC2_RELOAD_TO_DISCARD);
    EXPECT_EQ(doc->request, nullptr);
    EXPECT_EQ(PageWinViewOf(member.window)->doc, doc);
    // The Sitebox page no longer names it: its graph shows the stored page.
    EXPECT_EQ(member.page->document, nullptr);
}

TEST(Refetch, DontSaveAtTheWindowsCloseFetchesThePageBackAndClosesIt) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/index.html", PageText("Served"));
    MemberPage member(nginx.Url("/site/index.html"));
    ASSERT_TRUE(member.window);
    size_t answered = nginx.AnswersOnceLogged(1).size();
    testsupport::AnswerNextQuestion(member.run.app(), "Don't Save");
    kittest::close_box(member.window);
    ASSERT_TRUE(member.run.TickUntil([&] { return !kittest::valid(member.window) && Idle(); }));
    EXPECT_EQ(member.doc(), nullptr);
    EXPECT_EQ(member.page->document, nullptr);
    std::vector<std::string> answers = nginx.AnswersOnceLogged(answered + 1);
    ASSERT_GT(answers.size(), answered);
    EXPECT_EQ(answers.back().rfind("GET /site/index.html ", 0), 0u) << answers.back();
}

TEST(Refetch, ARedirectMovesTheDocsAddressAndThePurgesKeepItMeanwhile) {
    testsupport::NginxServer nginx("location = /site/old.html { return 301 /site/new.html; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/page.html", PageText("Old"));
    nginx.Put("site/new.html", PageText("New"));
    MemberPage member(nginx.Url("/site/page.html"));
    ASSERT_TRUE(member.window);
    // Its address moved on the server since it was loaded.
    Doc* doc = member.doc();
    MemFree(doc->url);
    doc->url = StrDup(nginx.Url("/site/old.html").c_str());
    // Unchanged, its window closed: a Doc no view shows, which the purges
    // would free, may not go under its fetch's completion.
    doc->flags &= uint16_t(~DOC_MODIFIED);
    kittest::close_box(member.window);
    member.run.app().run_pending();
    ASSERT_FALSE(kittest::valid(member.window));
    ASSERT_EQ(member.doc(), doc);
    ASSERT_EQ(doc->views, nullptr);
    ASSERT_TRUE(LoadReloadDocFetch(doc));
    DocPurgeUnused();
    EXPECT_EQ(DocPurgeMemory(2), 0);
    ASSERT_EQ(member.doc(), doc);
    ASSERT_TRUE(member.run.TickUntil(Idle));
    ASSERT_EQ(member.doc(), doc);
    EXPECT_EQ(std::string(doc->url), nginx.Url("/site/new.html"));
    EXPECT_STREQ(doc->title, "New");
}

TEST(Refetch, ADocClosedWhileItsFetchRunsLeavesTheReplyUnread) {
    testsupport::TempFolder folder;
    const std::string path = folder.Write("index.htm", PageText("First"));
    MemberPage member(path);
    ASSERT_TRUE(member.window);
    ASSERT_TRUE(LoadReloadDocFetch(member.doc()));
    DocClose(member.doc());
    EXPECT_TRUE(member.run.TickUntil(Idle));
    EXPECT_EQ(member.doc(), nullptr);
}

}  // namespace
