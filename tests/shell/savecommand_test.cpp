// Save and Save As as the user reaches them in the running program: Ctrl+S
// and File > Save As... on a page opened from the command line, locally and
// at a server, a save that cannot be written, and the Save of Close's
// question.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/nginx.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/chooserdriver.h"

namespace {

using shelltest::ProgramRun;
using testsupport::TempFolder;

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";
// There is no line break in this text, so a carriage return found in a stored copy can only have
// come from the save. The image is named by a bare file name, which is what lets the Save As tests
// follow it to another folder.
const char kPage[] =
    "<HTML><HEAD><TITLE>Old title</TITLE></HEAD><BODY><P>Some text.<IMG SRC=\"dot.gif\"></BODY></HTML>";
// Compared byte for byte after a copy; the tests never ask that it be a picture that can be drawn.
const char kGif[] = "GIF89a dot";

// The program started on one page, shown in its window.
struct Program {
    // A constructor cannot hold gtest's ASSERT, so a page that never appears shows up only as a
    // null win. Each test therefore checks win before it touches view() or doc().
    explicit Program(const std::string& page) : run({page}, kPrefs) { win = run.TickUntilPageShown(); }

    kittest::App& app() { return run.app(); }
    // Looked up afresh on each call, so the answer follows what the window shows after a save has
    // moved the page. Neither view() nor doc() checks for null: both are for use only while the
    // window is open.
    PageView* view() const { return PageWinViewOf(win); }
    Doc* doc() const { return view()->doc; }
    void RetypeTitle(const char* title) { shelltest::RetypeTitle(app(), win, title); }
    // The key goes straight to the page's view window, even when the title field was typed in
    // last; the pending events are then run so that the command has been taken before the caller
    // looks.
    void CtrlS() {
        kittest::press_key(view()->viewWindow, Qt::Key_S, Qt::ControlModifier);
        app().run_pending();
    }
    // Ticks until no store holds the page any more.
    bool Settled() {
        // Both conditions must hold in the same tick: the page is unlocked and no job is left in
        // the queue. A single one could be true between two steps of a store.
        return run.TickUntil([&] { return !(doc()->flags & DOC_LOCKED) && !CrudIsQueuedAny(); });
    }
    // The queue is never read as a null pointer: when its head is the sentinel, it is empty.
    static bool CrudIsQueuedAny() { return CrudRunQueue()->kind != CRUD_SENTINEL; }

    ProgramRun run;
    WINDOW win = NULL_WIN;
};

// Clear modified and locked bits would also fit a page nobody has touched, so the saved flag and
// the window's icon state are asked for as well.
bool Saved(const Doc* doc) {
    return !(doc->flags & (DOC_MODIFIED | DOC_LOCKED)) && (doc->flags2 & DOC2_SAVED) && PageWinIconState(doc) == 0;
}

}  // namespace

TEST(SaveCommand, CtrlSWritesATypedTitleToTheLocalFileAndToNginx) {
    TempFolder folder;
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.Log();
    nginx.Put("page.htm", kPage);
    struct Case {
        std::string url;
        const char* question;  // the edit guard's answer for a page that may not be writable
        // A function and not a string, because the file has to be read after the save. It refers
        // to folder and nginx, which outlive the cases.
        std::function<std::string()> stored;
    };
    // A null question means that no dialog may come up for that page; the local file is such a
    // case, while the served page expects one question and gets "Edit" as its answer.
    const Case cases[] = {
        {folder.Write("page.htm", kPage), nullptr, [&] { return folder.Read("page.htm"); }},
        {nginx.Url("/page.htm"), "Edit", [&] { return nginx.Read("page.htm"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Program program(c.url);
        ASSERT_TRUE(program.win);
        // Queued before the typing, since it is the first change to the title that brings the
        // question up.
        if (c.question) testsupport::AnswerNextQuestion(program.app(), c.question);
        program.RetypeTitle("New title");
        // The served page is asked about once, though the question takes
        // the focus from the title field.
        EXPECT_EQ(program.app().script().shown().size(), c.question ? 1u : 0u);
        // Without this check a title that never reached the document would leave the modified bit
        // clear, and Saved() below would prove less than it seems to.
        ASSERT_TRUE(program.doc()->flags & DOC_MODIFIED);
        program.CtrlS();
        ASSERT_TRUE(program.Settled());
        std::string stored = c.stored();
        EXPECT_NE(stored.find("<TITLE>New title</TITLE>"), std::string::npos) << stored;
        EXPECT_NE(stored.find("Some text."), std::string::npos) << stored;
        EXPECT_EQ(stored.find('\r'), std::string::npos) << "LF only";
        EXPECT_TRUE(Saved(program.doc()));
        EXPECT_TRUE(program.app().boxes().boxes().empty());
    }
}

TEST(SaveCommand, SaveAsFromTheFileMenuMovesThePageAndItsImageToAnotherFolder) {
    TempFolder folder;
    std::string page = folder.Write("page.htm", kPage);
    folder.Write("dot.gif", kGif);
    folder.MakeDir("other");
    Program program(page);
    ASSERT_TRUE(program.win);
    // The answer has to be waiting before the menu command is given, because the command brings
    // the chooser up.
    testsupport::AnswerNextChooser(program.app(), folder / "other/moved.htm");
    ASSERT_TRUE(kittest::choose(1085));
    ASSERT_TRUE(program.Settled());
    EXPECT_EQ(program.app().script().shown().at(0).res_id, CHOOSER_RES);
    std::string stored = folder.Read("other/moved.htm");
    EXPECT_NE(stored.find("Some text."), std::string::npos) << stored;
    EXPECT_NE(stored.find("SRC=\"dot.gif\""), std::string::npos) << "the copy beside it, by its bare name: " << stored;
    EXPECT_EQ(folder.Read("other/dot.gif"), kGif);
    EXPECT_EQ(folder.Read("page.htm"), kPage) << "the old place is left as it was";
    // The document and the location field each keep the address, so both are checked for the move.
    EXPECT_EQ(std::string(program.doc()->url), folder / "other/moved.htm");
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(program.win, PAGE_CTL_LOCATION)), folder / "other/moved.htm");
    EXPECT_TRUE(Saved(program.doc()));
}

// File > Save As... through the chooser as the user walks it: into a
// subfolder as text, then as HTML with its image into another folder.
TEST(SaveCommand, SaveAsThroughTheChooserWritesTextThenHtmlWithItsImageElsewhere) {
    TempFolder folder;
    std::string page = folder.Write("page.htm", kPage);
    folder.Write("dot.gif", kGif);
    folder.MakeDir("sub");
    folder.MakeDir("other");
    Program program(page);
    ASSERT_TRUE(program.win);
    kittest::App& app = program.app();
    // Queues the handler for the next options dialog, so it must be called before the click on
    // CHOOSER_OPTIONS. The two numbers are captured by value because the handler runs after this
    // lambda has returned. Passing 0 for images leaves the image controls alone.
    auto options = [&](int format, long images) {
        app.script().dialog(
            [format, images](WINDOW dlg) {
                kittest::pick_row(xvt_win_get_ctl(dlg, FORMAT_LIST), format);
                if (images) kittest::click(xvt_win_get_ctl(dlg, images));
                kittest::click(xvt_win_get_ctl(dlg, FORMAT_OK));
            },
            OPTIONS_RES);
    };
    app.script().dialog(
        [&](WINDOW dlg) {
            // A failed ASSERT in here returns from the handler only; the test itself goes on after
            // choose().
            ASSERT_TRUE(testsupport::ChooserWaitListed(app, dlg));
            EXPECT_EQ(kittest::text(dlg), "Save As");
            EXPECT_EQ(kittest::rows(xvt_win_get_ctl(dlg, CHOOSER_PATHS)).at(0), folder.path() + "/");
            std::vector<std::string> dirs = kittest::rows(xvt_win_get_ctl(dlg, CHOOSER_DIRS));
            auto sub = std::find(dirs.begin(), dirs.end(), "sub");
            ASSERT_NE(sub, dirs.end());
            // The row is found by name and turned into an index, so the order in which the chooser
            // lists folders does not matter.
            kittest::double_click_row(xvt_win_get_ctl(dlg, CHOOSER_DIRS), int(sub - dirs.begin()));
            ASSERT_TRUE(testsupport::ChooserWaitListed(app, dlg));
            EXPECT_EQ(kittest::rows(xvt_win_get_ctl(dlg, CHOOSER_PATHS)).at(0), folder / "sub/");
            // Typed without an extension on purpose: choosing row 2 in the options must turn
            // "sub/copy" into "sub/copy.txt" in the field.
            testsupport::ChooserType(dlg, folder / "sub/copy");
            options(2, 0);
            kittest::click(xvt_win_get_ctl(dlg, CHOOSER_OPTIONS));
            EXPECT_EQ(kittest::text(xvt_win_get_ctl(dlg, CHOOSER_FIELD)), folder / "sub/copy.txt");
            kittest::click(xvt_win_get_ctl(dlg, CHOOSER_ACTION));
        },
        CHOOSER_RES);
    ASSERT_TRUE(kittest::choose(1085));
    ASSERT_TRUE(program.Settled());
    std::string text = folder.Read("sub/copy.txt");
    EXPECT_NE(text.find("Some text."), std::string::npos) << text;
    EXPECT_EQ(text.find("<P>"), std::string::npos) << "formatted text, no tags: " << text;
    EXPECT_EQ(std::string(program.doc()->url), page) << "a text copy leaves the page where it is";

    app.script().dialog(
        [&](WINDOW dlg) {
            ASSERT_TRUE(testsupport::ChooserWaitListed(app, dlg));
            testsupport::ChooserType(dlg, folder / "other/kept.htm");
            // Row 0 this time, with the relative images control clicked too, so the stored page
            // should name the copied image by its bare name.
            options(0, OPTIONS_RELATIVE);
            kittest::click(xvt_win_get_ctl(dlg, CHOOSER_OPTIONS));
            kittest::click(xvt_win_get_ctl(dlg, CHOOSER_ACTION));
        },
        CHOOSER_RES);
    ASSERT_TRUE(kittest::choose(1085));
    ASSERT_TRUE(program.Settled());
    std::string stored = folder.Read("other/kept.htm");
    EXPECT_NE(stored.find("SRC=\"dot.gif\""), std::string::npos) << stored;
    EXPECT_EQ(folder.Read("other/dot.gif"), kGif);
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(program.win, PAGE_CTL_LOCATION)), folder / "other/kept.htm");
    // Two choosers and two options dialogs were scripted; none left over means that each of them
    // really came up.
    EXPECT_EQ(app.script().unused(), 0u);
}

TEST(SaveCommand, ASaveThatCannotBeWrittenAndIsCancelledKeepsTheOldFileAndTheChange) {
    TempFolder folder;
    std::string page = folder.Write("page.htm", kPage);
    Program program(page);
    ASSERT_TRUE(program.win);
    program.RetypeTitle("New title");
    testsupport::AnswerNextQuestion(program.app(), "Cancel");
    {
        // The page is longer than 32 bytes, so it cannot be written whole. The limit lasts through
        // Settled(), as the store may still be running in later ticks, and ends with the block
        // before the file is read back.
        testsupport::FileSizeLimit full(32);
        program.CtrlS();
        ASSERT_TRUE(program.Settled());
    }
    EXPECT_EQ(program.app().script().unused(), 0u) << "the failed save asked where else";
    // One more tick: Cancel asks for no other place.
    program.app().advance(50);
    program.app().run_pending();
    EXPECT_EQ(folder.Read("page.htm"), kPage);
    // Masking both bits checks two things at once: the change is still marked as unsaved, and the
    // page is no longer locked.
    EXPECT_EQ(program.doc()->flags & (DOC_MODIFIED | DOC_LOCKED), DOC_MODIFIED);
    EXPECT_STREQ(program.doc()->title, "New title");
    for (const auto& shown : program.app().script().shown()) EXPECT_NE(shown.kind, kittest::MODAL_FILE_SAVE);
}

TEST(SaveCommand, SaveInClosesQuestionSavesThePageAndClosesItsWindow) {
    TempFolder folder;
    std::string page = folder.Write("page.htm", kPage);
    Program program(page);
    ASSERT_TRUE(program.win);
    program.RetypeTitle("New title");
    testsupport::AnswerNextQuestion(program.app(), "Save");
    kittest::close_box(program.win);
    program.app().run_pending();
    // Once the window is gone program.doc() must not be called, so the wait asks about the
    // window's handle and the last check reads only the file.
    ASSERT_TRUE(program.run.TickUntil([&] { return !WinIsRegistered(program.win); }));
    EXPECT_NE(folder.Read("page.htm").find("<TITLE>New title</TITLE>"), std::string::npos);
}
