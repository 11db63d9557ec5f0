// Webize from a page window of the program, as a user runs it: the pages of
// the place nginx serves become a Sitebox, every page not open is fetched
// once, and a title taken from another open page is warned of.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/chooserdriver.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// The place answers BROWSE with its listing and GET with its index.
const char kServer[] =
    "location = /site/ { if ($request_method = BROWSE) { return 405; } error_page 405 =200 /site/.listing; }\n"
    "location = /site/.listing { types { } default_type application/x-pelibrowse; }\n";

// The page window showing the URL, once its Doc has loaded; else null.
WINDOW LoadedWindow(const std::string& url) {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i) {
        PageView* view = PageWinViewOf(wins[i]);
        if (view && view->doc && view->doc->url && url == view->doc->url && (view->doc->flags & DOC_LOADED) &&
            !(view->doc->flags & DOC_LOCKED))
            return wins[i];
    }
    return NULL_WIN;
}

std::vector<std::string> Since(const std::vector<std::string>& answers, size_t mark) {
    return std::vector<std::string>(answers.begin() + long(std::min(mark, answers.size())), answers.end());
}

bool Idle() { return CrudRunQueue()->kind == CRUD_SENTINEL; }

}  // namespace

TEST(WebizeCommand, ThePagesOfAServedPlaceBecomeASiteboxWithItsBrokenLinks) {
    testsupport::NginxServer nginx(kServer);
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/index.html",
              "<title>Home</title><p><a href=about.html>About</a> <a href=a.html>A</a> <a href=missing.html>M</a>");
    nginx.Put("site/about.html", "<title>About</title><p><a href=index.html>Home</a>");
    nginx.Put("site/a.html", "<title>A</title><p><a href=b.html>B</a>");
    nginx.Put("site/b.html", "<title>B</title><p><a href=missing.html>M</a>");
    nginx.Put("site/logo.gif", "GIF89a");
    nginx.Put("site/.listing",
              "text/html index.html\ntext/html about.html\ntext/html a.html\ntext/html b.html\nimage/gif logo.gif\n");
    const std::string index = nginx.Url("/site/index.html"), about = nginx.Url("/site/about.html");
    ProgramRun run({index, about}, kPrefs);
    kittest::App& app = run.app();
    ASSERT_TRUE(run.TickUntil([&] { return LoadedWindow(index) && LoadedWindow(about); })) << nginx.Log();
    size_t mark = nginx.AnswersOnceLogged(2).size();

    // Shift+Ctrl+W in the home page's window; the chooser answered with the
    // place it offers, the page's own folder.
    WINDOW win = LoadedWindow(index);
    WINDOW drawing = PageWinViewOf(win)->viewWindow;
    kittest::focus(drawing);
    kittest::press_key(drawing, Qt::Key_W, Qt::ShiftModifier | Qt::ControlModifier);
    WINDOW chooser = testsupport::ChooserShown();
    ASSERT_TRUE(testsupport::ChooserWaitListed(app, chooser));
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(chooser, CHOOSER_FIELD)), nginx.Url("/site/"));
    // The chooser listed the folder itself first.
    mark = nginx.AnswersOnceLogged(mark + 1).size();
    kittest::click(xvt_win_get_ctl(chooser, CHOOSER_ACTION));
    const std::string base = nginx.Url("/site");
    ASSERT_TRUE(run.TickUntil([&] { return SiteboxFind(base.c_str()) && Idle(); })) << nginx.Log();

    // The new Sitebox shows in a window of its own.
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
    EXPECT_TRUE(kittest::find_by_res(102));
    // The manifest looked for, the listing, then the pages no window shows.
    EXPECT_EQ(Since(nginx.AnswersOnceLogged(mark + 4), mark),
              (std::vector<std::string>{"GET /site/ 200", "BROWSE /site/ 200", "GET /site/a.html 200",
                                        "GET /site/b.html 200"}));
    Sitebox* box = SiteboxFind(base.c_str());
    std::vector<std::string> pages;
    for (SiteboxPage* p = box->firstPage; p; p = p->next)
        pages.push_back(std::string(p->flags & SITEBOX_PAGE_MEMBER ? "member " : "ghost ") + p->name);
    EXPECT_EQ(pages, (std::vector<std::string>{"member index.html", "member about.html", "member a.html",
                                               "member b.html", "member logo.gif", "ghost missing.html"}));
    SiteboxPage* missing = SiteboxFindPage(box, "missing.html");
    std::vector<std::string> referrers;
    for (SiteboxLink* l = missing->linksIn; l; l = l->next) referrers.emplace_back(l->page->name);
    std::sort(referrers.begin(), referrers.end());
    EXPECT_EQ(referrers, (std::vector<std::string>{"b.html", "index.html"}));
    Doc* home = PageWinViewOf(win)->doc;
    EXPECT_EQ(home->sitebox, box);
    EXPECT_EQ(SiteboxFindPage(box, "index.html")->document, home);

    // The title of the other open page typed into the home page's title field,
    // Enter (the served page is protected: Edit, asked once though the box
    // takes the focus from the field), then the field left: one warning, and
    // the Sitebox page follows.
    testsupport::AnswerNextQuestion(app, "Edit");
    WINDOW field = xvt_win_get_ctl(win, PAGE_CTL_TITLE);
    kittest::focus(field);
    kittest::press_key(field, Qt::Key_End);
    kittest::press_key(field, Qt::Key_Home, Qt::ShiftModifier);
    kittest::type_text(field, "About");
    kittest::press_key(field, Qt::Key_Return);
    app.run_pending();
    kittest::focus(xvt_win_get_ctl(win, PAGE_CTL_LOCATION));
    app.run_pending();
    EXPECT_EQ(app.boxes().texts(KIT_BOX_WARNING),
              std::vector<std::string>{"This title already exists, (" + about + ")."});
    EXPECT_STREQ(home->title, "About");
    EXPECT_STREQ(SiteboxFindPage(box, "index.html")->title, "About");
}
