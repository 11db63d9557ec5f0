/*
 * Loads Siteboxes by name from a temporary folder and from a local nginx, and checks what comes
 * back, its base and its place in the list of open Siteboxes. The same manifest text serves both
 * sources, so a single dump is the expected answer for either. Failed loads are checked through
 * that list too, as it must hold just what was open before. The list outlives a single test, so
 * the fixture clears it at the end of each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/crud.h"
#include "lib/crudtask.h"
#include "sitebox/services.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/siteboxdump.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::NginxServer;

const char kManifest[] =
    "pelidoc 1.0\ngraph=0\nnametype=1\ntitle=Loaded\nstyle=\ntemplate=\nPages:\n"
    "\"index.htm\" Up=\"\" Style=\"\" Title=\"Home\" 1\nGhosts:\nRefs:\n\"index.htm\"\n";
const char kDump[] =
    "graph=0 nametype=1 title=Loaded style=- template=-\nmember index.htm title=Home type=text/html up=- style=-\n";

// The folder answers with its manifest, with or without its '/'.
const char kSiteboxServer[] =
    "location /site/ { index document.qdx; }\n"
    "location = /site { rewrite ^ /site/document.qdx last; }\n";

class SiteboxLoading : public ::testing::Test {
protected:
    void TearDown() override {
        // Whatever is still queued runs first, while the Siteboxes it may refer to exist.
        CrudRunAll();
        SiteboxFreeAll();
    }

    testsupport::NetworkPrefs prefs_;
};

}  // namespace

TEST_F(SiteboxLoading, AFolderItsSlashOrItsManifestLoadsTheSitebox) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    NginxServer nginx(kSiteboxServer);
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/document.qdx", kManifest);
    struct Case {
        std::string name;
        std::string base;
    };
    const std::string local = folder / "site";
    const std::string served = nginx.Url("/site");
    // A base has neither the closing slash nor the manifest's name: "/site", "/site/" and
    // "/site/document.qdx" all give "/site".
    const Case cases[] = {
        {local, local}, {local + "/", local}, {local + "/document.qdx", local},
        {served, served}, {served + "/", served}, {served + "/document.qdx", served},
    };
    for (const Case& c : cases) {
        Sitebox* box = SiteboxLoadSync(c.name.c_str(), nullptr);
        ASSERT_NE(box, nullptr) << c.name << "\n" << nginx.Log();
        EXPECT_EQ(std::string(box->base), c.base) << c.name;
        EXPECT_EQ(box->flags & (SITEBOX_LOADED | SITEBOX_DIRTY | SITEBOX_CORRUPTED), SITEBOX_LOADED) << c.name;
        EXPECT_EQ(testsupport::SiteboxDump(box), kDump) << c.name;
        EXPECT_EQ(SiteboxListHead(), box);
        EXPECT_EQ(SiteboxLoadSync(c.name.c_str(), nullptr), box) << "an open Sitebox is not fetched again";
        // The next spelling has the same base, so a Sitebox left open could answer it without a
        // fetch.
        SiteboxDelete(box);
    }
    // Twelve loads leave three requests: local names ask the server nothing, and neither does the
    // second load of a round. "/site" answers 200 itself, because the rewrite is internal and
    // sends no redirect.
    EXPECT_EQ(nginx.AnswersOnceLogged(3),
              (std::vector<std::string>{"GET /site 200", "GET /site/ 200", "GET /site/document.qdx 200"}));
}

TEST_F(SiteboxLoading, AManifestThatCannotBeReadLoadsNothing) {
    testsupport::TempFolder folder;
    folder.MakeDir("plain");
    folder.Write("bad/document.qdx", "pelidoc 9\n");
    NginxServer nginx(kSiteboxServer);
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/document.qdx", "<HTML>not a manifest</HTML>\n");
    // An open Sitebox to compare with: it must stay alone in the list, which shows that a failed
    // load leaves no half-made one behind.
    Sitebox* open = SiteboxNew("http://example.org/open");
    const std::string cases[] = {
        folder / "missing", folder / "plain", folder / "bad", nginx.Url("/nothing/"), nginx.Url("/site/"),
    };
    for (const std::string& name : cases) {
        EXPECT_EQ(SiteboxLoadSync(name.c_str(), nullptr), nullptr) << name;
        EXPECT_EQ(SiteboxListHead(), open) << name;
        EXPECT_EQ(open->next, nullptr) << name;
    }
    EXPECT_EQ(SiteboxLoad(nullptr, nullptr, 1), nullptr);
}

TEST_F(SiteboxLoading, LoadForURLLoadsTheFolderOfAPage) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    Sitebox* box = SiteboxLoadForURL((folder / "site/index.htm").c_str(), nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->base), folder / "site");
    // No other.htm was written; the folder alone decides, and it is open already.
    EXPECT_EQ(SiteboxLoadForURL((folder / "site/other.htm").c_str(), nullptr), box);
    EXPECT_EQ(SiteboxLoadForURL("http://127.0.0.1:9", nullptr), nullptr) << "no folder: nothing is asked";
    EXPECT_EQ(CrudRunQueue()->kind, CRUD_SENTINEL);
}
