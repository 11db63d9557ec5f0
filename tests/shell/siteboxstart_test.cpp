// The program started on a Sitebox with "-load=home": the manifest is read
// and its home page shown in a page window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/htmldump.h"
#include "tests/support/nginx.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// The manifest calls its first page "Home" while the page file's own TITLE is "Welcome home", so a
// check of the title control tells which of the two was shown.
const char kManifest[] =
    "pelidoc 1.0\ngraph=1\nnametype=1\ntitle=Start box\nstyle=\ntemplate=\nPages:\n"
    "\"index.htm\" Up=\"\" Style=\"\" Title=\"Home\" 1\n\"about.htm\" Up=\"index.htm\" Style=\"\" Title=\"About\" 1\n"
    "Ghosts:\nRefs:\n\"index.htm\"\n\t0 \"about.htm\"\n\"about.htm\"\n";
const char kHome[] = "<HTML><HEAD><TITLE>Welcome home</TITLE></HEAD><BODY><P>The home page.</BODY></HTML>";

// The one page window once its Doc has loaded, or null.
PageView* LoadedPage() {
    // With no page window, or with two or more, the result is null, so a caller polling this keeps
    // waiting. wins[0] is read only when the count is exactly 1.
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    PageView* view = count == 1 ? PageWinViewOf(wins[0]) : nullptr;
    return view && view->doc && (view->doc->flags & DOC_LOADED) ? view : nullptr;
}

// A Doc may have a null url, and a std::string must not be built from null. The view itself must
// not be null, so callers test LoadedPage() first.
std::string Url(const PageView* view) { return view->doc->url ? view->doc->url : ""; }

}  // namespace

TEST(SiteboxStart, TheHomePageOfAFoldersManifestIsShown) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    const std::string home = folder.Write("site/index.htm", kHome);
    // The argument is the folder, not its document.qdx; the program has to find the manifest
    // inside it.
    ProgramRun run({"-load=home", folder / "site"}, kPrefs);
    // The && keeps Url from being handed null while the page is still loading.
    ASSERT_TRUE(run.TickUntil([&] { return LoadedPage() && Url(LoadedPage()) == home; }));
    WINDOW win = LoadedPage()->window;
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(win, PAGE_CTL_TITLE)), "Welcome home");
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(win, PAGE_CTL_LOCATION)), home);
    Sitebox* box = SiteboxFind((folder / "site").c_str());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->title, "Start box");
    ASSERT_NE(box->firstPage, nullptr);
    EXPECT_STREQ(box->firstPage->name, "index.htm");
}

TEST(SiteboxStart, AServedManifestAndItsHomePageAreAskedForOnce) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/document.qdx", kManifest);
    nginx.Put("site/index.htm", kHome);
    ProgramRun run({"-load=home", nginx.Url("/site/document.qdx")}, kPrefs);
    const std::string home = nginx.Url("/site/index.htm");
    ASSERT_TRUE(run.TickUntil([&] { return LoadedPage() && Url(LoadedPage()) == home; })) << nginx.Log();
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(LoadedPage()->window, PAGE_CTL_TITLE)), "Welcome home");
    // The whole list is compared, so order counts too: the manifest is answered first, then the
    // page it names, both with 200.
    EXPECT_EQ(nginx.AnswersOnceLogged(2),
              (std::vector<std::string>{"GET /site/document.qdx 200", "GET /site/index.htm 200"}));
    // The command line named the manifest, yet the Sitebox is looked up by the URL of the folder
    // holding it.
    EXPECT_NE(SiteboxFind(nginx.Url("/site").c_str()), nullptr);
}

TEST(SiteboxStart, AFolderWhoseManifestCannotBeReadIsShownAsText) {
    testsupport::TempFolder folder;
    // The first line says 2.0 where kManifest says 1.0, and no Pages section follows.
    folder.Write("site/document.qdx", "pelidoc 2.0\nno Sitebox here\n");
    ProgramRun run({"-load=home", folder / "site"}, kPrefs);
    ASSERT_TRUE(run.TickUntil([] { return LoadedPage() != nullptr; }));
    const PageView* view = LoadedPage();
    // The page shown keeps the folder as its URL, though the text in its tree is the manifest's
    // second line.
    EXPECT_EQ(Url(view), folder / "site");
    std::string tree = HtmlDumpTree(view->doc->root);
    EXPECT_NE(tree.find("no Sitebox here"), std::string::npos) << tree;
    EXPECT_EQ(SiteboxListHead(), nullptr) << "no Sitebox is made";
}
