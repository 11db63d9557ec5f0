// A page's scripts and style sheets show nothing: a page that begins with
// them, as the pages of a generated book do, looks exactly as it does
// without them.
#include <gtest/gtest.h>

#include <string>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"
#include "view/services.h"

namespace {

// The page window's pixels with the page opened from a file.
QImage ShownPage(const std::string& path) {
    kittest::Options options;
    options.fixed_metrics = false;
    options.args = {path};
    shelltest::ProgramRun run("1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n", options);
    WINDOW win = run.TickUntilPageShown();
    if (win == NULL_WIN) return QImage();
    run.app().run_pending();
    return kittest::grab(PageWinViewOf(win)->viewWindow);
}

}  // namespace

TEST(PageScripts, APageShowsAsItWouldWithoutItsScriptsAndStyles) {
    testsupport::TempFolder folder;
    const std::string head = "<HTML><HEAD><TITLE>Book</TITLE>";
    const std::string style = "<STYLE>@media only screen { .sidebar { display: none } }</STYLE>";
    const std::string scripts =
        "<script type=\"text/javascript\">var path_to_root = \"\"; if (a < b) { x = \"<p>words</p>\"; }</script>\n"
        "<script src=\"book.js\"></script>\n";
    std::string body = "<H1>Contents</H1><OL>";
    for (int i = 1; i <= 12; ++i) body += "<LI><A HREF=\"ch" + std::to_string(i) + ".html\">Chapter</A>";
    body += "</OL><P>The first words of the book.<script>window.onload = go;</script></BODY></HTML>";
    std::string bare = body;
    bare.replace(bare.find("<script>"), std::string("<script>window.onload = go;</script>").size(), "");

    QImage with = ShownPage(folder.Write("scripted.html", head + style + "</HEAD><BODY>" + scripts + body));
    QImage without = ShownPage(folder.Write("bare.html", head + "</HEAD><BODY>" + bare));
    ASSERT_FALSE(with.isNull());
    ASSERT_EQ(with.size(), without.size());
    int differing = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) differing += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_EQ(differing, 0);
}
