// Cut and Paste of pages between Sitebox windows: a cut page's content
// travels through the clipboard transfer file, and its file goes only once
// that copy has ended well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crudtask.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/netprefs.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"

namespace {

// The kit's name of the named clipboard format "XLNK", as other programs see it.
const std::string XLNK_TYPE = "application/x-pelikit-XLNK";

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Every request ended, and what their ends submitted.
void Settle() {
    for (int round = 0; round < 3; ++round) {
        RunTasks();
        for (int i = 0; i < 4000 && CrudActiveCount() != 0; ++i)
            if (!CrudRunPass()) CrudWaitIdle(5);
    }
    RunTasks();
}

class CutAndPaste : public ::testing::Test {
protected:
    void SetUp() override {
        ResRegisterAll();
        LoadClipTypeReset();
        kittest::clipboard_clear();
    }
    void TearDown() override {
        SiteboxFreeAll();
        DocReset();
        ClipClearRecentLinks();
        LoadClipTypeReset();
    }
    // A saved Sitebox over a folder of its own with these pages (name, content).
    Sitebox* Box(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& pages,
                 int16_t names = SITEBOX_NAMES_LONG) {
        folder_.Write(folder + "/.keep", "");
        Sitebox* box = SiteboxNew((folder_ / folder).c_str());
        box->nameType = names;
        for (const auto& [name, content] : pages) {
            folder_.Write(folder + "/" + name, content);
            SiteboxAddPage(box, name.c_str(), "text/html", nullptr)->flags |= SITEBOX_PAGE_MEMBER;
        }
        SaveSiteboxManifest(box, nullptr);
        Settle();
        box->flags &= uint16_t(~(SITEBOX_DIRTY | SITEBOX_MODIFIED));
        SiteboxOpenWindow(box, NULL_WIN);
        app_.run_pending();
        return box;
    }
    static WINDOW Win(Sitebox* box) { return box->window->window; }
    static void Select(Sitebox* box, const char* name) {
        box->window->selected = name ? SiteboxFindPage(box, name) : nullptr;
        SiteboxWinUpdateMenus(box->window);
    }
    std::vector<std::string> Errors() const { return app_.boxes().texts(KIT_BOX_ERROR); }

    testsupport::NetworkPrefs prefs_;
    testsupport::TempFolder folder_;
    kittest::App app_;
};

}  // namespace

TEST_F(CutAndPaste, CutInOneSiteboxPasteInAnotherMovesThePage) {
    Sitebox* from = Box("from", {{"index.html", "<P>home"}, {"story.html", "<P>the story"}});
    Sitebox* to = Box("to", {{"index.html", "<P>other home"}});
    Select(from, "story.html");
    EXPECT_TRUE(kittest::menu_item(Win(from), 32027).enabled);
    SiteboxWinCut(Win(from));
    EXPECT_TRUE(Exists(folder_ / "from/story.html")) << "kept until the copy has ended";
    Settle();
    EXPECT_EQ(app_.script().unused(), 0u);
    EXPECT_FALSE(Exists(folder_ / "from/story.html"));
    EXPECT_EQ(SiteboxFindPage(from, "story.html"), nullptr);
    EXPECT_TRUE(from->flags & SITEBOX_DIRTY);
    // An untitled page's link is titled with its URL.
    std::string url = folder_ / "from/story.html";
    EXPECT_EQ(kittest::clipboard_data(XLNK_TYPE), url + '\0' + url + '\0');

    SiteboxWinUpdateMenus(to->window);
    EXPECT_TRUE(kittest::menu_item(Win(to), 32029).enabled);
    SiteboxWinPaste(Win(to));
    Settle();
    EXPECT_EQ(folder_.Read("to/story.html"), "<P>the story");
    SiteboxPage* pasted = SiteboxFindPage(to, "story.html");
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pasted->flags & SITEBOX_PAGE_MEMBER);
    EXPECT_STREQ(pasted->mimeType, "text/html");
    EXPECT_TRUE(to->flags & SITEBOX_DIRTY);
    EXPECT_EQ(SiteboxFindPage(from, "clipfile"), nullptr);
    EXPECT_EQ(SiteboxFindPage(to, "clipfile"), nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CutAndPaste, APasteOverAMemberAsksFirstAndALongNameIsMadeShort) {
    Sitebox* from = Box("from", {{"index.html", "<P>home"}, {"page.html", "<P>new words"}});
    Sitebox* to = Box("to", {{"page.html", "<P>old words"}});
    Sitebox* shortNames = Box("short", {{"index.htm", "<P>short home"}}, SITEBOX_NAMES_SHORT);
    Select(from, "page.html");
    SiteboxWinCut(Win(from));
    Settle();

    std::vector<std::string> asked;
    testsupport::AnswerNextQuestionKeeping(app_, "Cancel", &asked);
    SiteboxWinPaste(Win(to));
    Settle();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "File page.html already exists, save anyway?"), asked.end());
    EXPECT_EQ(folder_.Read("to/page.html"), "<P>old words");

    testsupport::AnswerNextQuestion(app_, "Save");
    SiteboxWinPaste(Win(to));
    Settle();
    EXPECT_EQ(folder_.Read("to/page.html"), "<P>new words");

    // The clipboard transfer file keeps the content for more pastes.
    SiteboxWinPaste(Win(shortNames));
    Settle();
    EXPECT_EQ(folder_.Read("short/page.htm"), "<P>new words");
    EXPECT_NE(SiteboxFindPage(shortNames, "page.htm"), nullptr);
    EXPECT_EQ(app_.script().unused(), 0u);
}

// What a pasted "XLNK" may name: only the page whose content the transfer
// file holds, and only by a plain name.
TEST_F(CutAndPaste, AnXlnkThatIsNotTheCutPageOrMisnamesItIsRefused) {
    Sitebox* from = Box("from", {{"index.html", "<P>home"}, {"x", "<P>cut"}});
    Sitebox* to = Box("to", {{"index.html", "<P>other home"}});
    Select(from, "x");
    SiteboxWinCut(Win(from));
    Settle();
    ASSERT_EQ(folder_.Read("to/x"), "");
    std::string kept = folder_ / "from/x";
    struct Case {
        std::string url;
        bool error;  // 523 rather than a beep
    };
    const Case cases[] = {
        {"../x", true},
        {folder_ / "from/../from/x", true},  // the cut page, misnamed
        {folder_ / "from/other/x", false},   // not the cut page
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        kittest::clipboard_set({{XLNK_TYPE, "t" + std::string(1, '\0') + c.url + std::string(1, '\0')}});
        long beeps = kittest::beeps();
        size_t errors = Errors().size();
        SiteboxWinPaste(Win(to));
        Settle();
        EXPECT_EQ(kittest::beeps() > beeps, !c.error);
        EXPECT_EQ(Errors().size() > errors, c.error);
        EXPECT_EQ(SiteboxFindPage(to, "x"), nullptr);
        EXPECT_FALSE(Exists(folder_ / "to/x"));
        EXPECT_FALSE(Exists(folder_ / "x"));
    }
    // The cut page itself still pastes.
    kittest::clipboard_set({{XLNK_TYPE, "t" + std::string(1, '\0') + kept + std::string(1, '\0')}});
    SiteboxWinPaste(Win(to));
    Settle();
    EXPECT_EQ(folder_.Read("to/x"), "<P>cut");
}

TEST_F(CutAndPaste, ACutWhoseCopyFailsKeepsThePageAndAnUnsavedPageIsNotCut) {
    Sitebox* from = Box("from", {{"index.html", "<P>home"}, {"gone.html", "<P>gone"}});
    // The file went behind the Sitebox's back: nothing can be kept.
    unlink((folder_ / "from/gone.html").c_str());
    Select(from, "gone.html");
    SiteboxWinCut(Win(from));
    Settle();
    EXPECT_NE(SiteboxFindPage(from, "gone.html"), nullptr);
    EXPECT_FALSE(Errors().empty());
    EXPECT_EQ(LoadClipSource(), nullptr);
    long beeps = kittest::beeps();
    SiteboxWinPaste(Win(from));
    EXPECT_EQ(kittest::beeps(), beeps + 1) << "the transfer file holds no cut page";

    WINDOW page = DocNewPage(from);
    app_.run_pending();
    ASSERT_NE(page, NULL_WIN);
    from->window->selected = from->lastPage;
    std::string name = from->lastPage->name;
    SiteboxWinCut(Win(from));
    Settle();
    EXPECT_NE(SiteboxFindPage(from, name.c_str()), nullptr);
    EXPECT_TRUE(kittest::valid(page));
    EXPECT_EQ(app_.boxes().texts(KIT_BOX_NOTE).back(),
              "This page has not been saved to a user defined name. Please save it.");

    // Named but never stored: nothing to keep either.
    SiteboxPage* named = SiteboxAddPage(from, "fresh.html", "text/html", nullptr);
    named->flags |= SITEBOX_PAGE_MEMBER;
    named->document = DocCreate((folder_ / "from/fresh.html").c_str(), nullptr, nullptr, nullptr);
    named->document->flags |= DOC_IS_NEW;
    size_t notes = app_.boxes().texts(KIT_BOX_NOTE).size();
    Select(from, "fresh.html");
    SiteboxWinCut(Win(from));
    Settle();
    EXPECT_EQ(SiteboxFindPage(from, "fresh.html"), named);
    EXPECT_EQ(app_.boxes().texts(KIT_BOX_NOTE).size(), notes + 1);
}

// A served page: its DELETE goes only after its content was fetched into
// the transfer file; a page that cannot be fetched is not deleted.
TEST_F(CutAndPaste, ACutOfAServedPageFetchesItBeforeItsDelete) {
    testsupport::NginxServer nginx("location /site/locked.html { deny all; }\n");
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("site/moved.html", "<P>moved");
    nginx.Put("site/locked.html", "<P>locked");
    Sitebox* served = SiteboxNew(nginx.Url("/site").c_str());
    served->nameType = SITEBOX_NAMES_LONG;
    for (const char* name : {"moved.html", "locked.html"})
        SiteboxAddPage(served, name, "text/html", nullptr)->flags |= SITEBOX_PAGE_MEMBER;
    SiteboxOpenWindow(served, NULL_WIN);
    app_.run_pending();
    Sitebox* local = Box("local", {{"index.html", "<P>home"}});

    Select(served, "locked.html");
    SiteboxWinCut(Win(served));
    Settle();
    EXPECT_NE(SiteboxFindPage(served, "locked.html"), nullptr);
    EXPECT_EQ(nginx.AnswersOnceLogged(1), std::vector<std::string>{"GET /site/locked.html 403"});

    Select(served, "moved.html");
    SiteboxWinCut(Win(served));
    Settle();
    std::vector<std::string> answers = nginx.AnswersOnceLogged(3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1], "GET /site/moved.html 200");
    EXPECT_EQ(answers[2], "DELETE /site/moved.html 204");
    EXPECT_EQ(SiteboxFindPage(served, "moved.html"), nullptr);
    SiteboxWinPaste(Win(local));
    Settle();
    EXPECT_EQ(folder_.Read("local/moved.html"), "<P>moved");
}

// A pasted "LINK" imports the file it names; one that is no plain file
// (a pipe would never end its read) is refused.
TEST_F(CutAndPaste, APastedLinkImportsAFileAndRefusesAPipeOrAFolder) {
    Sitebox* box = Box("box", {{"index.html", "<P>home"}});
    folder_.Write("outside/story.html", "<P>story");
    folder_.Write("outside/folder/x.html", "<P>x");
    ASSERT_EQ(mkfifo((folder_ / "outside/pipe.html").c_str(), 0600), 0);
    struct Case {
        const char* source;
        bool imported;
    };
    const Case cases[] = {
        {"outside/pipe.html", false}, {"outside/folder", false}, {"outside/none.html", false}, {"outside/story.html", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string url = folder_ / c.source;
        kittest::clipboard_set({{"application/x-pelikit-LINK", "t" + std::string(1, '\0') + url + std::string(1, '\0')}});
        size_t errors = Errors().size();
        SiteboxWinPaste(Win(box));
        Settle();
        std::string name = url.substr(url.rfind('/') + 1);
        EXPECT_EQ(SiteboxFindPage(box, name.c_str()) != nullptr, c.imported);
        EXPECT_EQ(Exists(folder_ / ("box/" + name)), c.imported);
        EXPECT_EQ(Errors().size() > errors, !c.imported);
    }
    EXPECT_EQ(folder_.Read("box/story.html"), "<P>story");
}

// Copy then Clear of the page just copied make a cut: asked once, its
// content kept for pasting before its file goes.
TEST_F(CutAndPaste, ClearOfThePageJustCopiedKeepsItForPasting) {
    Sitebox* from = Box("from", {{"index.html", "<P>home"}, {"note.html", "<P>note"}});
    Sitebox* to = Box("to", {{"index.html", "<P>other home"}});
    Select(from, "note.html");
    SiteboxWinCopy(Win(from));
    testsupport::AnswerNextQuestion(app_, "Delete");
    SiteboxWinDelete(Win(from));
    Settle();
    EXPECT_EQ(app_.script().unused(), 0u);
    EXPECT_FALSE(Exists(folder_ / "from/note.html"));
    SiteboxWinPaste(Win(to));
    Settle();
    EXPECT_EQ(folder_.Read("to/note.html"), "<P>note");

    // A page not copied last goes at once, kept nowhere.
    Select(from, "index.html");
    testsupport::AnswerNextQuestion(app_, "Delete");
    SiteboxWinDelete(Win(from));
    EXPECT_FALSE(Exists(folder_ / "from/index.html"));
    EXPECT_STREQ(LoadClipSource(), (folder_ / "from/note.html").c_str());
}

// Two cuts before the first has ended: the transfer file holds the second
// page only, so the first page stays where it was.
TEST_F(CutAndPaste, ASecondCutBeforeTheFirstEndedKeepsTheFirstPage) {
    Sitebox* from = Box("from", {{"index.html", "<P>home"}, {"one.html", "<P>one"}, {"two.html", "<P>two"}});
    Sitebox* to = Box("to", {{"index.html", "<P>other home"}});
    Select(from, "one.html");
    SiteboxWinCut(Win(from));
    Select(from, "two.html");
    SiteboxWinCut(Win(from));
    Settle();
    EXPECT_EQ(folder_.Read("from/one.html"), "<P>one");
    EXPECT_NE(SiteboxFindPage(from, "one.html"), nullptr);
    EXPECT_FALSE(Exists(folder_ / "from/two.html"));
    SiteboxWinPaste(Win(to));
    Settle();
    EXPECT_EQ(folder_.Read("to/two.html"), "<P>two");
    EXPECT_FALSE(Exists(folder_ / "to/one.html"));
}
