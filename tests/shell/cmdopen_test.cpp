// Open... and Delete... of the document windows: where their choosers
// start, one chooser of each at a time, and what the deletion of a chosen
// location asks, refuses and removes, on local files and on a page nginx
// serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/strings.h"
#include "res/menus.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/nginx.h"
#include "tests/support/chooserdriver.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
const char kPage[] = "<HTML><HEAD><TITLE>A page</TITLE></HEAD><BODY><P>Some text.</BODY></HTML>";
const char kManifest[] =
    "pelidoc 1.0\ngraph=1\nnametype=1\ntitle=Box\nstyle=\ntemplate=\nPages:\n"
    "\"index.htm\" Up=\"\" Style=\"\" Title=\"Home\" 1\nGhosts:\nRefs:\n\"index.htm\"\n";
const char OWN_FOLDER[] = "You may not delete the directory in which pelicarte is running";

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<WINDOW> PageWindows() {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    return std::vector<WINDOW>(wins, wins + count);
}

// The questions the program asked since `from`: their titles.
std::vector<std::string> QuestionTitles(kittest::App& app, size_t from) {
    std::vector<std::string> titles;
    const std::vector<kittest::Shown>& shown = app.script().shown();
    for (size_t i = from; i < shown.size(); ++i)
        if (shown[i].kind == kittest::MODAL_DIALOG && shown[i].res_id == MSG_BOX_DIALOG) titles.push_back(shown[i].text);
    return titles;
}

// The program on a local page of its own folder.
struct LocalPage {
    LocalPage() : path(folder.Write("page.htm", kPage)), run({path}, kPrefs) { window = run.TickUntilPageShown(); }
    Doc* doc() const { return PageWinViewOf(window)->doc; }
    testsupport::TempFolder folder;
    std::string path;
    ProgramRun run;
    WINDOW window = NULL_WIN;
};

TEST(DeleteCommand, ANewPageIsOnlyClosedAfterItsQuestion) {
    ProgramRun run({"-page"}, kPrefs);
    run.app().run_pending();
    ASSERT_EQ(PageWindows().size(), 1u);
    WINDOW win = PageWindows()[0];
    Doc* doc = PageWinViewOf(win)->doc;
    const std::string url = doc->url;
    for (const char* answer : {"Cancel", "Delete"}) {
        std::vector<std::string> texts;
        testsupport::AnswerNextQuestionKeeping(run.app(), answer, &texts);
        int deleted = CmdDeleteDone(PageWinViewOf(win), url.c_str(), nullptr);
        run.app().run_pending();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], "Delete New");
        EXPECT_EQ(texts[1], "This is a new page, delete it anyway?");
        EXPECT_EQ(deleted, std::string(answer) == "Delete") << answer;
        EXPECT_EQ(kittest::valid(win), std::string(answer) == "Cancel") << answer;
    }
    EXPECT_EQ(DocFindURL(url.c_str(), "", nullptr), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(run.cwd()));
    EXPECT_TRUE(run.app().boxes().boxes().empty());
}

TEST(DeleteCommand, ASavedPageIsDeletedAfterOneQuestion) {
    const struct {
        const char* name;
        bool modified;
        const char* title;     // of the one question
        const char* question;
        const char* answer;
        bool deleted;
    } cases[] = {
        {"cancelled", false, "Delete", "Are you sure you want to delete permanently?", "Cancel", false},
        {"saved", false, "Delete", "Are you sure you want to delete permanently?", "Delete", true},
        {"modified, cancelled", true, "Delete Changes", "This item has been modified, delete it anyway?", "Cancel",
         false},
        {"modified", true, "Delete Changes", "This item has been modified, delete it anyway?", "Delete", true},
    };
    for (const auto& c : cases) {
        LocalPage page;
        ASSERT_TRUE(page.window) << c.name;
        if (c.modified) page.doc()->flags |= DOC_MODIFIED;
        size_t from = page.run.app().script().shown().size();
        std::vector<std::string> texts;
        testsupport::AnswerNextQuestionKeeping(page.run.app(), c.answer, &texts);
        EXPECT_EQ(CmdDeleteDone(PageWinViewOf(page.window), page.path.c_str(), nullptr), c.deleted ? 1 : 0) << c.name;
        EXPECT_EQ(QuestionTitles(page.run.app(), from), std::vector<std::string>{c.title}) << c.name;
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[1], c.question) << c.name;
        if (c.deleted) {
            EXPECT_TRUE(page.run.TickUntil([&] { return !Exists(page.path); })) << c.name;
        } else {
            page.run.TickUntil([] { return false; }, 4);
            EXPECT_TRUE(Exists(page.path)) << c.name;
        }
        EXPECT_TRUE(page.run.app().boxes().boxes().empty()) << c.name;
    }
}

TEST(DeleteCommand, AServedPageIsDeletedByOneRequest) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("dir/page.html", kPage);
    const std::string url = nginx.Url("/dir/page.html");
    ProgramRun run({url}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    size_t answered = nginx.AnswersOnceLogged(1).size();
    testsupport::AnswerNextQuestion(run.app(), "Delete");
    EXPECT_EQ(CmdDeleteDone(PageWinViewOf(win), url.c_str(), nullptr), 1);
    ASSERT_TRUE(run.TickUntil([&] { return !Exists(nginx.root() + "/dir/page.html"); }));
    std::vector<std::string> answers = nginx.AnswersOnceLogged(answered + 2);
    std::vector<std::string> deletes;
    for (const std::string& a : answers)
        if (a.rfind("DELETE ", 0) == 0) deletes.push_back(a);
    EXPECT_EQ(deletes, std::vector<std::string>{"DELETE /dir/page.html 204"});
}

TEST(DeleteCommand, TheProgramsOwnFoldersAreRefused) {
    ProgramRun run({}, kPrefs);
    testsupport::TempFolder other;
    const std::string empty = other.MakeDir("empty");
    const std::string cwd = std::filesystem::current_path().string();
    const struct {
        std::string location;
        bool refused;
    } cases[] = {
        {cwd, true},
        {cwd + "/", true},
        {cwd + "/./", true},
        {AppHomeDir(), true},
        {std::string(AppHomeDir()) + "/help/..", true},
        // Any other folder may go, after the question.
        {empty, false},
    };
    for (const auto& c : cases) {
        size_t from = run.app().script().shown().size();
        size_t errors = run.app().boxes().texts(KIT_BOX_ERROR).size();
        if (!c.refused) testsupport::AnswerNextQuestion(run.app(), "Delete");
        EXPECT_EQ(CmdDeleteDone(nullptr, c.location.c_str(), nullptr), c.refused ? 0 : 1) << c.location;
        std::vector<std::string> shown = run.app().boxes().texts(KIT_BOX_ERROR);
        if (c.refused) {
            ASSERT_EQ(shown.size(), errors + 1) << c.location;
            EXPECT_EQ(shown.back(), OWN_FOLDER);
            EXPECT_TRUE(QuestionTitles(run.app(), from).empty()) << c.location;
            EXPECT_TRUE(Exists(c.location)) << c.location;
        } else {
            EXPECT_EQ(shown.size(), errors) << c.location;
            EXPECT_TRUE(run.TickUntil([&] { return !Exists(c.location); })) << c.location;
        }
    }
    EXPECT_TRUE(Exists(std::string(AppHomeDir()) + "/help"));
}

TEST(DeleteCommand, ASiteboxFolderGoesWholeAndAModifiedOneAsksFirst) {
    ProgramRun run({}, kPrefs);
    testsupport::TempFolder folder;
    for (bool open : {false, true}) {
        const std::string site = folder / (open ? "open" : "closed");
        folder.Write((open ? "open" : "closed") + std::string("/document.qdx"), kManifest);
        folder.Write((open ? "open" : "closed") + std::string("/index.htm"), kPage);
        Sitebox* box = nullptr;
        if (open) {
            box = SiteboxLoadSync(site.c_str(), nullptr);
            ASSERT_NE(box, nullptr);
            box->flags |= SITEBOX_DIRTY | SITEBOX_DELETE_ASKED;
        }
        size_t from = run.app().script().shown().size();
        testsupport::AnswerNextQuestion(run.app(), "Delete");
        EXPECT_EQ(CmdDeleteDone(nullptr, site.c_str(), nullptr), 1);
        EXPECT_EQ(QuestionTitles(run.app(), from), std::vector<std::string>{open ? "Delete Changes" : "Delete"});
        if (box) {
            EXPECT_FALSE(SiteboxFind(site.c_str())->flags & SITEBOX_DELETE_ASKED);
        }
        EXPECT_TRUE(run.TickUntil([&] { return !Exists(site); })) << site;
    }
}

TEST(DeleteCommand, TheChooserStartsAtTheWindowsPageAndTakesAFolder) {
    LocalPage page;
    ASSERT_TRUE(page.window);
    const std::string sub = page.folder.MakeDir("sub");
    ASSERT_TRUE(kittest::choose(CMD_PAGE_DELETE));
    page.run.app().run_pending();
    WINDOW chooser = testsupport::ChooserShown();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(kittest::text(chooser), "Delete");
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(chooser, CHOOSER_FIELD)), page.path);
    testsupport::AnswerNextQuestion(page.run.app(), "Delete");
    testsupport::ChooserEnterLocation(page.run.app(), chooser, sub);
    EXPECT_TRUE(page.run.TickUntil([&] { return !Exists(sub); }));
    EXPECT_TRUE(Exists(page.path));
}

// The Open chooser outlives the window it was opened from: the choice
// opens in a window of its own.
TEST(OpenCommand, AChoiceAfterTheWindowClosedOpensInANewWindow) {
    LocalPage page;
    ASSERT_TRUE(page.window);
    const std::string other = page.folder.Write("other.htm", kPage);
    CmdOpen(page.window);
    WINDOW chooser = testsupport::ChooserShown();
    ASSERT_TRUE(testsupport::ChooserWaitListed(page.run.app(), chooser));
    xvt_vobj_destroy(page.window);
    page.run.app().run_pending();
    ASSERT_FALSE(kittest::valid(page.window));
    testsupport::ChooserEnterLocation(page.run.app(), chooser, other);
    EXPECT_TRUE(page.run.TickUntil([&] {
        Doc* doc = DocFindURL(other.c_str(), "", nullptr);
        return doc && (doc->flags & DOC_LOADED) && PageWindows().size() == 1;
    }));
}

// The done routine of a chooser run by hand: a second command inside it.
struct Nested {
    static int Done(void* owner, const char*, ChooserState*) {
        auto* nested = static_cast<Nested*>(owner);
        nested->raised = nested->open ? ChooserRaiseOpen() : ChooserRaiseDelete();
        if (nested->open)
            CmdOpen(NULL_WIN);
        else
            CmdDelete(NULL_WIN);
        return 1;
    }
    bool open;
    bool raised = false;
};

TEST(OpenCommand, ASecondOpenOrDeleteRaisesTheRunningChooser) {
    ProgramRun run({}, kPrefs);
    testsupport::TempFolder folder;
    const std::string file = folder.Write("a.htm", kPage);
    for (bool open : {true, false}) {
        Nested nested{open};
        char buffer[600] = "";
        ASSERT_EQ(ChooserRun(&nested, 361, buffer, sizeof buffer, open ? CHOOSER_OPEN : CHOOSER_DELETE, Nested::Done, ""), 1);
        WINDOW chooser = testsupport::ChooserShown();
        testsupport::ChooserEnterLocation(run.app(), chooser, file);
        EXPECT_TRUE(nested.raised) << open;
        // The second command showed no second chooser; once the run ended none is open.
        EXPECT_FALSE(testsupport::ChooserShown());
        EXPECT_FALSE(ChooserRaiseOpen());
        EXPECT_FALSE(ChooserRaiseDelete());
    }
}

TEST(OpenCommand, TheChooserStartsAtThePageTheSiteboxOrTheDefaultFolder) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("served.html", kPage);
    LocalPage page;
    ASSERT_TRUE(page.window);
    ProgramRun& run = page.run;
    const std::string site = page.folder.MakeDir("site");
    const std::string other = page.folder.Write("other.htm", kPage);

    // A Sitebox window, its record made by hand.
    Sitebox* box = SiteboxNew(site.c_str());
    RCT rect{10, 10, 200, 300};
    SiteboxWin record{};
    record.tag = SITEBOX_WIN_TAG;
    record.sitebox = box;
    WINDOW sbw = xvt_win_create(WIN_DOC, &rect, "Sitebox", 0, run.app().task(), 0, 0, kittest::ignore_events,
                                reinterpret_cast<long>(&record));
    record.window = sbw;
    shelltest::PageWindow served(run.app(), nginx.Url("/served.html").c_str());

    DIRECTORY dir{};
    xvt_fsys_get_default_dir(&dir);
    const std::string defaultDir = std::string(dir.path) + "/";
    const struct {
        const char* name;
        WINDOW win;
        std::string start;
    } cases[] = {
        {"a local page", page.window, page.path},
        {"a Sitebox window", sbw, site + "/"},
        {"the task window", run.app().task(), defaultDir},
        {"a served page", served.window(), nginx.Url("/served.html")},
    };
    for (const auto& c : cases) {
        // Each run would start where the last one was left.
        ChooserReset();
        CmdOpen(c.win);
        WINDOW chooser = testsupport::ChooserShown();
        ASSERT_TRUE(chooser) << c.name;
        EXPECT_EQ(kittest::text(chooser), "Open") << c.name;
        EXPECT_EQ(kittest::text(xvt_win_get_ctl(chooser, CHOOSER_FIELD)), c.start) << c.name;
        kittest::click(xvt_win_get_ctl(chooser, CHOOSER_CANCEL));
    }
    // The chooser starts where the last Open was left, whatever the window.
    CmdOpen(sbw);
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(testsupport::ChooserShown(), CHOOSER_FIELD)), nginx.Url("/"));
    kittest::click(xvt_win_get_ctl(testsupport::ChooserShown(), CHOOSER_CANCEL));
    // The file chosen opens in a new page window.
    size_t windows = PageWindows().size();
    CmdOpen(page.window);
    testsupport::ChooserEnterLocation(run.app(), testsupport::ChooserShown(), other);
    EXPECT_TRUE(run.TickUntil([&] {
        return PageWindows().size() == windows + 1 && DocFindURL(other.c_str(), "", nullptr) &&
               (DocFindURL(other.c_str(), "", nullptr)->flags & DOC_LOADED);
    }));
    xvt_vobj_destroy(sbw);
}

}  // namespace
