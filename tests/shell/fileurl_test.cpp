// Pages named by file: URLs, whichever way they are asked for: the command
// line, the location field, a link of a local page; an open page found by
// its file: URL; another host's file and a network page's file: link
// refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ClickLink;
using shelltest::OpenDocs;
using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

std::string PageText(const std::string& title) {
    return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY><P>" + title + "</BODY></HTML>";
}

// The file: URL of a local path, its blanks escaped.
std::string FileUrl(const std::string& path, const std::string& host = "") {
    std::string url = "file://" + host;
    for (char c : path) url += c == ' ' ? std::string("%20") : std::string(1, c);
    return url;
}

// Gives an empty string while the window has no view, Doc or URL, so a TickUntil condition can
// call it before the page is there.
std::string ShownUrl(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->doc && view->doc->url ? view->doc->url : "";
}

std::string ShownTitle(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->doc && view->doc->title ? view->doc->title : "";
}

TEST(FileUrls, NameTheLocalPageFromTheCommandLineWithOrWithoutLocalhost) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("a b.htm", PageText("Blank"));
    // Each spelling gets a ProgramRun of its own, made and ended inside the loop, while the folder
    // with the page outlives both.
    for (const std::string& url : {FileUrl(page), FileUrl(page, "localhost")}) {
        ProgramRun run({url}, kPrefs);
        WINDOW win = run.TickUntilPageShown();
        ASSERT_TRUE(win) << url;
        // The Doc is named by the plain path with its blank back in place, not by the file: URL it
        // was asked for with.
        EXPECT_EQ(ShownUrl(win), page);
        EXPECT_EQ(ShownTitle(win), "Blank");
        // Asked for again by its file: URL, the open page is found.
        SubmitURL(url.c_str(), PageWinViewOf(win), 0, 0, 0, "");
        run.app().run_pending();
        EXPECT_EQ(OpenDocs().size(), 1u) << url;
        // The lookup takes the escaped file: URL, although the Doc carries the plain path, and
        // must still arrive at the same Doc.
        EXPECT_EQ(DocFindURL(url.c_str(), "", nullptr), PageWinViewOf(win)->doc) << url;
    }
}

TEST(FileUrls, ATypedURLAndALocalPagesLinkOpenTheFile) {
    testsupport::TempFolder folder;
    const std::string target = folder.Write("a b.htm", PageText("Target"));
    const std::string other = folder.Write("other.htm", PageText("Other"));
    const std::string start =
        folder.Write("start.htm", "<HTML><HEAD><TITLE>Start</TITLE></HEAD><BODY><P><A HREF=\"" + FileUrl(target) +
                                      "\">to the target</A></BODY></HTML>");
    ProgramRun run({start}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    // The link is looked up by the escaped URL written in its HREF; the page it leads to is then
    // recognised by its plain path.
    ASSERT_TRUE(ClickLink(PageWinViewOf(win), FileUrl(target)));
    EXPECT_TRUE(run.TickUntil([&] { return ShownUrl(win) == target && ShownTitle(win) == "Target"; }));

    WINDOW location = xvt_win_get_ctl(win, PAGE_CTL_LOCATION);
    kittest::focus(location);
    run.app().run_pending();
    // The URL is put into the field in one go, and only the Return key after it asks for the page.
    xvt_vobj_set_title(location, FileUrl(other, "localhost").c_str());
    kittest::press_key(location, Qt::Key_Return);
    EXPECT_TRUE(run.TickUntil([&] { return ShownUrl(win) == other && ShownTitle(win) == "Other"; }));
}

TEST(FileUrls, AnotherHostsFileGivesAnErrorPage) {
    const std::string url = "file://elsewhere/etc/hostname";
    ProgramRun run({url}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    // The refusal is itself a page: its title carries the message with the URL as asked for, and
    // its Doc is marked DOC_FAILED.
    EXPECT_EQ(ShownTitle(win), "Cannot open a file of another host: " + url);
    EXPECT_TRUE(PageWinViewOf(win)->doc->flags & DOC_FAILED);
}

TEST(FileUrls, ANetworkPagesFileLinkIsRefused) {
    testsupport::TempFolder folder;
    const std::string local = folder.Write("secret.htm", PageText("Secret"));
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.html", "<HTML><HEAD><TITLE>Served</TITLE></HEAD><BODY><P><A HREF=\"" + FileUrl(local) +
                               "\">local</A></BODY></HTML>");
    ProgramRun run({nginx.Url("/page.html")}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    ASSERT_TRUE(ClickLink(PageWinViewOf(win), FileUrl(local)));
    // This condition is never met, so the run ticks on to its limit. That gives a link followed by
    // mistake the time to change the window before the checks below.
    run.TickUntil([] { return false; }, 6);
    EXPECT_EQ(ShownUrl(win), nginx.Url("/page.html"));
    // No Doc may exist under the local path either, so the file was not opened out of sight of the
    // window.
    EXPECT_EQ(DocFindURL(local.c_str(), "", nullptr), nullptr);
    EXPECT_EQ(std::string(PageWinViewOf(win)->statusText), "Link refused: " + FileUrl(local));
}

}  // namespace
