// The Sitebox window driven as a user drives it: New Sitebox from the menu,
// its toolbar, its home page list, Save and Close with their questions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/toolbar.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/chooserdriver.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

const char kManifest[] =
    "pelidoc 1.0\ngraph=1\nnametype=1\ntitle=Start box\nstyle=\ntemplate=\nPages:\n"
    "\"index.htm\" Up=\"\" Style=\"\" Title=\"Home\" 1\n\"about.htm\" Up=\"index.htm\" Style=\"\" Title=\"About\" 1\n"
    "Ghosts:\nRefs:\n\"index.htm\"\n\t0 \"about.htm\"\n\"about.htm\"\n";
const char kHome[] = "<HTML><HEAD><TITLE>Home</TITLE></HEAD><BODY><P><A HREF=\"about.htm\">About</A></BODY></HTML>";
const char kAbout[] = "<HTML><HEAD><TITLE>About</TITLE></HEAD><BODY><P>About us.</BODY></HTML>";

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

WINDOW SiteboxWindow() { return kittest::find_by_res(SITEBOX_WIN_RES); }

WINDOW ToolButton(WINDOW win, long id) {
    return toolbar_get_ctl_window(xvtcm_get_ctl_window(win, SITEBOX_CTL_TOOLBAR), id);
}

std::vector<std::string> ListRows(WINDOW win) {
    WINDOW list = xvt_win_get_ctl(win, SITEBOX_CTL_PAGE_LIST);
    std::vector<std::string> rows;
    for (int i = 0, n = xvt_list_count_all(list); i < n; ++i) {
        char text[256] = "";
        xvt_list_get_elt(list, i, text, sizeof text);
        rows.push_back(text);
    }
    return rows;
}

// Pure red pixels in the indicator: the mark of picture 1210.
int RedInIndicator(WINDOW win) {
    int red = 0;
    for (int y = SITEBOX_INDICATOR_RECT.top; y < SITEBOX_INDICATOR_RECT.bottom; ++y)
        for (int x = SITEBOX_INDICATOR_RECT.left; x < SITEBOX_INDICATOR_RECT.right; ++x)
            red += kittest::pixel(win, x, y) == 0xFF0000;
    return red;
}

// New Sitebox chosen from the menu bar shown; its window once it is open.
WINDOW NewSiteboxFromMenu(ProgramRun& run) {
    if (!kittest::choose(1009) || !run.TickUntil([] { return SiteboxWindow() != NULL_WIN; })) return NULL_WIN;
    return SiteboxWindow();
}

}  // namespace

TEST(SiteboxWindow, NewSiteboxOpensItsWindowAndItsFolderAndAnEmptyOneGoesUnaskedAtClose) {
    ProgramRun run({}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = NewSiteboxFromMenu(run);
    ASSERT_NE(win, NULL_WIN);
    const std::string base = run.cwd() + "/SB1";
    EXPECT_EQ(kittest::text(win), "Sitebox: " + base);
    EXPECT_TRUE(Exists(base + "/document.qdx"));
    Sitebox* box = SiteboxFind(base.c_str());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->flags & SITEBOX_UNNAMED);

    // A second New Sitebox, from the window's toolbar, takes the next name.
    kittest::click(ToolButton(win, SITEBOX_BUTTON_NEW_SITEBOX));
    ASSERT_TRUE(run.TickUntil([&] { return SiteboxFind((run.cwd() + "/SB2").c_str()) != nullptr; }));
    EXPECT_TRUE(Exists(run.cwd() + "/SB2/document.qdx"));

    // Both close without a question: each was empty and never named.
    size_t boxes = app.boxes().boxes().size();
    EXPECT_EQ(SiteboxCloseAll(), 1);
    app.run_pending();
    EXPECT_EQ(app.boxes().boxes().size(), boxes);
    EXPECT_FALSE(Exists(base));
    EXPECT_FALSE(Exists(run.cwd() + "/SB2"));
    EXPECT_EQ(SiteboxWindow(), NULL_WIN);
}

TEST(SiteboxWindow, ANewPageJoinsTheListAndCloseAsksToSaveOrDeleteTheUnnamedSitebox) {
    ProgramRun run({}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = NewSiteboxFromMenu(run);
    ASSERT_NE(win, NULL_WIN);
    const std::string base = run.cwd() + "/SB1";
    EXPECT_TRUE(ListRows(win).empty());

    // New Page from the toolbar: a page window of a page in the Sitebox.
    kittest::click(ToolButton(win, SITEBOX_BUTTON_NEW_PAGE));
    ASSERT_TRUE(run.TickUntil([&] { return SiteboxFind(base.c_str())->firstPage != nullptr; }));
    Sitebox* box = SiteboxFind(base.c_str());
    EXPECT_EQ(ListRows(win), std::vector<std::string>{box->firstPage->title});
    app.run_pending();
    EXPECT_GT(RedInIndicator(win), 0) << "the new page is not saved yet";

    // Close: Save, Cancel, Delete.  Cancel keeps it; Delete takes the folder.
    xvt_vobj_raise(win);
    app.run_pending();
    testsupport::AnswerNextQuestion(app, "Cancel");
    ASSERT_TRUE(kittest::choose(1038));
    app.run_pending();
    EXPECT_EQ(SiteboxWindow(), win);
    testsupport::AnswerNextQuestion(app, "Delete");
    ASSERT_TRUE(kittest::choose(1038));
    app.run_pending();
    EXPECT_EQ(SiteboxWindow(), NULL_WIN);
    EXPECT_FALSE(Exists(base));
    EXPECT_EQ(SiteboxFind(base.c_str()), nullptr);
}

TEST(SiteboxWindow, TheSiteboxButtonShowsTheListAndAFailedSaveKeepsTheManifestTillCloseSavesIt) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    const std::string home = folder.Write("site/index.htm", kHome);
    folder.Write("site/about.htm", kAbout);
    const std::string base = folder / "site";
    ProgramRun run({"-load=home", base}, kPrefs);
    kittest::App& app = run.app();
    WINDOW page = run.TickUntilPageShown();
    ASSERT_NE(page, NULL_WIN);

    // The page window's Sitebox button opens the Sitebox's window.
    kittest::click(xvt_win_get_ctl(page, PAGE_CTL_SITEBOX));
    ASSERT_TRUE(run.TickUntil([] { return SiteboxWindow() != NULL_WIN; }));
    WINDOW win = SiteboxWindow();
    EXPECT_EQ(kittest::text(win), "Sitebox: " + base);
    EXPECT_EQ(ListRows(win), (std::vector<std::string>{"Home", "About"}));
    EXPECT_EQ(RedInIndicator(win), 0);

    // About picked as the home page: the manifest changed, not yet saved.
    kittest::pick_row(xvt_win_get_ctl(win, SITEBOX_CTL_PAGE_LIST), 1);
    app.run_pending();
    Sitebox* box = SiteboxFind(base.c_str());
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->firstPage->name, "about.htm");
    EXPECT_EQ(ListRows(win), (std::vector<std::string>{"About", "Home"}));
    EXPECT_GT(RedInIndicator(win), 0);

    // Save where the manifest cannot be written whole: the old one stays and
    // the Sitebox stays modified.
    const std::string manifest = base + "/document.qdx";
    const std::string before = Read(manifest);
    {
        testsupport::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.ok());
        ASSERT_TRUE(kittest::choose(1084));
        ASSERT_TRUE(run.TickUntil([&] { return !(box->flags & SITEBOX_DIRTY) || std::string(box->window->statusText) == "Save failed"; }));
    }
    EXPECT_EQ(Read(manifest), before);
    EXPECT_TRUE(box->flags & SITEBOX_DIRTY);
    app.run_pending();
    EXPECT_GT(RedInIndicator(win), 0);

    // Close asks to save; saved, the window goes and the manifest names the
    // new home page first.
    xvt_vobj_raise(win);
    app.run_pending();
    testsupport::AnswerNextQuestion(app, "Save");
    ASSERT_TRUE(kittest::choose(1038));
    ASSERT_TRUE(run.TickUntil([] { return SiteboxWindow() == NULL_WIN; }));
    std::string after = Read(manifest);
    EXPECT_NE(after, before);
    EXPECT_LT(after.find("\"about.htm\""), after.find("\"index.htm\"")) << after;
    EXPECT_EQ(SiteboxFind(base.c_str()), box) << "its pages are still shown";
}

TEST(SiteboxWindow, ImportFromTheToolbarCopiesAPageAndAPictureInAndAsksBeforeReplacingOne) {
    testsupport::TempFolder folder;
    const std::string story = folder.Write("outside/story.html", kAbout);
    const std::string logo = folder.Write("outside/logo.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
    ProgramRun run({}, kPrefs);
    kittest::App& app = run.app();
    WINDOW win = NewSiteboxFromMenu(run);
    ASSERT_NE(win, NULL_WIN);
    const std::string base = run.cwd() + "/SB1";
    for (const std::string& source : {story, logo}) {
        testsupport::AnswerNextChooser(app, source);
        kittest::click(ToolButton(win, SITEBOX_BUTTON_IMPORT));
        app.run_pending();
    }
    // Short names by default: the page takes a three-letter extension.
    EXPECT_EQ(Read(base + "/story.htm"), kAbout);
    EXPECT_EQ(Read(base + "/logo.gif"), Read(logo));
    EXPECT_EQ(ListRows(win), std::vector<std::string>{"story.htm"}) << "the picture is no home page";
    Sitebox* box = SiteboxFind(base.c_str());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(SiteboxFindPage(box, "logo.gif"), nullptr);
    EXPECT_TRUE(SiteboxFindPage(box, "logo.gif")->flags & SITEBOX_PAGE_MEMBER);

    // The same name again: asked first; Cancel leaves the member as it was.
    folder.Write("other/story.html", "<P>Another story.");
    testsupport::AnswerNextChooser(app, folder / "other/story.html");
    testsupport::AnswerNextQuestion(app, "Cancel");
    ASSERT_TRUE(kittest::choose(1146));
    app.run_pending();
    EXPECT_EQ(Read(base + "/story.htm"), kAbout);
}

TEST(SiteboxWindow, APageCutInOneSiteboxAndPastedInAnotherMovesItsFile) {
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    folder.Write("site/index.htm", kHome);
    folder.Write("site/about.htm", kAbout);
    const std::string base = folder / "site";
    ProgramRun run({"-load=sbox", base}, kPrefs);
    kittest::App& app = run.app();
    ASSERT_TRUE(run.TickUntil([] { return SiteboxWindow() != NULL_WIN; }));
    WINDOW from = SiteboxWindow();
    app.run_pending();
    Sitebox* site = SiteboxFind(base.c_str());
    ASSERT_NE(site, nullptr);
    WINDOW to = NewSiteboxFromMenu(run);
    ASSERT_TRUE(run.TickUntil([&] { return SiteboxFind((run.cwd() + "/SB1").c_str()) != nullptr; }));
    Sitebox* second = SiteboxFind((run.cwd() + "/SB1").c_str());
    to = second->window->window;
    ASSERT_NE(to, from);

    // The About node picked in the first window's graph, then Cut.
    xvt_vobj_raise(from);
    app.run_pending();
    SiteboxPage* about = SiteboxFindPage(site, "about.htm");
    ASSERT_NE(about, nullptr);
    PNT at{short(about->node.top + 8), short(about->node.left + 8)};
    kittest::mouse(site->window->graph, E_MOUSE_DOWN, at);
    kittest::mouse(site->window->graph, E_MOUSE_UP, at);
    app.run_pending();
    ASSERT_EQ(site->window->selected, about);
    EXPECT_TRUE(kittest::menu_item(from, 32027).enabled);
    ASSERT_TRUE(kittest::choose(32027));
    ASSERT_TRUE(run.TickUntil([&] { return !Exists(base + "/about.htm"); }));
    // The home page still links to it: it stays as a ghost.
    about = SiteboxFindPage(site, "about.htm");
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(about->flags & SITEBOX_PAGE_MEMBER);

    // Paste in the other window: the file and a member page there.
    xvt_vobj_raise(to);
    app.run_pending();
    EXPECT_TRUE(kittest::menu_item(to, 32029).enabled);
    ASSERT_TRUE(kittest::choose(32029));
    const std::string pasted = run.cwd() + "/SB1/about.htm";
    ASSERT_TRUE(run.TickUntil([&] { return Read(pasted) == kAbout; })) << Read(pasted);
    ASSERT_TRUE(run.TickUntil([&] { return SiteboxFindPage(second, "about.htm") != nullptr; }));
    EXPECT_TRUE(SiteboxFindPage(second, "about.htm")->flags & SITEBOX_PAGE_MEMBER);
    EXPECT_EQ(Read(base + "/index.htm"), kHome) << "the rest of the first Sitebox stays";
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_ERROR).empty());
}
