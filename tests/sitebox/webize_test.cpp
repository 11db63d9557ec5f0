// Webize of a local folder and of a place nginx serves: the Sitebox its
// listing makes, the pages fetched and scanned one at a time, the broken
// links left as ghosts, and a Sitebox made again from its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/tasks.h"
#include "res/resources.h"
#include "sitebox/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/passes.h"
#include "tests/support/questions.h"
#include "tests/support/siteboxdump.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::NginxServer;
using testsupport::TempFolder;

// Each link has a different fate: a.html is a listed page, missing.html exists nowhere and becomes
// a ghost, pic.gif is listed but is not HTML, and sub/x.html lies a folder deeper and so is
// external.
const char kIndex[] =
    "<title>Home</title><p><a href=a.html>A</a> <a href=missing.html>M</a> <img src=pic.gif> "
    "<a href=sub/x.html>S</a>";
// The rel=UP link gives this page its Up page, index.html. In the link to b.html the part after #
// is dropped, since a link joins pages and not places within them.
const char kA[] =
    "<head><title>A page</title><link rel=UP href=index.html></head>"
    "<p><a href=index.html>home</a> <a href=\"b.html#part\">b</a>";
// A second page with the same broken link, so that the one ghost has two referrers.
const char kB[] = "<title>B</title><p><a href=missing.html>again</a>";

// What every peer's Sitebox holds, page by page in name order.
const std::vector<std::string> kPages = {
    "ghost missing.html title=- type=text/html up=- style=-\n",
    "member a.html title=A page type=text/html up=index.html style=-\n  4 index.html\n  0 b.html\n",
    "member b.html title=B type=text/html up=- style=-\n  0 missing.html\n",
    "member index.html title=Home type=text/html up=- style=-\n"
    "  4 a.html\n  0 missing.html\n  2 pic.gif\n  0 sub/x.html\n",
    "member notes.txt title=- type=text/plain up=- style=-\n",
    "member pic.gif title=- type=image/gif up=- style=-\n",
};

// The served place: its listing answers BROWSE (nginx 1.22 gives the file to
// BROWSE and the index to GET), a listed page answers 404, another 401, and
// another place lists itself as plain text.
std::string ServerLines(const std::string& users) {
    // A BROWSE request is answered with 405 inside the server, and error_page turns that into a
    // 200 with the .listing file. The empty types block switches off the choice by file name, so
    // default_type alone decides what kind of listing the client sees. The argument is the path of
    // the password file; tests that do not ask for the guarded page pass /dev/null.
    return "location = /site/ { if ($request_method = BROWSE) { return 405; } error_page 405 =200 /site/.listing; }\n"
           "location = /site/.listing { types { } default_type application/x-pelibrowse; }\n"
           "location = /site/gone.html { return 404; }\n"
           "location = /site/secret.html { auth_basic \"Members\"; auth_basic_user_file " + users + "; }\n"
           "location = /plain/ { if ($request_method = BROWSE) { return 405; } error_page 405 =200 /plain/.listing; }\n"
           "location = /plain/.listing { types { } default_type text/plain; }\n";
}

// One "type name" pair a line, mixed with lines that must not become pages: the two folder
// entries, the manifest, a copy of a manifest typed as plain text, and a line with no blank. The
// line for notes.txt ends in a carriage return, which must not become part of the name.
const char kListing[] =
    "text/html index.html\napplication/x-pelidir .\napplication/x-pelidir ..\ntext/html a.html\n"
    "text/html b.html\ntext/plain x.qdx.bak\napplication/x-pelidoc document.qdx\ntext/html gone.html\n"
    "text/html secret.html\nimage/gif pic.gif\ntext/plain notes.txt\r\nnoblank\n";

// The writing is left to the caller's function, so the served place and the local folder get the
// same bytes and can be held to the same expected pages.
void WriteSite(const std::function<void(const std::string&, const std::string&)>& put) {
    put("index.html", kIndex);
    put("a.html", kA);
    put("b.html", kB);
    put("pic.gif", "GIF89a");
    put("notes.txt", "notes\n");
    put("x.qdx.bak", "pelidoc 1.0\n");
}

// External pages are left out, and the rest is sorted because the order in which a folder lists
// its files is not the same for every peer. A test that cares about the home page looks at
// firstPage itself.
std::vector<std::string> SortedPages(const Sitebox* box) {
    std::vector<std::string> pages;
    for (const SiteboxPage* p = box->firstPage; p; p = p->next)
        if (!(p->flags & SITEBOX_PAGE_EXTERNAL)) pages.push_back(testsupport::SiteboxDumpPage(p));
    std::sort(pages.begin(), pages.end());
    return pages;
}

// In linksIn the page of a link is the one it comes from, so these are the names of the pages that
// link here. They are sorted so that the order of scanning does not matter.
std::vector<std::string> Referrers(const SiteboxPage* page) {
    std::vector<std::string> names;
    for (const SiteboxLink* l = page->linksIn; l; l = l->next) names.emplace_back(l->page->name);
    std::sort(names.begin(), names.end());
    return names;
}

// The sentinel closes the run queue, so meeting it at the head means that no request is left.
bool Idle() { return CrudRunQueue()->kind == CRUD_SENTINEL; }

class Webize : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        CrudStartPump();
    }
    void TearDown() override {
        // A test that failed halfway may leave requests behind. The loop reads c->next after the
        // abort, so it relies on an aborted entry staying in the queue until CrudRunAll finishes
        // it. Only then are the Docs and Siteboxes freed, which a running request might still use.
        for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) CrudAbort(c);
        CrudRunAll();
        DocReset();
        SiteboxFreeAll();
    }
    // Webize of the place, run to its end.
    void Run(const std::string& place) {
        // The call only starts the work; listing, fetching and scanning go on in later passes. The
        // second line runs those until the queue is empty or the limit is reached.
        EXPECT_EQ(WebizeDirChosen(nullptr, place.c_str(), nullptr), 1) << place;
        EXPECT_TRUE(testsupport::PassUntil(Idle, 20)) << place;
    }

    testsupport::NetworkPrefs prefs_;
    kittest::App app;
};

}  // namespace

TEST_F(Webize, AFolderBecomesASiteboxOfItsFilesWithTheBrokenLinksAsGhosts) {
    TempFolder users;
    users.Write("users", "member:{PLAIN}secret\n");
    NginxServer nginx(ServerLines(users / "users"));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    WriteSite([&](const std::string& name, const std::string& bytes) { nginx.Put("site/" + name, bytes); });
    nginx.Put("site/.listing", kListing);
    TempFolder local;
    WriteSite([&](const std::string& name, const std::string& bytes) { local.Write("site/" + name, bytes); });
    // The same checks run over a local folder and over the served place. The served listing names
    // two more pages that cannot be fetched, and these are added to the expected ones.
    struct Case {
        std::string place;  // as chosen
        std::string base;
        std::vector<std::string> more;  // pages only this peer lists
    };
    const Case cases[] = {
        {local / "site", local / "site", {}},
        {nginx.Url("/site/"), nginx.Url("/site"),
         {"member gone.html title=- type=text/html up=- style=-\n",
          "member secret.html title=- type=text/html up=- style=-\n"}},
    };
    for (const Case& c : cases) {
        Run(c.place);
        Sitebox* box = SiteboxFind(c.base.c_str());
        ASSERT_NE(box, nullptr) << c.place;
        EXPECT_STREQ(box->base, c.base.c_str());
        EXPECT_EQ(box->nameType, SITEBOX_NAMES_EXACT);
        std::vector<std::string> expected = kPages;
        expected.insert(expected.end(), c.more.begin(), c.more.end());
        // The extra pages were put at the end, so the list is sorted again to match the order
        // SortedPages gives.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedPages(box), expected) << c.place;
        EXPECT_TRUE(SiteboxPageIsHtml(box->firstPage)) << "an HTML page is home";
        // Both pages with the broken link must be found on the one ghost, which shows that the
        // second scan reused the entry made by the first.
        EXPECT_EQ(Referrers(SiteboxFindPage(box, "missing.html")), (std::vector<std::string>{"b.html", "index.html"}));
        EXPECT_EQ(SiteboxFindPage(box, "sub/x.html")->flags & SITEBOX_PAGE_EXTERNAL, SITEBOX_PAGE_EXTERNAL);
        for (const char* never : {".", "..", "document.qdx", "x.qdx.bak", "noblank"})
            EXPECT_EQ(SiteboxFindPage(box, never), nullptr) << never;
        EXPECT_TRUE(testsupport::SiteboxLinksConsistent(box));
        EXPECT_TRUE(box->flags & SITEBOX_DIRTY) << "to be saved by the user";
        EXPECT_EQ(DocFirst(), nullptr) << "no fetched page is kept open";
        // Each run ends with its own Sitebox deleted, after the checks that need it.
        SiteboxDelete(box);
    }
    // Each run shows its Sitebox in a window.
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
    // The folder itself is asked for its manifest, then listed; every HTML
    // page is fetched once, in list order; the 401 is taken as the page's
    // answer while no credential prompt exists.
    EXPECT_EQ(nginx.AnswersOnceLogged(7),
              (std::vector<std::string>{"GET /site/ 200", "BROWSE /site/ 200", "GET /site/index.html 200",
                                        "GET /site/a.html 200", "GET /site/b.html 200", "GET /site/gone.html 404",
                                        "GET /site/secret.html 401"}));
}

TEST_F(Webize, APageOpenInAWindowIsScannedAsItStandsThere) {
    NginxServer nginx(ServerLines("/dev/null"));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/.listing", "text/html index.html\ntext/html a.html\n");
    nginx.Put("site/index.html", kIndex);
    nginx.Put("site/a.html", kA);
    // The open page differs from the served one.
    std::string url = nginx.Url("/site/index.html");
    HtmlDoc* parsed = HtmlParseBytes("<title>Changed</title><p><a href=memory.html>m</a>", url.c_str());
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    // The modified flag stands for changes the user has not saved. Fetching the page again would
    // lose them, so the flag is checked again after the run.
    doc->flags |= DOC_LOADED | DOC_MODIFIED;
    Run(nginx.Url("/site/"));
    Sitebox* box = SiteboxFind(nginx.Url("/site").c_str());
    ASSERT_NE(box, nullptr);
    // The title and the link to memory.html exist only in the open Doc; the served page has the
    // title Home and four other links. So this dump can come from no other source.
    EXPECT_EQ(testsupport::SiteboxDumpPage(SiteboxFindPage(box, "index.html")),
              "member index.html title=Changed type=text/html up=- style=-\n  0 memory.html\n");
    EXPECT_EQ(DocFindById(doc->id), doc) << "the open Doc stays";
    EXPECT_EQ(doc->sitebox, box);
    EXPECT_EQ(SiteboxFindPage(box, "index.html")->document, doc);
    EXPECT_TRUE(doc->flags & DOC_MODIFIED);
    // Three answers and none for index.html: the open page was used without asking the server,
    // while a.html, which is not open, was fetched as usual.
    EXPECT_EQ(nginx.AnswersOnceLogged(3),
              (std::vector<std::string>{"GET /site/ 200", "BROWSE /site/ 200", "GET /site/a.html 200"}));
}

TEST_F(Webize, AListingOfAnotherKindOrNoneFindsNoDirectory) {
    NginxServer nginx(ServerLines("/dev/null"));
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("plain/.listing", "text/html index.html\n");
    nginx.Put("plain/index.html", kIndex);
    TempFolder local;
    // Four ways to be no directory: a listing typed as plain text, a place the server does not
    // have, a local file instead of a folder, and a local path that does not exist.
    const std::string cases[] = {nginx.Url("/plain/"), nginx.Url("/nothing/"), local.Write("file.html", kIndex),
                                 local / "missing"};
    for (const std::string& place : cases) {
        Run(place);
        EXPECT_EQ(SiteboxListHead(), nullptr) << place;
    }
    // The parentheses build a vector of four equal texts, one for each case. Braces would make a
    // list of the arguments instead.
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), std::vector<std::string>(std::size(cases), "Can't find directory"));
    EXPECT_EQ(DocFirst(), nullptr);
}

TEST_F(Webize, ASiteboxMadeAgainKeepsPlacedPagesAndDropsGoneOnesNothingLinksTo) {
    TempFolder folder;
    // The manifest knows three pages, but only index.htm is still on disk with them gone or new
    // beside it. Its entry ends in 120 64, the place it must still have after the run; the other
    // two have none.
    folder.Write("site/document.qdx",
                 "pelidoc 1.0\ngraph=1\nnametype=2\ntitle=Kept\nstyle=\ntemplate=\nPages:\n"
                 "\"index.htm\" Up=\"\" Style=\"\" Title=\"Old home\" 1 120 64\n"
                 "\"old.htm\" Up=\"\" Style=\"\" Title=\"Old\" 1\n"
                 "\"kept.htm\" Up=\"index.htm\" Style=\"\" Title=\"Kept\" 1\n"
                 "Ghosts:\nRefs:\n\"index.htm\"\n\t0 \"old.htm\"\n\t0 \"kept.htm\"\n");
    // The new home page still links to kept.htm but no longer to old.htm. As neither file exists
    // now, this one link decides which of the two survives as a ghost.
    folder.Write("site/index.htm", "<title>New home</title><p><a href=kept.htm>k</a>");
    folder.Write("site/new.htm", "<head><title>New</title><link rel=UP href=kept.htm></head><p>n");
    const std::string place = folder / "site";
    Sitebox* box = SiteboxLoadSync(place.c_str(), nullptr);
    ASSERT_NE(box, nullptr);
    // The record is made before the run, so that the run finds a window record on the Sitebox and
    // its closing status text can be read below.
    SiteboxWin* record = SiteboxWinNew(box);
    // Taken before the cancelled run, so that a change made before the question is answered would
    // show.
    std::string before = testsupport::SiteboxDump(box);

    // Cancel keeps the Sitebox as it was, and lists nothing.
    testsupport::AnswerNextQuestion(app, "Cancel");
    EXPECT_EQ(WebizeDirChosen(nullptr, place.c_str(), nullptr), 0);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(testsupport::SiteboxDump(box), before);

    testsupport::AnswerNextQuestion(app, "Regenerate");
    // The final slash makes the place differ from the base as text; it must still be recognized as
    // the Sitebox that is open.
    Run(place + "/");
    // The same object is filled again, not replaced, so pointers held by its window stay good.
    ASSERT_EQ(SiteboxFind(place.c_str()), box);
    // old.htm is gone, and kept.htm has fallen from member to ghost but keeps its title from the
    // manifest. new.htm was found on disk and takes its Up page from its own head, which is a
    // second reference to kept.htm.
    EXPECT_EQ(testsupport::SiteboxDump(box, true),
              "graph=1 nametype=2 title=Kept style=- template=-\n"
              "member index.htm title=New home type=text/html up=- style=- at 120,64\n  0 kept.htm\n"
              "member new.htm title=New type=text/html up=kept.htm style=-\n"
              "ghost kept.htm title=Kept type=text/html up=- style=-\n");
    // One question for the cancelled run and one for the regenerated one.
    EXPECT_EQ(app.script().shown().size(), 2u);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), std::vector<std::string>()) << "its window is there";
    EXPECT_STREQ(record->statusText, "Webization complete");
    EXPECT_TRUE(testsupport::SiteboxLinksConsistent(box));
}

TEST_F(Webize, AFolderWithoutPagesIsCompleteOnceListed) {
    TempFolder folder;
    folder.Write("pics/one.gif", "GIF89a");
    folder.Write("pics/two.txt", "two");
    const std::string place = folder / "pics";
    Sitebox* box = SiteboxNew(place.c_str());
    SiteboxWin* record = SiteboxWinNew(box);
    // The folder already belongs to an open Sitebox, even though that has no pages yet, so the
    // question comes here too.
    testsupport::AnswerNextQuestion(app, "Regenerate");
    EXPECT_EQ(WebizeDirChosen(nullptr, place.c_str(), nullptr), 1);
    // The listing is answered within the pass that asks for it; nothing follows.
    TaskRunRound();
    EXPECT_TRUE(Idle());
    // Usually the end comes after the last HTML page is scanned. Here there is none to fetch, so
    // the listing itself has to bring the run to its end; otherwise the status would never say so.
    EXPECT_STREQ(record->statusText, "Webization complete");
    std::vector<std::string> pages = SortedPages(box);
    EXPECT_EQ(pages, (std::vector<std::string>{"member one.gif title=- type=image/gif up=- style=-\n",
                                               "member two.txt title=- type=text/plain up=- style=-\n"}));
}

TEST_F(Webize, ARunWhoseSiteboxOrPageGoesMeanwhileEndsThere) {
    // Two places, so that no reply of the first run is taken from the cache.
    NginxServer nginx(ServerLines("/dev/null") +
                      "location = /again/ { if ($request_method = BROWSE) { return 405; } "
                      "error_page 405 =200 /again/.listing; }\n"
                      "location = /again/.listing { types { } default_type application/x-pelibrowse; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    for (const char* place : {"site", "again"}) {
        nginx.Put(std::string(place) + "/.listing", "text/html index.html\ntext/html a.html\ntext/html b.html\n");
        nginx.Put(std::string(place) + "/index.html", kIndex);
        nginx.Put(std::string(place) + "/a.html", kA);
        nginx.Put(std::string(place) + "/b.html", kB);
    }
    // The Sitebox deleted while its home page is fetched; then the home page
    // removed while it is fetched.
    for (const char* place : {"site", "again"}) {
        const std::string base = nginx.Url(std::string("/") + place);
        EXPECT_EQ(WebizeDirChosen(nullptr, (base + "/").c_str(), nullptr), 1);
        // The Sitebox appears once the listing has been read, so the passes stop here with the run
        // still going on. Run would be of no use in this test, since it goes on to the end.
        ASSERT_TRUE(testsupport::PassUntil([&] { return SiteboxFind(base.c_str()) != nullptr; }));
        Sitebox* box = SiteboxFind(base.c_str());
        ASSERT_FALSE(Idle()) << "the first page is being fetched";
        // The request at the head of the queue must be the fetch of the home page. Without this
        // check the Sitebox or the page might be removed at another stage, and the test would
        // prove something else.
        ASSERT_STREQ(CrudRunQueue()->url, (base + "/index.html").c_str());
        bool deleted = std::string(place) == "site";
        // In the first place the whole Sitebox goes, in the second only the page being fetched.
        // The reply then finds nobody to take it, and the run must stop without touching what was
        // freed.
        if (deleted)
            SiteboxDelete(box);
        else
            SiteboxRemovePage(box, SiteboxFindPage(box, "index.html"), 1);
        ASSERT_TRUE(testsupport::PassUntil(Idle, 20));
        EXPECT_EQ(DocFirst(), nullptr);
        // The Sitebox may be looked at only in the second case; in the first it has been freed.
        if (!deleted) {
            EXPECT_EQ(SiteboxFindPage(box, "index.html"), nullptr);
            // The a.html served here has two links in its text, so an empty linksOut means that it
            // was never scanned.
            EXPECT_EQ(SiteboxFindPage(box, "a.html")->linksOut, nullptr) << "the run ended before a.html";
        }
    }
    // Three answers for each place: two for the folder and one for the home page. a.html and
    // b.html are listed in both but never asked for, which shows that the run really ended and did
    // not just lose its result.
    EXPECT_EQ(nginx.AnswersOnceLogged(6),
              (std::vector<std::string>{"GET /site/ 200", "BROWSE /site/ 200", "GET /site/index.html 200",
                                        "GET /again/ 200", "BROWSE /again/ 200", "GET /again/index.html 200"}));
}
