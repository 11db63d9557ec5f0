// The Global History dialog: a line for every Doc the program holds, newest
// first, Fetch into a new page window and Copy URL as a link.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/strings.h"
#include "res/menus.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/shell/prefshome.h"
#include "tests/shell/programrun.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ProgramRun;

// Drives the Global History dialog through the test kit, first over Docs made by hand and then in
// a whole program run with two local files. The fixture sets up resources, an empty Doc list and
// an App for each test; MakeDoc fills the list, Open shows the dialog, and the tests read its rows
// and click its controls. The Doc list, HistoryDialog and the clipboard are global state, so
// TearDown clears them for the next test. Docs must be made before Open to be among the rows first
// shown.
const char LINK_TYPE[] = "application/x-pelikit-LINK";

// The handles are copied into a vector, so a result is a snapshot: call it again after anything
// that may open a window.
std::vector<WINDOW> PageWindows() {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    return std::vector<WINDOW>(wins, wins + count);
}

// A null title leaves the Doc's title unset, which is a different case from the empty string; the
// tests use both. The name goes to DocCreate as its last argument.
Doc* MakeDoc(const std::string& url, const char* title, const char* name = nullptr) {
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, name);
    if (title) doc->title = StrDup(title);
    return doc;
}

class GlobalHistory : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        DocReset();
        app_ = std::make_unique<kittest::App>();
    }
    // The dialog is destroyed while the App still exists, requests are ended before the App goes,
    // and the Docs are reset last, once no window of the App can still show one.
    void TearDown() override {
        if (HistoryDialog) xvt_vobj_destroy(HistoryDialog);
        shelltest::EndRequests();
        app_.reset();
        DocReset();
        kittest::clipboard_clear();
    }
    kittest::App& app() { return *app_; }
    WINDOW Open() {
        HistoryOpenDialog();
        app().run_pending();
        return HistoryDialog;
    }
    WINDOW Control(long id) { return xvt_win_get_ctl(HistoryDialog, id); }
    WINDOW List() { return Control(HISTORY_LIST); }
    std::vector<std::string> Rows() { return kittest::rows(List()); }

    shelltest::PrefsHome home_;
    std::unique_ptr<kittest::App> app_;
};

TEST_F(GlobalHistory, EachDocIsALineOfItsUrlAndTitleNewestFirst) {
    const std::string url400 = "http://h.example/" + std::string(400 - 17, 'a');
    const std::string url401 = url400 + "b";
    // Only the 80 t's may appear in the line; any letter of CUT there would mean the title was cut
    // too late.
    const std::string longTitle = std::string(80, 't') + "CUT";
    MakeDoc("/srv/bare.html", nullptr);
    MakeDoc("/srv/named.html", nullptr, "The Name");
    MakeDoc("/srv/titled.html", "The Title", "The Name");
    MakeDoc("/srv/empty-title.html", "");
    MakeDoc(url400, "Fits");
    MakeDoc(url401, "Too Long");
    MakeDoc("/srv/long-title.html", longTitle.c_str());
    ASSERT_TRUE(Open());
    // The rows run opposite to the order of the MakeDoc calls. A title wins over a name, a name
    // stands in for an unset title, and with neither, or with an empty title, the URL stands
    // without brackets.
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "/srv/long-title.html (" + std::string(80, 't') + ")",
                          url401,
                          url400 + " (Fits)",
                          "/srv/empty-title.html",
                          "/srv/titled.html (The Title)",
                          "/srv/named.html (The Name)",
                          "/srv/bare.html",
                      }));
    // One dialog: the command again raises it.
    WINDOW first = HistoryDialog;
    HistoryOpenDialog();
    EXPECT_EQ(HistoryDialog, first);
    EXPECT_EQ(kittest::text(first), "Global History");
}

TEST_F(GlobalHistory, CopyUrlWaitsForASelectionAndCopiesTheLink) {
    MakeDoc("http://h.example/a.html", "Page A");
    ASSERT_TRUE(Open());
    EXPECT_FALSE(xvt_vobj_is_enabled(Control(HISTORY_COPY_URL)));
    // Beeps are compared with a count taken just before, because the counter may already stand
    // above zero.
    long beeps = kittest::beeps();
    kittest::click(Control(HISTORY_FETCH));
    EXPECT_EQ(kittest::beeps(), beeps + 1) << "Fetch without a line beeps";
    EXPECT_TRUE(PageWindows().empty());
    kittest::pick_row(List(), 0);
    ASSERT_TRUE(xvt_vobj_is_enabled(Control(HISTORY_COPY_URL)));
    kittest::click(Control(HISTORY_COPY_URL));
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "http://h.example/a.html");
    EXPECT_NE(kittest::clipboard_data(LINK_TYPE).find("http://h.example/a.html"), std::string::npos);
    ASSERT_EQ(ClipRecentLinkCount(), 1);
}

TEST_F(GlobalHistory, FetchOpensItsLinesDocEvenAfterNewDocsAndAPurgeRefills) {
    Doc* a = MakeDoc("/srv/a.html", "A");
    a->flags |= DOC_LOADED;
    // B and C are error pages: the purge lets them go once no window shows them.
    MakeDoc("/srv/b.html", "B")->flags |= DOC_LOADED | DOC_FAILED;
    ASSERT_TRUE(Open());
    ASSERT_EQ(Rows(), (std::vector<std::string>{"/srv/b.html (B)", "/srv/a.html (A)"}));
    // Row 1 is A. Making C next puts a newer Doc at the head, so in the program's list position 1
    // is then B, while the dialog's row 1 is still A.
    kittest::pick_row(List(), 1);
    // A Doc opened meanwhile stands at the head of the list, not in the dialog.
    MakeDoc("/srv/c.html", "C")->flags |= DOC_LOADED | DOC_FAILED;
    EXPECT_EQ(Rows().size(), 2u);
    kittest::click(Control(HISTORY_FETCH));
    app().run_pending();
    std::vector<WINDOW> wins = PageWindows();
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(PageWinViewOf(wins[0])->doc, a) << "the line's own Doc, not the one now at its place";
    // The purge of the Docs no window shows refills the list; the
    // selection goes with it.
    DocPurgeUnused();
    // A survives the purge because the window just fetched shows it; B and C are shown nowhere.
    EXPECT_EQ(Rows(), std::vector<std::string>{"/srv/a.html (A)"});
    EXPECT_TRUE(kittest::selected_rows(List()).empty());
    EXPECT_FALSE(xvt_vobj_is_enabled(Control(HISTORY_COPY_URL)));
    // A double click fetches too.
    kittest::double_click_row(List(), 0);
    app().run_pending();
    EXPECT_EQ(PageWindows().size(), 2u);
    kittest::click(Control(HISTORY_CLOSE));
    EXPECT_EQ(HistoryDialog, NULL_WIN);
}

TEST(GlobalHistoryRoad, ListsTheOpenPagesNewestFirstAndFetchesOneIntoANewWindow) {
    testsupport::TempFolder local;
    const std::string first = local.Write("first.html", "<TITLE>First</TITLE><P>one");
    const std::string second = local.Write("second.html", "<TITLE>Second</TITLE><P>two");
    ProgramRun run({first, second}, "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n");
    kittest::App& app = run.app();
    // A page window may have no Doc yet, so the pointer is tested before its flags.
    auto loaded = [](WINDOW w) { return PageWinViewOf(w)->doc && (PageWinViewOf(w)->doc->flags & DOC_LOADED); };
    ASSERT_TRUE(run.TickUntil([&] {
        std::vector<WINDOW> wins = PageWindows();
        return wins.size() == 2 && loaded(wins[0]) && loaded(wins[1]);
    }));
    xvt_vobj_raise(PageWindows()[0]);
    app.run_pending();
    ASSERT_TRUE(kittest::choose(CMD_PAGE_HISTORY));
    app.run_pending();
    ASSERT_TRUE(HistoryDialog);
    WINDOW list = xvt_win_get_ctl(HistoryDialog, HISTORY_LIST);
    // The second file was opened later and therefore stands first, which makes row 1 the first
    // file.
    EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{second + " (Second)", first + " (First)"}));
    kittest::pick_row(list, 1);
    kittest::click(xvt_win_get_ctl(HistoryDialog, HISTORY_FETCH));
    // The fetch finishes only as the program runs on, so the test ticks until the third window
    // exists. The new window is then read from the end of the list, at index 2.
    ASSERT_TRUE(run.TickUntil([] { return PageWindows().size() == 3; }));
    PageView* opened = PageWinViewOf(PageWindows()[2]);
    ASSERT_TRUE(opened && opened->doc);
    EXPECT_EQ(std::string(opened->doc->url), first);
    EXPECT_TRUE(app.boxes().boxes().empty());
}

}  // namespace
