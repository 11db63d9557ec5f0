#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "kit/app.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"

namespace {

using shelltest::Fetch;
using shelltest::InsidePass;
using shelltest::ProgramRun;
using shelltest::TraceLines;

const char PREFS[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

using shelltest::SlowServer;

constexpr size_t SLOW_BYTES = 300 * 1024;

bool ProfileReported() {
    for (const std::string& line : TraceLines())
        if (line.rfind("-- init\t", 0) == 0) return true;
    return false;
}

}  // namespace

TEST(Quit, AskedInsideAPassItWaitsForTheNextTickThenForTheLoadsToEndWhole) {
    SlowServer server(SLOW_BYTES, "200k");
    ProgramRun run({"-page"}, PREFS);
    Fetch slow(server.url());
    bool destroyedInside = true;
    int nestedTick = -1;
    InsidePass exit([&] {
        AppQuit();
        // A tick inside the pass runs only the blink and the empty nested pass.
        nestedTick = TickDispatch();
        destroyedInside = run.app().destroyed();
    });
    run.app().advance(TICK_MILLIS);
    EXPECT_FALSE(destroyedInside);
    EXPECT_EQ(nestedTick, 0);
    EXPECT_EQ(AppExitRequested, 1);
    EXPECT_FALSE(run.app().destroyed());
    EXPECT_FALSE(slow.done);

    run.app().advance(TICK_MILLIS);
    EXPECT_TRUE(run.app().destroyed());
    EXPECT_EQ(AppExitRequested, 0);
    EXPECT_TRUE(slow.done);
    EXPECT_EQ(slow.status, 200);
    EXPECT_EQ(slow.length, static_cast<long>(SLOW_BYTES));
    EXPECT_TRUE(ProfileReported());
    EXPECT_TRUE(run.app().boxes().boxes().empty());
}

TEST(Quit, AModifiedPageKeepsTheProgramRunningAndALaterExitStartsAgain) {
    ProgramRun run({"-page"}, PREFS);
    // The page in a window of its own: closing that window asks to save it
    // while it is modified; Cancel keeps it, and the shutdown stops there.
    Doc* page = DocCreate("/srv/page.html", nullptr, nullptr, nullptr);
    page->flags |= DOC_LOADED;
    ASSERT_NE(PageWinOpen(page), NULL_WIN);
    const auto id = page->id;
    struct Step {
        bool modified;
        bool ends;
    };
    const Step steps[] = {{true, false}, {true, false}, {false, true}};
    for (const Step& s : steps) {
        if (s.modified)
            page->flags |= DOC_MODIFIED;
        else
            page->flags &= uint16_t(~DOC_MODIFIED);
        if (s.modified) testsupport::AnswerNextQuestion(run.app(), "Cancel");
        kittest::close_box(run.app().task());
        EXPECT_EQ(run.app().destroyed(), s.ends);
        // Given up at its first step, the shutdown changed nothing else.
        EXPECT_EQ(ProfileReported(), s.ends);
        // The exit's purge frees the Doc once nothing holds it back.
        if (s.ends)
            EXPECT_EQ(DocFindById(id), nullptr);
        else
            EXPECT_EQ(DocFindById(id), page);
    }
}

TEST(Quit, ASecondShutdownWhileOneRunsOrAfterItReturnsAtOnce) {
    SlowServer server(SLOW_BYTES, "200k");
    ProgramRun run({"-page"}, PREFS);
    Fetch slow(server.url());
    bool destroyedInside = true;
    slow.onDone = [&] {
        AppQuitSequence();
        destroyedInside = run.app().destroyed();
    };
    kittest::close_box(run.app().task());
    EXPECT_TRUE(slow.done);
    EXPECT_FALSE(destroyedInside);
    EXPECT_TRUE(run.app().destroyed());

    // The settings were written once; a later shutdown writes nothing.
    const std::string written = run.home().Read();
    EXPECT_FALSE(written.empty());
    PrefStartupType = 2;
    PrefSetDirty();
    AppQuitSequence();
    AppQuit();
    EXPECT_EQ(run.home().Read(), written);
}

TEST(Quit, TheSessionsEndAbortsASlowLoadAtOnceAndAsksNothing) {
    SlowServer server(SLOW_BYTES, "20k");
    ProgramRun run({"-page"}, PREFS);
    Doc* modified = DocCreate("/srv/page.html", nullptr, nullptr, nullptr);
    modified->flags |= DOC_MODIFIED;
    Fetch slow(server.url());
    run.app().advance(TICK_MILLIS);
    ASSERT_TRUE(slow.queued());
    PrefMenuType = 1;
    PrefSetDirty();

    EXPECT_TRUE(run.app().quit(FALSE));
    EXPECT_TRUE(run.app().destroyed());
    // Ended without its reply, its context released; nothing waits.
    EXPECT_FALSE(slow.queued());
    EXPECT_FALSE(slow.done);
    EXPECT_TRUE(slow.released);
    EXPECT_EQ(CrudRunQueue()->kind, CRUD_SENTINEL);
    EXPECT_TRUE(run.app().boxes().boxes().empty());
    // The settings survive; the modified page is not saved, nor asked about.
    EXPECT_NE(run.home().Read().find("\nMenutype: 1\n"), std::string::npos);
    EXPECT_EQ(DocFindById(modified->id), modified);
}

// The session ends before a missing local page has been answered: its
// "Create it?" question is not asked, nothing is said, and the program ends.
TEST(Quit, AQuestionWhenTheSessionEndsIsNotAskedAndAnswersNothing) {
    testsupport::TempFolder tmp;
    ProgramRun run({tmp.path() + "/missing.html"}, PREFS);
    KitAppSignalSessionEnd();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run.app().quit(FALSE));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.app().destroyed());
    EXPECT_TRUE(run.app().script().shown().empty());
    EXPECT_EQ(said.find("pelicart:"), std::string::npos) << said;
}

// SIGTERM arrives while a long page is being laid out: the layout stops at
// once, nothing asks, and the quit the signal brings ends the program.
TEST(Quit, ALayoutUnderWayWhenTheSessionEndsStopsAtOnce) {
    testsupport::TempFolder tmp;
    std::string page;
    for (int i = 0; i < 3000; ++i) page += "<P>paragraph " + std::to_string(i) + " <A HREF=\"l" + std::to_string(i) + "\">link</A>\n";
    std::string path = tmp.Write("long.html", page);
    ProgramRun run({"-page"}, PREFS);
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    ASSERT_EQ(count, 1);
    WINDOW win = wins[0];
    WINDOW location = xvt_win_get_ctl(win, PAGE_CTL_LOCATION);
    kittest::focus(location);
    run.app().run_pending();
    xvt_vobj_set_title(location, path.c_str());
    kittest::press_key(location, Qt::Key_Return);
    KitAppSignalSessionEnd();
    ASSERT_TRUE(run.TickUntil([&] {
        PageView* view = PageWinViewOf(win);
        return view && view->doc && view->doc->url && path == view->doc->url;
    }));
    PageView* view = PageWinViewOf(win);
    EXPECT_EQ(view->root, nullptr) << "laid out after the signal";
    EXPECT_TRUE(run.app().boxes().boxes().empty());
    EXPECT_TRUE(run.app().quit(FALSE));
    EXPECT_TRUE(run.app().destroyed());
}
