// The browser's main road in one run: the program as the kit starts it, with
// its own task handler, start-up and tick, on a local page, then through
// nginx's pages by clicks, typing, the toolbar, keys and menus, to its exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "shell/pagelinks.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/htmldump.h"
#include "tests/support/nginx.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

using shelltest::ClickLink;
using shelltest::LinkPoint;
using shelltest::ProgramRun;
using shelltest::ToolButton;
using testsupport::NginxServer;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// What nginx answered since the mark (a count of earlier answers).
std::vector<std::string> AnsweredSince(const NginxServer& nginx, size_t mark) {
    std::vector<std::string> all = nginx.Answers();
    return std::vector<std::string>(all.begin() + long(std::min(mark, all.size())), all.end());
}

std::vector<std::string> Rows(WINDOW list) { return kittest::rows(list); }

// A page of nginx's, linking on.
std::string Page(const std::string& title, const std::string& body) {
    return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY>" + body + "</BODY></HTML>";
}

// Many lines, so that the page scrolls.
std::string Filler(int lines) {
    std::string out;
    for (int i = 0; i < lines; ++i) out += "<P>Line " + std::to_string(i) + " of the filler.\n";
    return out;
}

}  // namespace

TEST(MainRoad, BrowsesLocalAndServedPagesThroughHistoryReloadsAndRedirectsToTheExit) {
    NginxServer nginx(
        "location = /jump { return 302 /target.html#sec; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    auto url = [&](const char* path) { return nginx.Url(path); };
    nginx.Put("a.html", Page("Page A", "<P><A HREF=\"b.html\">To B</A>"));
    nginx.Put("b.html", Page("Page B", "<P><A HREF=\"c.html\">To C</A>"));
    nginx.Put("c.html", Page("Page C", "<P>The first words of C. <A HREF=\"/jump\">Jump</A> <A HREF=\"gone.html\">Gone</A>"));
    nginx.Put("target.html", Page("Target", Filler(40) + "<P><A NAME=\"sec\">The section</A>" + Filler(40)));
    // The page asks to be fetched again every two seconds.  Unchanged for an
    // hour, its copy is kept that long again; one written in the second it
    // is fetched would expire a second later and be fetched whole.
    const std::string timed = nginx.Put("timed.html", Page("Timed", "<REFRESH SECONDS=2>" + Filler(80)));
    std::filesystem::last_write_time(timed, std::filesystem::last_write_time(timed) - std::chrono::hours(1));
    testsupport::TempFolder local;
    const std::string start = local.Write("start.html", Page("Start", "<P><A HREF=\"" + url("/a.html") + "\">To A</A>"));

    ProgramRun run({start}, kPrefs);
    kittest::App& app = run.app();
    auto tickUntil = [&](const std::function<bool()>& done) { return run.TickUntil(done); };

    // Started on the local page: its window, its title, its link laid out.
    WINDOW win = NULL_WIN;
    ASSERT_TRUE(tickUntil([&] {
        int count = 0;
        WINDOW* wins = WinGetPageWins(&count);
        win = count == 1 ? wins[0] : NULL_WIN;
        return win && PageWinViewOf(win)->doc && (PageWinViewOf(win)->doc->flags & DOC_LOADED);
    }));
    auto view = [&] { return PageWinViewOf(win); };
    auto shownUrl = [&] { return std::string(view()->doc && view()->doc->url ? view()->doc->url : ""); };
    // Shown and all of it read: a page is shown while it arrives, and its
    // Doc stays locked (Back and Forward greyed) until the reply has ended.
    auto arrived = [&](const std::string& u) {
        return shownUrl() == u && !(view()->doc->flags & DOC_LOCKED);
    };
    WINDOW title = xvt_win_get_ctl(win, PAGE_CTL_TITLE);
    WINDOW location = xvt_win_get_ctl(win, PAGE_CTL_LOCATION);
    EXPECT_EQ(shownUrl(), start);
    EXPECT_EQ(kittest::text(title), "Start");
    ASSERT_GE(LinkPoint(view(), url("/a.html")).v, 0) << "no link area to the served page";
    EXPECT_TRUE(nginx.Answers().empty()) << "a local page asks no server";

    // Its link to nginx's page clicked: one GET, the page shown, Back
    // enabled, two history rows newest first.
    ASSERT_TRUE(ClickLink(view(), url("/a.html")));
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/a.html")); })) << nginx.Log();
    EXPECT_EQ(nginx.Answers(), std::vector<std::string>{"GET /a.html 200"});
    EXPECT_EQ(kittest::text(title), "Page A");
    EXPECT_EQ(xvtcm_picbutton_get_state(ToolButton(win, PAGE_BUTTON_BACK)), PB_UP);
    std::vector<std::string> rows = Rows(location);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind(url("/a.html"), 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind(start, 0), 0u) << rows[1];
    app.advance(PAGE_FOLLOW_MS);

    // A URL typed into the location field, then Enter.
    size_t mark = nginx.Answers().size();
    kittest::focus(location);
    app.run_pending();
    xvt_vobj_set_title(location, url("/b.html").c_str());
    kittest::press_key(location, Qt::Key_Return);
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/b.html")); }));
    EXPECT_EQ(AnsweredSince(nginx, mark), std::vector<std::string>{"GET /b.html 200"});

    // A link followed, and the follow window's 300 ms passed.
    ASSERT_TRUE(ClickLink(view(), url("/c.html")));
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/c.html")); }));
    app.advance(PAGE_FOLLOW_MS);
    EXPECT_FALSE(view()->tools->toolFlags & TOOLS_FOLLOWING);
    EXPECT_EQ(Rows(location).size(), 4u);

    // Back by the toolbar, Forward by Ctrl+F: no request either way.
    mark = nginx.Answers().size();
    kittest::click(ToolButton(win, PAGE_BUTTON_BACK));
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/b.html")); }));
    kittest::focus(view()->viewWindow);
    kittest::press_key(view()->viewWindow, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/c.html")); }));
    app.advance(500);
    EXPECT_EQ(AnsweredSince(nginx, mark), std::vector<std::string>{});

    // The page changed on disk, then Reload Page: answered 200 with the new text.
    nginx.Put("c.html", Page("Page C", "<P>The second words of C. <A HREF=\"/jump\">Jump</A> <A HREF=\"gone.html\">Gone</A>"));
    mark = nginx.Answers().size();
    ASSERT_TRUE(kittest::choose(CMD_PAGE_RELOAD));
    ASSERT_TRUE(tickUntil([&] {
        return view()->doc && HtmlDumpTree(view()->doc->root).find("second words") != std::string::npos;
    }));
    EXPECT_EQ(AnsweredSince(nginx, mark), std::vector<std::string>{"GET /c.html 200"});
    EXPECT_EQ(shownUrl(), url("/c.html"));

    // The redirecting link: both GETs logged, the target shown at its
    // anchor, its URL in the location field.
    mark = nginx.Answers().size();
    ASSERT_TRUE(ClickLink(view(), url("/jump")));
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/target.html")); }));
    app.advance(PAGE_FOLLOW_MS);
    EXPECT_EQ(AnsweredSince(nginx, mark), (std::vector<std::string>{"GET /jump 302", "GET /target.html 200"}));
    ASSERT_EQ(view()->anchorCount, 1);
    EXPECT_GT(view()->yOrigin, 0);
    EXPECT_EQ(view()->yOrigin, std::max(0, view()->anchors[0].y - PAGE_ANCHOR_MARGIN));
    EXPECT_EQ(kittest::text(location), url("/target.html"));

    // Back to C; its missing page: nginx's 404 shown, its Doc failed; Back returns.
    kittest::click(ToolButton(win, PAGE_BUTTON_BACK));
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/c.html")); }));
    mark = nginx.Answers().size();
    ASSERT_TRUE(ClickLink(view(), url("/gone.html")));
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/gone.html")); }));
    app.advance(PAGE_FOLLOW_MS);
    EXPECT_EQ(AnsweredSince(nginx, mark), std::vector<std::string>{"GET /gone.html 404"});
    EXPECT_TRUE(view()->doc->flags & DOC_FAILED);
    EXPECT_NE(HtmlDumpTree(view()->doc->root).find("404 Not Found"), std::string::npos);
    kittest::click(ToolButton(win, PAGE_BUTTON_BACK));
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/c.html")); }));

    // The timed reload of an unchanged page: revalidated (304), the page
    // stays where it was scrolled.
    xvt_vobj_set_title(location, url("/timed.html").c_str());
    kittest::focus(location);
    kittest::press_key(location, Qt::Key_Return);
    ASSERT_TRUE(tickUntil([&] { return arrived(url("/timed.html")); }));
    ViewScrollToY(view(), 120);
    const int32_t scrolled = view()->yOrigin;
    ASSERT_GT(scrolled, 0);
    mark = nginx.Answers().size();
    ASSERT_TRUE(tickUntil([&] { return !AnsweredSince(nginx, mark).empty() && !AppAbortViewLoads(view(), ABORT_TEST); }));
    EXPECT_EQ(AnsweredSince(nginx, mark), std::vector<std::string>{"GET /timed.html 304"});
    EXPECT_EQ(shownUrl(), url("/timed.html"));
    EXPECT_EQ(view()->yOrigin, scrolled);

    // Exit: the program ends without a box.
    ASSERT_TRUE(kittest::choose(CMD_PAGE_EXIT));
    ASSERT_TRUE(tickUntil([&] { return app.destroyed(); }));
    EXPECT_TRUE(app.boxes().boxes().empty()) << app.boxes().boxes()[0].text;
}
