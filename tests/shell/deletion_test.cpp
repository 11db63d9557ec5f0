// What a finished delete does to what showed the deleted resource: the
// page's window closes, a member page leaves its Sitebox's graph, a Sitebox
// folder's window closes, a loaded style sheet is unloaded; and how a failed
// delete is told.
#include <gtest/gtest.h>

#include <filesystem>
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
#include "tests/support/tempfolder.h"

namespace {

using shelltest::ProgramRun;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
const char kPage[] = "<HTML><HEAD><TITLE>A page</TITLE></HEAD><BODY><P>Some text.</BODY></HTML>";
const char kManifest[] =
    "pelidoc 1.0\ngraph=1\nnametype=1\ntitle=Box\nstyle=\ntemplate=\nPages:\n"
    "\"index.htm\" Up=\"\" Style=\"\" Title=\"Home\" 1\n"
    "\"other.htm\" Up=\"\" Style=\"\" Title=\"Other\" 1\nGhosts:\nRefs:\n\"index.htm\"\n";

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The requests still under way: none once every delete has answered.
bool Idle() { return CrudRunQueue()->kind == CRUD_SENTINEL; }

TEST(DeleteCompletion, AnOpenPagesWindowClosesOnceItsAddressIsDeleted) {
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("dir/page.html", kPage);
    testsupport::TempFolder folder;
    const std::string local = folder.Write("page.htm", kPage);
    // nginx answers its DELETE 204, the local back-end 205.
    for (const std::string& url : {nginx.Url("/dir/page.html"), local}) {
        ProgramRun run({url}, kPrefs);
        WINDOW win = run.TickUntilPageShown();
        ASSERT_TRUE(win) << url;
        ASSERT_TRUE(LoadDeleteURL(url.c_str()));
        EXPECT_TRUE(run.TickUntil([&] { return !kittest::valid(win); })) << url;
        EXPECT_EQ(DocFindURL(url.c_str(), "", nullptr), nullptr) << url;
        EXPECT_TRUE(run.app().boxes().texts(KIT_BOX_ERROR).empty()) << url;
    }
    EXPECT_FALSE(Exists(nginx.root() + "/dir/page.html"));
    EXPECT_FALSE(Exists(local));
}

TEST(DeleteCompletion, AMemberPageNotOpenLeavesTheGraph) {
    ProgramRun run({}, kPrefs);
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    folder.Write("site/index.htm", kPage);
    const std::string other = folder.Write("site/other.htm", kPage);
    Sitebox* box = SiteboxLoadSync((folder / "site").c_str(), nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(SiteboxFindPage(box, "other.htm"), nullptr);
    box->flags &= uint16_t(~SITEBOX_CHANGED_ALONE);
    LoadDeleteURL(other.c_str());
    ASSERT_TRUE(run.TickUntil(Idle));
    EXPECT_FALSE(Exists(other));
    EXPECT_EQ(SiteboxFindPage(box, "other.htm"), nullptr);
    EXPECT_NE(SiteboxFindPage(box, "index.htm"), nullptr);
    EXPECT_TRUE(box->flags & SITEBOX_CHANGED_ALONE);
}

TEST(DeleteCompletion, ASiteboxFolderDeletedClosesItsWindow) {
    ProgramRun run({}, kPrefs);
    testsupport::TempFolder folder;
    folder.Write("site/document.qdx", kManifest);
    folder.Write("site/index.htm", kPage);
    const std::string site = folder / "site";
    Sitebox* box = SiteboxLoadSync(site.c_str(), nullptr);
    ASSERT_NE(box, nullptr);
    WINDOW win = SiteboxOpenWindow(box, NULL_WIN);
    ASSERT_TRUE(win);
    LoadDeleteURL(site.c_str());
    ASSERT_TRUE(run.TickUntil(Idle));
    EXPECT_FALSE(Exists(site));
    EXPECT_FALSE(kittest::valid(win));
    EXPECT_EQ(SiteboxFind(site.c_str()), nullptr);
}

TEST(DeleteCompletion, AFailedDeleteSaysCannotDeleteWhereItShows) {
    testsupport::TempFolder folder;
    const std::string page = folder.Write("page.htm", kPage);
    ProgramRun run({page}, kPrefs);
    WINDOW win = run.TickUntilPageShown();
    ASSERT_TRUE(win);
    // Gone behind the program's back: the open page's delete fails and its
    // status line says so; a name nothing shows gets an error box.
    std::filesystem::remove(page);
    LoadDeleteURL(page.c_str());
    ASSERT_TRUE(run.TickUntil(Idle));
    EXPECT_TRUE(kittest::valid(win));
    EXPECT_STREQ(PageWinViewOf(win)->statusText, "Cannot Delete");
    EXPECT_TRUE(run.app().boxes().texts(KIT_BOX_ERROR).empty());
    LoadDeleteURL((folder / "missing.htm").c_str());
    ASSERT_TRUE(run.TickUntil(Idle));
    EXPECT_EQ(run.app().boxes().texts(KIT_BOX_ERROR), std::vector<std::string>{"Cannot Delete"});
}

TEST(DeleteCompletion, ASiteboxWhoseDeleteWasAskedOffersToCloseAnyway) {
    ProgramRun run({}, kPrefs);
    testsupport::TempFolder folder;
    for (const char* answer : {"Don't Close", "Close"}) {
        const std::string name = std::string("site") + (answer[0] == 'C' ? "2" : "1");
        folder.Write(name + "/document.qdx", kManifest);
        const std::string site = folder / name;
        Sitebox* box = SiteboxLoadSync(site.c_str(), nullptr);
        ASSERT_NE(box, nullptr);
        box->flags |= SITEBOX_DELETE_ASKED;
        std::filesystem::remove_all(site);
        std::vector<std::string> texts;
        testsupport::AnswerNextQuestionKeeping(run.app(), answer, &texts);
        LoadDeleteURL(site.c_str());
        ASSERT_TRUE(run.TickUntil(Idle)) << answer;
        ASSERT_GE(texts.size(), 4u) << answer;
        EXPECT_EQ(texts[0], "Delete Failed!");
        EXPECT_EQ(texts[1], "Delete Failed! Close Sitebox " + std::string(box->base) + " anyway?");
        EXPECT_EQ(texts[2], "Don't Close");
        EXPECT_EQ(texts[3], "Close");
        EXPECT_EQ(SiteboxFind(site.c_str()) != nullptr, std::string(answer) == "Don't Close") << answer;
    }
}

TEST(DeleteCompletion, ALoadedStyleSheetDeletedIsUnloaded) {
    ProgramRun run({}, kPrefs);
    testsupport::TempFolder folder;
    const std::string path = folder.Write("gone.stl", "sheet");
    StyleSheet* sheet = StyleCopyAndAppend(path.c_str(), StyleBuiltIn(), NULL_WIN);
    ASSERT_EQ(StyleFind(path.c_str(), nullptr, nullptr), sheet);
    LoadDeleteURL(path.c_str());
    ASSERT_TRUE(run.TickUntil(Idle));
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(StyleFind(path.c_str(), nullptr, nullptr), nullptr);
    EXPECT_TRUE(run.app().boxes().texts(KIT_BOX_ERROR).empty());
}

}  // namespace
