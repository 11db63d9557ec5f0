// The Sitebox window over a Sitebox in a folder: its layout and title, its
// menu states, its keys and the commands on the selected page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "lib/crudtask.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

RCT Outer(WINDOW obj) {
    RCT r{};
    xvt_vobj_get_outer_rect(obj, &r);
    return r;
}

// Each test starts with four pages: index.html and about.html, which exist as files, an external
// page at example.org, and the ghost missing.html, which has no file.
class SiteboxWindowRecord : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        folder_.Write("site/index.html", "<P>home");
        folder_.Write("site/about.html", "<P>about");
        box_ = SiteboxNew((folder_ / "site").c_str());
        box_->nameType = SITEBOX_NAMES_LONG;
        for (const char* name : {"index.html", "about.html"}) SiteboxAddPage(box_, name, "text/html", nullptr);
        SiteboxAddPage(box_, "http://example.org/far.html", "text/html", nullptr);
        SiteboxAddGhost(box_, "missing.html");
        SaveSiteboxManifest(box_, nullptr);
        RunTasks();
        // Filling the Sitebox may leave it marked as changed. The flags are cleared here so that a
        // test finding SITEBOX_DIRTY set knows that its own action did it.
        box_->flags &= uint16_t(~(SITEBOX_DIRTY | SITEBOX_MODIFIED));
        win_ = SiteboxOpenWindow(box_, NULL_WIN);
        app_.run_pending();
    }
    // This runs before the fixture's members are destroyed, so the App and the folder still exist
    // while the Sitebox and the documents are released.
    void TearDown() override {
        SiteboxFreeAll();
        DocReset();
        ClipClearRecentLinks();
    }
    SiteboxWin* record() { return box_->window; }
    // Writes the selection straight into the window's record, as no click is played. The menus
    // therefore have to be updated by hand. Null means that nothing is selected.
    void Select(const char* name) {
        record()->selected = name ? SiteboxFindPage(box_, name) : nullptr;
        SiteboxWinUpdateMenus(record());
    }

    // Declared before app_ and so destroyed after it: the folder outlives the App.
    testsupport::TempFolder folder_;
    kittest::App app_;
    Sitebox* box_ = nullptr;
    WINDOW win_ = NULL_WIN;
};

}  // namespace

TEST_F(SiteboxWindowRecord, TheHeaderListGraphAndStatusLineKeepTheirPlacesAndATooSmallWindowGrowsBack) {
    ASSERT_NE(win_, NULL_WIN);
    WINDOW list = xvt_win_get_ctl(win_, SITEBOX_CTL_PAGE_LIST);
    RCT listRect = Outer(list), graph = Outer(record()->graph), status = Outer(record()->statusLine);
    EXPECT_GE(listRect.top, SITEBOX_HEADER_ROW);
    EXPECT_LE(listRect.top, SITEBOX_HEADER_ROW + 16);
    EXPECT_GE(graph.top, SITEBOX_HEADER_BOTTOM);
    EXPECT_EQ(status.bottom - status.top, SITEBOX_STATUS_HEIGHT);
    EXPECT_GT(status.top, graph.bottom);
    // The list: the home page, then the other HTML pages of the base, a
    // ghost too, but no external page.
    std::vector<std::string> rows;
    char text[100];
    // Each row is copied into a string at once, because the same buffer serves for the next row.
    for (int i = 0; i < xvt_list_count_all(list); ++i) rows.push_back(xvt_list_get_elt(list, i, text, sizeof text));
    EXPECT_EQ(rows, (std::vector<std::string>{"index.html", "about.html", "missing.html"}));

    // An outer size of 60 by 60 leaves no room for the header and the graph. The window must end
    // up higher than asked for, with a graph that still has some height.
    RCT small = Outer(win_);
    small.right = short(small.left + 60);
    small.bottom = short(small.top + 60);
    xvt_vobj_move(win_, &small);
    app_.run_pending();
    RCT grown{};
    xvt_vobj_get_client_rect(win_, &grown);
    RCT graphNow{};
    xvt_vobj_get_client_rect(record()->graph, &graphNow);
    EXPECT_GT(grown.bottom, 60 + SITEBOX_HEADER_BOTTOM / 2);
    EXPECT_GT(graphNow.bottom - graphNow.top, 0);
}

TEST_F(SiteboxWindowRecord, ALongBaseIsTitledByItsLastPartOnly) {
    // The last part has 200 characters and the title keeps 150 of them, so the folder and the
    // first 50 characters give way to the three dots.
    std::string longName(200, 'n');
    MemFree(box_->base);
    // The base is a heap string owned by the Sitebox: the old one is freed and a fresh copy put in
    // its place, never a pointer into a temporary string.
    box_->base = StrDup((folder_ / longName).c_str());
    SiteboxWinSetTitle(record());
    EXPECT_EQ(kittest::text(win_), "Sitebox: ..." + std::string(150, 'n'));
    // With the short base back, the title shows the whole path without dots, so shortening depends
    // on the length.
    MemFree(box_->base);
    box_->base = StrDup((folder_ / "site").c_str());
    SiteboxWinSetTitle(record());
    EXPECT_EQ(kittest::text(win_), "Sitebox: " + folder_ / "site");
}

TEST_F(SiteboxWindowRecord, CopyUrlNamesTheBaseTheMemberOrTheExternalPage) {
    struct Case {
        const char* selected;
        std::string copied;
    };
    // Without a selection the base itself is copied, a member is joined to the base, and an
    // external page keeps its own address without the base in front.
    const std::vector<Case> cases = {
        {nullptr, folder_ / "site"},
        {"about.html", folder_ / "site/about.html"},
        {"http://example.org/far.html", "http://example.org/far.html"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that text left by the case before cannot satisfy the check.
        kittest::clipboard_clear();
        Select(c.selected);
        SiteboxWinCopyURL(win_);
        EXPECT_EQ(kittest::clipboard_data("text/plain"), c.copied) << (c.selected ? c.selected : "none");
    }
    // An untitled page has no address to copy yet.
    Doc* doc = DocCreateUntitled("untitled", "Untitled");
    // The page still has its name about.html. It is the flag on its open document that makes the
    // command show the note and leave the clipboard empty.
    doc->flags |= DOC_UNTITLED;
    SiteboxFindPage(box_, "about.html")->document = doc;
    kittest::clipboard_clear();
    Select("about.html");
    SiteboxWinCopyURL(win_);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "");
    EXPECT_EQ(app_.boxes().texts(KIT_BOX_NOTE).back(),
              "This page has not been saved to a user defined name. Please save it.");
    // The document was attached by hand, so it is detached again before TearDown releases the
    // Sitebox and the documents in separate steps.
    SiteboxFindPage(box_, "about.html")->document = nullptr;
}

TEST_F(SiteboxWindowRecord, MenusFollowTheSelectionAndTheClipboard) {
    struct Case {
        const char* selected;
        bool copy, cut;
    };
    // Both items checked against copy must change together: disabled without a selection, enabled
    // with index.html.
    for (const Case& c : {Case{nullptr, false, false}, Case{"index.html", true, true}}) {
        Select(c.selected);
        EXPECT_EQ(kittest::menu_item(win_, 32028).enabled, c.copy);
        EXPECT_EQ(kittest::menu_item(win_, 1071).enabled, c.copy);
        EXPECT_EQ(kittest::menu_item(win_, 32027).enabled, c.cut);
    }
    kittest::clipboard_clear();
    SiteboxWinUpdateMenus(record());
    EXPECT_FALSE(kittest::menu_item(win_, 32029).enabled);
    Select("index.html");
    // No menu update is called after this, so the paste items must already be enabled when the
    // command returns.
    SiteboxWinCopy(win_);
    EXPECT_TRUE(kittest::menu_item(win_, 32029).enabled) << "a LINK to paste";
    EXPECT_TRUE(kittest::menu_item(win_, 1003).enabled);
}

TEST_F(SiteboxWindowRecord, SetStationeryTakesAMemberClearsWithoutOneAndRefusesAGhost) {
    Select("about.html");
    EVENT key{};
    key.type = E_CHAR;
    key.v.chr.ch = 20;  // Ctrl+T
    key.v.chr.control = TRUE;
    // This case goes through the key handler, while the two below call the command directly, so
    // both ways in are covered.
    SiteboxWinKey(record()->graph, &key);
    EXPECT_STREQ(box_->stationery, "about.html");
    // A ghost is refused with an error box, and the stationery chosen before stays in force.
    Select("missing.html");
    SiteboxWinSetStationery(win_);
    EXPECT_STREQ(box_->stationery, "about.html");
    EXPECT_EQ(app_.boxes().texts(KIT_BOX_ERROR).back(), "Stationery file must be in the Sitebox");
    Select(nullptr);
    SiteboxWinSetStationery(win_);
    EXPECT_EQ(box_->stationery, nullptr);
}

TEST_F(SiteboxWindowRecord, BackspaceAsksThenDeletesASavedPagesFileAndOtherKeysBeep) {
    Select("about.html");
    EVENT key{};
    key.type = E_CHAR;
    key.v.chr.ch = K_BS;
    // The answer is queued before the key is sent, because the question comes up inside
    // SiteboxWinKey and the file is checked right after it returns.
    testsupport::AnswerNextQuestion(app_, "Cancel");
    SiteboxWinKey(record()->graph, &key);
    EXPECT_TRUE(Exists(folder_ / "site/about.html"));
    testsupport::AnswerNextQuestion(app_, "Delete");
    SiteboxWinKey(record()->graph, &key);
    EXPECT_FALSE(Exists(folder_ / "site/about.html"));
    EXPECT_EQ(SiteboxFindPage(box_, "about.html"), nullptr);
    // The page is gone from the Sitebox, so the window must not keep a pointer to it.
    EXPECT_EQ(record()->selected, nullptr);
    EXPECT_TRUE(box_->flags & SITEBOX_DIRTY);

    // Only the difference counts, whatever beeped before: one beep for a key without a command,
    // one for Backspace without a selection.
    long beeps = kittest::beeps();
    key.v.chr.ch = 'x';
    SiteboxWinKey(record()->graph, &key);
    key.v.chr.ch = K_BS;
    SiteboxWinKey(record()->graph, &key);  // nothing selected
    EXPECT_EQ(kittest::beeps(), beeps + 2);
}

TEST_F(SiteboxWindowRecord, ClearOfANewUntitledPageClosesItsDocWithoutAQuestion) {
    WINDOW page = DocNewPage(box_);
    app_.run_pending();
    ASSERT_NE(page, NULL_WIN);
    // The new page is expected at the end of the Sitebox's list, already tied to its open
    // document.
    SiteboxPage* added = box_->lastPage;
    ASSERT_NE(added->document, nullptr);
    record()->selected = added;
    // Copied now, because the page's own string cannot be relied on once the page is deleted.
    std::string name = added->name;
    // No answer is queued here, unlike for the saved page. The page's window is checked only after
    // the pending events have run.
    SiteboxWinDelete(win_);
    app_.run_pending();
    EXPECT_EQ(SiteboxFindPage(box_, name.c_str()), nullptr);
    EXPECT_FALSE(kittest::valid(page));
}

// A Sitebox at a server: Clear of a saved page sends its DELETE, and the
// page leaves the Sitebox only once the server deleted it.
TEST(SiteboxServedClear, ClearOfAServedPageDeletesItThereAndThenDropsIt) {
    ResRegisterAll();
    testsupport::NetworkPrefs prefs;
    // Under /ro/ the server accepts no DAV methods, so the same DELETE that succeeds with 204
    // under /site is answered with 405 there.
    testsupport::NginxServer nginx("location /ro/ { dav_methods off; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    kittest::App app;
    struct Case {
        const char* base;
        bool deleted;
    };
    const Case cases[] = {{"/site", true}, {"/ro", false}};
    // Counts the answers expected in the server's log so far: one after the first case, two after
    // the second, so that back() is the current case's answer.
    size_t logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // Adding 1 to the base skips its leading slash: "/site" becomes "site/gone.html".
        nginx.Put(std::string(c.base + 1) + "/gone.html", "<P>gone");
        Sitebox* box = SiteboxNew(nginx.Url(c.base).c_str());
        SiteboxPage* page = SiteboxAddPage(box, "gone.html", "text/html", nullptr);
        WINDOW win = SiteboxOpenWindow(box, NULL_WIN);
        app.run_pending();
        // Adding the page may mark the Sitebox as changed. Cleared, the flag shows below whether
        // the deletion changed it.
        box->flags &= uint16_t(~SITEBOX_DIRTY);
        box->window->selected = page;
        testsupport::AnswerNextQuestion(app, "Delete");
        SiteboxWinDelete(win);
        RunTasks();
        // Drives the requests by hand until none is active, waiting briefly when a pass had
        // nothing to do. The limit of 4000 rounds lets a stuck request end in failed checks. The
        // tasks run once more afterwards, for work left by the finished request.
        for (int i = 0; i < 4000 && CrudActiveCount() != 0; ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
        RunTasks();
        // An answer left over would mean that the question was never asked.
        EXPECT_EQ(app.script().unused(), 0u);
        std::string status = c.deleted ? " 204" : " 405";
        EXPECT_EQ(nginx.AnswersOnceLogged(++logged).back(), "DELETE " + std::string(c.base) + "/gone.html" + status);
        // After a refusal everything stays as it was: the page is still listed, the Sitebox is not
        // dirty and the file still has its text. Only the error box is new.
        EXPECT_EQ(SiteboxFindPage(box, "gone.html") == nullptr, c.deleted);
        EXPECT_EQ((box->flags & SITEBOX_DIRTY) != 0, c.deleted);
        EXPECT_EQ(nginx.Read(std::string(c.base + 1) + "/gone.html").empty(), c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR).back(),
                      "Cannot delete " + nginx.Url(c.base) + "/gone.html.");
        }
    }
    SiteboxFreeAll();
    DocReset();
}
