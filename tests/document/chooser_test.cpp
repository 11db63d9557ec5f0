/*
 * Drives the location chooser dialog through scripted clicks, typing and row picks, and checks
 * what its lists, field and status show and what its done routine receives. Modeless modes go
 * through Open, which returns with the dialog still up, while modal ones go through RunModal,
 * which plays a body against the dialog while ChooserRun blocks. Both pass a Seen as owner and
 * Record as done routine, so an accepted location ends up in Seen for the test to check. Listings
 * finish some time after they are asked for, so a test waits with ChooserWaitListed after a step
 * that lists again and before it reads rows. Fixture tests work on a temporary folder or a local
 * test server; the last test feeds the listing parser directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/list.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/crud.h"
#include "lib/crudtask.h"
#include "lib/tasks.h"
#include "res/resources.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/chooserdriver.h"
#include "tests/support/merrowgate.h"
#include "tests/support/nginx.h"
#include "tests/support/oncetask.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"

namespace {

using testsupport::ChooserCtl;
using testsupport::TempFolder;

// What one run of a chooser saw and was given.
struct Seen {
    std::vector<std::string> chosen;  // every location the done routine got
    // With the default 1 the chooser closes once the done routine has returned, so a test can
    // expect the dialog to be gone after an accepted name.
    int answer = 1;                   // what the done routine answers
    // The state of the latest call, zeroed until there is one, so a test that checks flags should
    // first know that a call was made.
    ChooserState last{};
};

// Takes copies of both the location and the state, so a test can check them after the call has
// returned and the dialog is gone. The owner must be the Seen given to ChooserRun, since the cast
// is unchecked.
int Record(void* owner, const char* location, ChooserState* state) {
    auto* seen = static_cast<Seen*>(owner);
    seen->chosen.push_back(location);
    seen->last = *state;
    return seen->answer;
}

// Gives each test its own harness and folder. The chooser remembers where its modes were left, and
// tests can share one process, so state is reset on the way in as well as on the way out.
class Chooser : public ::testing::Test {
protected:
    // The harness is built last, after resources are registered and the document and chooser state
    // is reset, so its windows start from that state.
    void SetUp() override {
        ResRegisterAll();
        DocReset();
        ChooserReset();
        LoadResetAskedServers();
        harness_ = std::make_unique<testsupport::ViewHarness>();
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT can leave a chooser up. Each pass destroys the
        // one shown and asks again, until none is left.
        for (WINDOW dlg; (dlg = testsupport::ChooserShown());) xvt_vobj_destroy(dlg);
        // Tasks still pending are run while the harness exists; after the next line there is no
        // application for them to work against.
        CrudRunAll();
        harness_.reset();
        SiteboxFreeAll();
        DocReset();
    }
    kittest::App& app() { return harness_->app(); }

    // A modeless chooser of the mode started at the location, listed.
    WINDOW Open(int mode, const std::string& location, Seen* seen) {
        // The copy writes no terminator, so the zero fill supplies it; a location must therefore
        // stay shorter than 600 bytes. The buffer ends with this function while the modeless
        // dialog lives on, so tests read later results from the dialog or from Seen.
        std::vector<char> buffer(600, '\0');
        location.copy(buffer.data(), location.size());
        EXPECT_EQ(ChooserRun(seen, STR_OPEN, buffer.data(), int32_t(buffer.size()), mode, Record, ""), 1);
        WINDOW dlg = testsupport::ChooserShown();
        // A listing that fails also ends this wait, which lets FailedListingsSayWhyOrFallBack open
        // its choosers here too.
        EXPECT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
        return dlg;
    }
    // A modal chooser of the mode, answered by the body once listed.
    // A Merrowgate's first listing asks whether to add it to the servers.
    int RunModal(int mode, const std::string& location, Seen* seen, const std::function<void(WINDOW)>& body,
                 bool asksServer = false) {
        // Returns what ChooserRun returned, which is 0 for a cancelled chooser. The captured
        // references in a body stay good because this call does not return before the dialog has
        // ended.
        std::vector<char> buffer(600, '\0');
        location.copy(buffer.data(), location.size());
        // The script has to be in place before ChooserRun, which does not come back until the
        // dialog is closed.
        app().script().dialog(
            [this, body, asksServer](WINDOW dlg) {
                // The answer is set up before the wait because the question comes up while the
                // first listing runs, inside that wait.
                if (asksServer) testsupport::AnswerNextQuestion(app(), "Don't Add");
                EXPECT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
                body(dlg);
                // A body that accepted a name has already closed the dialog. Otherwise it is
                // cancelled here, or ChooserRun would keep waiting.
                if (kittest::valid(dlg)) kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
            },
            CHOOSER_RES);
        return ChooserRun(seen, STR_OPEN, buffer.data(), int32_t(buffer.size()), mode, Record, "");
    }
    std::vector<std::string> Rows(WINDOW dlg, long id) { return kittest::rows(ChooserCtl(dlg, id)); }
    std::string Field(WINDOW dlg) { return kittest::text(ChooserCtl(dlg, CHOOSER_FIELD)); }

    // A pointer rather than a plain member, so that SetUp can build it after the resets and
    // TearDown can drop it before Siteboxes are freed and the document state is reset.
    std::unique_ptr<testsupport::ViewHarness> harness_;
    // Made with the fixture object and destroyed with it, so the folder is there before SetUp and
    // outlasts TearDown.
    TempFolder folder_;
};

// Each mode's title, action and Cancel texts, controls and type list.
TEST_F(Chooser, ModesShowTheirTextsControlsAndTypes) {
    struct Case {
        int mode;
        const char* title;
        const char* action;
        const char* cancel;
        const char* label;
        bool options, createDir, help;
        std::vector<std::string> types;  // empty: the list is hidden
    };
    // Order matters in both lists: the rows are compared in sequence, and other tests pick types
    // by index, such as 1 for "Image" in a link chooser or "HTML" in Open.
    const std::vector<std::string> linkTypes = {"HTML", "Image", "Sound", "Video", "All Files"};
    const std::vector<std::string> openTypes = {"Sitebox or HTML Page", "HTML", "Sitebox", "All Files"};
    const Case cases[] = {
        {CHOOSER_OPEN, "Open", "Open", "Cancel", "Location:", true, false, true, openTypes},
        {CHOOSER_DELETE, "Open", "Delete", "Done", "Location:", false, false, true, openTypes},
        {CHOOSER_SITEBOX_IMPORT, "Open", "Import", "Cancel", "Location:", true, false, false, linkTypes},
        {CHOOSER_SAVE_PAGE, "Open", "OK", "Cancel", "Page Location:", true, true, false, {}},
        {CHOOSER_SAVE_SITEBOX, "Open", "OK", "Cancel", "Sitebox Location:", false, true, false, {}},
        {CHOOSER_IMAGE, "Open", "OK", "Cancel", "Location:", false, false, false,
         {"Image", "gif", "jpeg", "xbm", "All Files"}},
        {CHOOSER_LINK, "Open", "OK", "Cancel", "Location:", false, false, false, linkTypes},
        {CHOOSER_STYLE, "Open", "Open", "Cancel", "Location:", false, false, false, {}},
        {CHOOSER_MAP_LINK, "Open", "OK", "Cancel", "Location:", false, false, false, linkTypes},
        {CHOOSER_WEBIZE, "Webize Directory", "Webize", "Cancel", "Location:", false, false, true, {}},
        {CHOOSER_PAGE_IMPORT, "Open", "Import", "Cancel", "Location:", true, false, false, {"HTML", "Image", "All Files"}},
        {CHOOSER_CREATE_DIR, "Open", "Create", "Cancel", "Location:", false, false, false, openTypes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Seen seen;
        // Shared by the modeless and modal branches below; it must run while the dialog is up,
        // since it reads the controls.
        auto check = [&](WINDOW dlg) {
            EXPECT_EQ(kittest::text(dlg), c.title);
            EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_ACTION)), c.action);
            EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_CANCEL)), c.cancel);
            EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_FIELD_LABEL)), c.label);
            EXPECT_EQ(xvt_vobj_is_visible(ChooserCtl(dlg, CHOOSER_OPTIONS)), c.options);
            // The text is compared just where the button shows. Open names it for the file format
            // because there it leads to the format dialog instead of the Options dialog.
            if (c.options) {
                EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_OPTIONS)),
                          c.mode == CHOOSER_OPEN ? "File Format..." : "Options...");
            }
            EXPECT_EQ(xvt_vobj_is_visible(ChooserCtl(dlg, CHOOSER_CREATE_DIR_BUTTON)), c.createDir);
            EXPECT_EQ(xvt_vobj_is_visible(ChooserCtl(dlg, CHOOSER_HELP)), c.help);
            EXPECT_EQ(xvt_vobj_is_visible(ChooserCtl(dlg, CHOOSER_TYPES)), !c.types.empty());
            // For a mode without types this expects no rows at all, so a hidden list may not keep
            // entries either.
            EXPECT_EQ(Rows(dlg, CHOOSER_TYPES), c.types);
            EXPECT_EQ(Rows(dlg, CHOOSER_LOCATIONS).at(0), "/");
        };
        // These three modes are modeless: ChooserRun returns 1 at once and the test closes the
        // dialog itself. The others block, so their check runs as a RunModal body and the
        // cancelled run gives 0.
        if (c.mode == CHOOSER_OPEN || c.mode == CHOOSER_DELETE || c.mode == CHOOSER_WEBIZE) {
            WINDOW dlg = Open(c.mode, folder_.path() + "/", &seen);
            check(dlg);
            kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
            EXPECT_FALSE(kittest::valid(dlg));
        } else {
            EXPECT_EQ(RunModal(c.mode, folder_.path() + "/", &seen, check), 0);
        }
        // Cancelling must not reach the done routine in either kind of run.
        EXPECT_TRUE(seen.chosen.empty());
    }
}

// Enter lists a typed folder ending with '/' and hands anything else on;
// a second Open raises the one open.
TEST_F(Chooser, EnterBrowsesAFolderAndAcceptsAName) {
    folder_.Write("sub/inner.htm", "x");
    Seen seen;
    WINDOW dlg = Open(CHOOSER_OPEN, folder_.path() + "/", &seen);
    // The trailing '/' is what makes this a request to browse; the done routine is not called for
    // it.
    testsupport::ChooserEnterLocation(app(), dlg, folder_.path() + "/sub/");
    ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
    EXPECT_TRUE(seen.chosen.empty());
    EXPECT_EQ(Rows(dlg, CHOOSER_FILES), std::vector<std::string>{"inner.htm"});
    EXPECT_EQ(Rows(dlg, CHOOSER_PATHS).at(0), folder_.path() + "/sub/");

    // A typed folder that cannot be listed: its parent is, the name kept.
    testsupport::ChooserEnterLocation(app(), dlg, folder_.path() + "/sub/nothere/");
    ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
    EXPECT_EQ(Rows(dlg, CHOOSER_PATHS).at(0), folder_.path() + "/sub/");
    // The failed name stays in the field without its trailing '/', so Enter would now hand it on
    // as a name instead of trying to list it again.
    EXPECT_EQ(Field(dlg), folder_.path() + "/sub/nothere");
    EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_STATUS)), "Directory:");

    // Open and Delete choosers are tracked separately, so the one that is up answers to the first
    // call and not to the second.
    EXPECT_TRUE(ChooserRaiseOpen());
    EXPECT_FALSE(ChooserRaiseDelete());
    // The folder holds "inner.htm", yet the typed "Inner.htm" is handed on unchanged: the name is
    // not replaced by the entry it resembles.
    testsupport::ChooserEnterLocation(app(), dlg, folder_.path() + "/sub/Inner.htm");
    EXPECT_EQ(seen.chosen, std::vector<std::string>{folder_.path() + "/sub/Inner.htm"});  // case kept
    EXPECT_FALSE(kittest::valid(dlg));
    EXPECT_FALSE(ChooserRaiseOpen());
}

// The lists of a local folder: directories apart, files by the type list,
// sorted with case; a manifest is hidden and marks a Sitebox folder.
TEST_F(Chooser, ListsALocalFolderByItsFilter) {
    // The listed folder has a manifest of its own, which none of the cases below may show among
    // the files.
    for (const char* name : {"b.htm", "B.htm", "a.gif", "song.au", "style.stl", "document.qdx"}) folder_.Write(name, "x");
    folder_.MakeDir("sub");
    folder_.Write("box/document.qdx", "x");
    struct Case {
        int mode;
        int type;  // the type list's entry picked, -1 none
        std::vector<std::string> dirs, files;
    };
    // "box" holds a manifest, so Open shows it both as a directory to enter and as a file to
    // choose. With type 1 (HTML) it leaves the files, and with type 2 (Sitebox) it is the one file
    // left. Saving a Sitebox lists it just as a file, and Webize offers plain directories as
    // choices too. "B.htm" comes before "a.gif" because capitals sort first.
    const Case cases[] = {
        {CHOOSER_OPEN, -1, {"..", "box", "sub"}, {"B.htm", "b.htm", "box"}},
        {CHOOSER_OPEN, 1, {"..", "box", "sub"}, {"B.htm", "b.htm"}},
        {CHOOSER_OPEN, 2, {"..", "box", "sub"}, {"box"}},
        {CHOOSER_LINK, 1, {"..", "box", "sub"}, {"a.gif"}},
        {CHOOSER_LINK, 2, {"..", "box", "sub"}, {"song.au"}},
        {CHOOSER_WEBIZE, -1, {"..", "box", "sub"}, {"box", "sub"}},
        {CHOOSER_SAVE_SITEBOX, -1, {"..", "sub"}, {"B.htm", "a.gif", "b.htm", "box", "song.au", "style.stl"}},
    };
    for (const Case& c : cases) {
        // Gives each row its own number even where a mode repeats: types 1 and 2 of one mode
        // differ by one, and -1 falls just below the mode's multiple of ten.
        SCOPED_TRACE(c.mode * 10 + c.type);
        Seen seen;
        auto check = [&](WINDOW dlg) {
            if (c.type >= 0) {
                kittest::pick_row(ChooserCtl(dlg, CHOOSER_TYPES), c.type);
                // Picking a type lists the folder again, so the rows are stale until this second
                // wait. A failed ASSERT leaves just this lambda, and the cancel that follows still
                // closes the dialog.
                ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
            }
            EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_STATUS)), "Directory:");
            EXPECT_EQ(Rows(dlg, CHOOSER_DIRS), c.dirs);
            EXPECT_EQ(Rows(dlg, CHOOSER_FILES), c.files);
        };
        if (c.mode == CHOOSER_OPEN || c.mode == CHOOSER_WEBIZE) {
            WINDOW dlg = Open(c.mode, folder_.path() + "/", &seen);
            check(dlg);
            kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
        } else {
            RunModal(c.mode, folder_.path() + "/", &seen, check);
        }
    }
}

// A page saved into a Sitebox folder keeps relative links unless Options
// says otherwise; anywhere else its links become full URLs.
TEST_F(Chooser, SaveAsTakesFullUrlsOutsideASiteboxFolder) {
    // The manifest alone makes "box" a Sitebox folder here; "plain" differs from it in nothing but
    // lacking one.
    folder_.Write("box/document.qdx", "x");
    folder_.MakeDir("plain");
    for (const char* sub : {"box", "plain"}) {
        SCOPED_TRACE(sub);
        Seen seen;
        RunModal(CHOOSER_SAVE_PAGE, folder_.path() + "/" + sub + "/page.htm", &seen, [&](WINDOW dlg) {
            EXPECT_EQ(Field(dlg), folder_.path() + "/" + sub + "/page.htm");
            // Accepting closes the dialog, so RunModal finds it gone and does not cancel.
            kittest::click(ChooserCtl(dlg, CHOOSER_ACTION));
        });
        ASSERT_EQ(seen.chosen.size(), 1u);
        EXPECT_EQ((seen.last.flags & CHOOSER_FULL_URLS) != 0, std::string(sub) == "plain");
        // Options was not opened, so this flag stays clear even for "plain", where full URLs were
        // switched on by default. The two flags tell a default from a user's visit to the dialog.
        EXPECT_FALSE(seen.last.flags & CHOOSER_OPTIONS_USED);
    }
}

// In a save the action waits for a usable name; other modes take any text.
TEST_F(Chooser, ASaveActionWaitsForAUsableName) {
    Seen seen;
    RunModal(CHOOSER_SAVE_PAGE, folder_.path() + "/", &seen, [&](WINDOW dlg) {
        WINDOW action = ChooserCtl(dlg, CHOOSER_ACTION);
        EXPECT_FALSE(xvt_vobj_is_enabled(action)) << "a folder is no name";
        testsupport::ChooserType(dlg, folder_.path() + "/page.htm");
        EXPECT_TRUE(xvt_vobj_is_enabled(action));
        // The name alone is 300 + 4 = 304 characters, while "page.htm" in the same folder was
        // accepted a step before.
        testsupport::ChooserType(dlg, folder_.path() + "/" + std::string(300, 'n') + ".htm");
        EXPECT_FALSE(xvt_vobj_is_enabled(action)) << "too long";
    });
    // The same folder location that disabled the action in the page save leaves it enabled here.
    RunModal(CHOOSER_LINK, folder_.path() + "/", &seen, [&](WINDOW dlg) {
        EXPECT_TRUE(xvt_vobj_is_enabled(ChooserCtl(dlg, CHOOSER_ACTION)));
    });
}

// Options in a page save: a text format gives the name ".txt", HTML ".htm",
// and OK hands the format, image copying and link choice on.
TEST_F(Chooser, SaveOptionsSetTheFormatAndTheExtension) {
    Seen seen;
    RunModal(CHOOSER_SAVE_PAGE, folder_.path() + "/page.html", &seen, [&](WINDOW dlg) {
        // Set up before the Options click, because that click runs the inner dialog to its end
        // before it returns.
        app().script().dialog(
            [&](WINDOW options) {
                EXPECT_EQ(kittest::rows(xvt_win_get_ctl(options, FORMAT_LIST)),
                          (std::vector<std::string>{"HTML", "Text without linebreaks", "Text"}));
                // Row 2 is "Text". The chooser's field behind the dialog changes with the pick,
                // before OK is clicked.
                kittest::pick_row(xvt_win_get_ctl(options, FORMAT_LIST), 2);
                EXPECT_EQ(Field(dlg), folder_.path() + "/page.txt");
                // Image copying has no control to click while a text format is picked, so the
                // clicks below come after HTML is picked again.
                EXPECT_FALSE(xvt_vobj_is_visible(xvt_win_get_ctl(options, OPTIONS_ALL)));
                kittest::pick_row(xvt_win_get_ctl(options, FORMAT_LIST), 0);
                // The name began as "page.html". Going to text and back gives ".htm", so the first
                // extension is not remembered.
                EXPECT_EQ(Field(dlg), folder_.path() + "/page.htm");
                kittest::click(xvt_win_get_ctl(options, OPTIONS_ALL));
                // The temporary folder is no Sitebox, so full URLs start switched on and this one
                // click turns them off.
                kittest::click(xvt_win_get_ctl(options, OPTIONS_FULL_URLS));
                // Ends on a text format after the HTML choices were made: the name becomes
                // "page.txt" and the format 1, while the image choice is still handed on with
                // them.
                kittest::pick_row(xvt_win_get_ctl(options, FORMAT_LIST), 1);
                kittest::click(xvt_win_get_ctl(options, FORMAT_OK));
            },
            OPTIONS_RES);
        kittest::click(ChooserCtl(dlg, CHOOSER_OPTIONS));
        EXPECT_EQ(Field(dlg), folder_.path() + "/page.txt");
        kittest::click(ChooserCtl(dlg, CHOOSER_ACTION));
    });
    ASSERT_EQ(seen.chosen.size(), 1u);
    EXPECT_EQ(seen.chosen[0], folder_.path() + "/page.txt");
    EXPECT_EQ(seen.last.formatChoice, 1);
    EXPECT_EQ(seen.last.flags & CHOOSER_IMAGES_MASK, CHOOSER_IMAGES_ALL);
    EXPECT_TRUE(seen.last.flags & CHOOSER_OPTIONS_USED);
    // The page save's default (full URLs outside a Sitebox) was toggled off.
    EXPECT_FALSE(seen.last.flags & CHOOSER_FULL_URLS);
}

// File Format in Open: the rows map onto load kinds.
TEST_F(Chooser, FileFormatGivesTheLoadKind) {
    // The kind is not the row number throughout: the last row, 3, gives 4.
    const int kinds[] = {0, 1, 2, 4};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        Seen seen;
        // Accepting a location closes the chooser, so each row needs a fresh one.
        WINDOW dlg = Open(CHOOSER_OPEN, folder_.path() + "/", &seen);
        app().script().dialog(
            [&](WINDOW format) {
                EXPECT_EQ(kittest::rows(xvt_win_get_ctl(format, FORMAT_LIST)).size(), 4u);
                kittest::pick_row(xvt_win_get_ctl(format, FORMAT_LIST), row);
                kittest::click(xvt_win_get_ctl(format, FORMAT_OK));
            },
            FILE_FORMAT_RES);
        kittest::click(ChooserCtl(dlg, CHOOSER_OPTIONS));
        // No such file exists in the folder. Open hands the typed name on regardless, which is
        // enough to see the state passed with it.
        testsupport::ChooserEnterLocation(app(), dlg, folder_.path() + "/x.htm");
        EXPECT_EQ(seen.last.formatChoice, kinds[row]);
    }
}

// Walking: a double click on a directory lists it with the typed name
// kept; the path list goes back up.
TEST_F(Chooser, WalksDownAndUpKeepingTheName) {
    folder_.Write("sub/deep/x.htm", "x");
    Seen seen;
    RunModal(CHOOSER_SAVE_PAGE, folder_.path() + "/copy.htm", &seen, [&](WINDOW dlg) {
        ASSERT_EQ(Rows(dlg, CHOOSER_DIRS), (std::vector<std::string>{"..", "sub"}));
        // Row 0 is "..", so row 1 is "sub".
        kittest::double_click_row(ChooserCtl(dlg, CHOOSER_DIRS), 1);
        ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
        EXPECT_EQ(Field(dlg), folder_.path() + "/sub/copy.htm");
        EXPECT_EQ(Rows(dlg, CHOOSER_DIRS), (std::vector<std::string>{"..", "deep"}));
        // Row 0 of the path list is the folder being shown and row 1 its parent, so this leads
        // from "sub" back to the starting folder.
        kittest::pick_row(ChooserCtl(dlg, CHOOSER_PATHS), 1);
        ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
        EXPECT_EQ(Field(dlg), folder_.path() + "/copy.htm");
        EXPECT_EQ(Rows(dlg, CHOOSER_DIRS), (std::vector<std::string>{"..", "sub"}));
        kittest::double_click_row(ChooserCtl(dlg, CHOOSER_DIRS), 0);
        ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
        // The folder's path has no trailing '/', so cutting after its last one gives the parent:
        // "/tmp/abc" becomes "/tmp/", and the field should read "/tmp/copy.htm".
        EXPECT_EQ(Field(dlg), folder_.path().substr(0, folder_.path().rfind('/') + 1) + "copy.htm");
    });
}

// Escape closes a chooser; its mode's next run with nothing given starts
// where it was left, a link target's at a map target's and both at Open's.
TEST_F(Chooser, EachModeStartsWhereItWasLeft) {
    folder_.MakeDir("opened");
    folder_.MakeDir("linked");
    Seen seen;
    WINDOW dlg = Open(CHOOSER_OPEN, folder_.path() + "/opened/", &seen);
    // Escape counts as leaving: the place shown at that moment is what the modes below start from.
    kittest::press_key(ChooserCtl(dlg, CHOOSER_FIELD), Qt::Key_Escape);
    EXPECT_FALSE(kittest::valid(dlg));
    struct Case {
        int mode;
        std::string given;  // "" nothing
        std::string starts;
    };
    // The rows depend on their order, as each run leaves a place behind. The map link first
    // borrows Open's folder. The link is then given "linked", and the third row shows that this
    // did not move the map link. The image chooser, not run before, also starts at Open's folder.
    const Case cases[] = {
        {CHOOSER_MAP_LINK, "", folder_.path() + "/opened/"},
        {CHOOSER_LINK, folder_.path() + "/linked/", folder_.path() + "/linked/"},
        {CHOOSER_MAP_LINK, "", folder_.path() + "/opened/"},  // its own, kept from its first run
        {CHOOSER_IMAGE, "", folder_.path() + "/opened/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RunModal(c.mode, c.given, &seen, [&](WINDOW chooser) {
            EXPECT_EQ(Rows(chooser, CHOOSER_PATHS).at(0), c.starts);
        });
    }
}

// A Save As whose folder cannot be listed goes to the Sitebox open in a
// window, keeping the name.
TEST_F(Chooser, ASaveWhoseFolderIsGoneListsTheWindowedSitebox) {
    folder_.Write("box/document.qdx", "x");
    Sitebox* box = SiteboxNew(folder_.Path("box").c_str());
    ASSERT_TRUE(box);
    SiteboxWin record{};
    // This pointer is what marks the Sitebox as open in a window, so a zeroed record on the stack
    // serves without a real window.
    box->window = &record;
    Seen seen;
    RunModal(CHOOSER_SAVE_PAGE, folder_.path() + "/gone/page.htm", &seen, [&](WINDOW dlg) {
        EXPECT_EQ(Rows(dlg, CHOOSER_PATHS).at(0), folder_.path() + "/box/");
        EXPECT_EQ(Field(dlg), folder_.path() + "/box/page.htm");
    });
    // The record ends with this function while the Sitebox lives until TearDown, so the pointer
    // must be cleared before SiteboxFreeAll runs.
    box->window = nullptr;
}

// The locations list: "/" and the home folder, the servers, and the
// listed server's scheme and host unless a server row begins with it,
// wherever that row stands.
TEST_F(Chooser, TheCurrentHostIsListedUnlessAServerRowBeginsWithIt) {
    testsupport::MerrowgateServer merrowgate;
    // An empty listing still counts as a successful one; the files do not matter to this test.
    merrowgate.SetListing("/site/", "");
    const std::string host = merrowgate.Url("/");
    std::string upper = host;
    // Changes just the four letters of the scheme, giving a server row that matches the host only
    // if case is ignored.
    upper.replace(0, 4, "HTTP");
    struct Case {
        std::vector<std::string> servers;
        bool hostAdded;
    };
    // Without servers, or with an unrelated one, the host is added as the last row. In the third
    // case the second server is the host in another case with more text after it, which still
    // counts as beginning with it. In the last the row is the host itself.
    const Case cases[] = {
        {{}, true},
        {{"http://elsewhere.example"}, true},
        {{"http://elsewhere.example", upper + "MG"}, false},
        {{host}, false},
    };
    bool asked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.servers.size());
        PrefSetServers(nullptr);
        for (const std::string& server : c.servers) PrefAddServer(server.c_str());
        // The question is for a server not yet listed and comes once, so an answer is set up for
        // the first such pass and not again.
        if (!asked && !PrefIsServerURL(host.c_str())) {
            testsupport::AnswerNextQuestion(app(), "Don't Add");
            asked = true;
        }
        Seen seen;
        WINDOW dlg = Open(CHOOSER_OPEN, merrowgate.Url("/site/"), &seen);
        std::vector<std::string> rows = Rows(dlg, CHOOSER_LOCATIONS);
        // No case expects more than two rows at the end (one server plus the host, or two
        // servers), so this also keeps the iterator arithmetic below within the list.
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0], "/");
        // Compares from the end, so the home folder's row need not be known. With one unrelated
        // server and the host added, the last two rows are taken.
        std::vector<std::string> tail(rows.end() - long(c.servers.size() + (c.hostAdded ? 1 : 0)), rows.end());
        std::vector<std::string> expected = c.servers;
        if (c.hostAdded) expected.push_back(host);
        EXPECT_EQ(tail, expected);
        kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
    }
    // The server list is a preference outside the chooser, so it is emptied here for the tests
    // that follow.
    PrefSetServers(nullptr);
}

// Picking a file while a listing runs only beeps; a single click puts the
// entry in the field, a double click accepts it.
TEST_F(Chooser, PickingFiles) {
    folder_.Write("a.htm", "x");
    folder_.Write("b.htm", "x");
    Seen seen;
    WINDOW dlg = Open(CHOOSER_OPEN, folder_.path() + "/", &seen);
    kittest::pick_row(ChooserCtl(dlg, CHOOSER_FILES), 1);
    EXPECT_EQ(Field(dlg), folder_.path() + "/b.htm");
    // No wait follows this click, which leaves the listing running for the pick below.
    kittest::click(ChooserCtl(dlg, CHOOSER_BROWSE));  // lists again: "(reading...)"
    long beeps = kittest::beeps();
    ChooserPickFile(dlg, true);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    EXPECT_TRUE(seen.chosen.empty());
    ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
    kittest::double_click_row(ChooserCtl(dlg, CHOOSER_FILES), 0);
    // Still one location in all: the pick refused during the listing was dropped, not saved up for
    // later.
    EXPECT_EQ(seen.chosen, std::vector<std::string>{folder_.path() + "/a.htm"});
}

// Typing a name brings its entry into view without choosing it.
TEST_F(Chooser, MatchingBringsTheEntryIntoView) {
    // Starting at 100 keeps the numbers at three digits, so sorted order equals creation order and
    // "f155.htm" stands at row 55.
    for (int i = 0; i < 60; ++i) folder_.Write("f" + std::to_string(100 + i) + ".htm", "x");
    Seen seen;
    WINDOW dlg = Open(CHOOSER_OPEN, folder_.path() + "/", &seen);
    WINDOW files = ChooserCtl(dlg, CHOOSER_FILES);
    // Establishes that the row is out of view at first; otherwise the later check would pass
    // without any scrolling.
    EXPECT_FALSE(kittest::row_shown(files, 55));
    testsupport::ChooserType(dlg, folder_.path() + "/f155.htm");
    EXPECT_TRUE(kittest::row_shown(files, 55));
    EXPECT_EQ(kittest::selected_rows(files), std::vector<int>{55});
    // "f150x" shares its beginning with "f150.htm" but is no entry's start, so the earlier
    // selection has to go rather than move to a near match.
    testsupport::ChooserType(dlg, folder_.path() + "/f150x");
    EXPECT_TRUE(kittest::selected_rows(files).empty());
}

// Failed listings: a save chooser falls back to the default folder; a
// Merrowgate's 403 and a server that knows no BROWSE say why.
TEST_F(Chooser, FailedListingsSayWhyOrFallBack) {
    testsupport::MerrowgateServer merrowgate;
    testsupport::NginxServer nginx;
    // One answer covers both servers, since the question belongs to a Merrowgate and the other
    // server is not one.
    testsupport::AnswerNextQuestion(app(), "Don't Add");
    Seen seen;
    struct Case {
        std::string location;
        std::vector<std::string> rows;
    };
    // The reason is shown in the file list itself, a few words to a row after two empty rows, so
    // these rows are text and not entries.
    const Case cases[] = {
        {merrowgate.Url("/none/"), {"", "", "Cannot", "Browse", "Location"}},
        {nginx.Url("/"), {"", "", "Can only", "Browse", "Merrowgates"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        WINDOW dlg = Open(CHOOSER_OPEN, c.location, &seen);
        EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_STATUS)), "* Can't Browse:");
        EXPECT_EQ(Rows(dlg, CHOOSER_FILES), c.rows);
        kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
    }
    // The same missing folder as in the test with a windowed Sitebox. With none open here, the
    // chooser falls back to the current directory and keeps the name.
    RunModal(CHOOSER_SAVE_PAGE, folder_.path() + "/gone/page.htm", &seen, [&](WINDOW dlg) {
        EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_STATUS)), "Directory:");
        std::string cwd = std::filesystem::current_path().string();
        // The root already ends in '/', so adding another would expect "//".
        EXPECT_EQ(Rows(dlg, CHOOSER_PATHS).at(0), cwd == "/" ? "/" : cwd + "/");
        EXPECT_EQ(Field(dlg), (cwd == "/" ? "/" : cwd + "/") + "page.htm");
    });
}

// A Merrowgate listing, also behind a login: the prompt asks, then lists.
TEST_F(Chooser, ListsAMerrowgateFolderBehindALogin) {
    testsupport::MerrowgateServer merrowgate;
    // One line has no blank and one has a control byte, and both are dropped. The image is a sound
    // entry but Open's first type leaves it out. The escape in "bad\x01name" ends after two digits
    // because 'n' is no hex digit.
    merrowgate.SetListing("/site/", "application/x-pelidir pics\ntext/html index.htm\nnoblank\n"
                                    "text/html bad\x01name\nimage/gif logo.gif\n");
    merrowgate.RequireLogin("ann", "secret");
    testsupport::AnswerNextQuestion(app(), "Add");
    Seen seen;
    // Open cannot be used here: it waits for the listing to finish, and this one is held up until
    // the login is answered.
    std::vector<char> buffer(600, '\0');
    std::string location = merrowgate.Url("/site/");
    location.copy(buffer.data(), location.size());
    ASSERT_EQ(ChooserRun(&seen, STR_OPEN, buffer.data(), 600, CHOOSER_OPEN, Record, ""), 1);
    WINDOW dlg = testsupport::ChooserShown();
    WINDOW auth = NULL_WIN;
    // Runs request tasks until the login prompt appears, waiting when a pass had nothing to do and
    // then advancing the application. The limit of 300 turns a missing prompt into a failed ASSERT
    // instead of an endless loop.
    for (int i = 0; i < 300 && !(auth = kittest::find_by_res(AUTH_DIALOG)); ++i) {
        if (!CrudRunPass()) CrudWaitIdle(CRUD_WAIT_MILLIS);
        app().advance(20);
    }
    ASSERT_TRUE(auth);
    // The listing is still pending behind the prompt; it has neither failed nor finished.
    EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_STATUS)), "(reading...)");
    kittest::type_text(xvt_win_get_ctl(auth, AUTH_NAME), "ann");
    kittest::type_text(xvt_win_get_ctl(auth, AUTH_PASSWORD), "secret");
    kittest::click(xvt_win_get_ctl(auth, AUTH_OK));
    ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg, 600));
    EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_STATUS)), "Directory:");
    // A Merrowgate listing shows just the directories the server sent, without the ".." that a
    // local folder gets.
    EXPECT_EQ(Rows(dlg, CHOOSER_DIRS), std::vector<std::string>{"pics"});
    EXPECT_EQ(Rows(dlg, CHOOSER_FILES), std::vector<std::string>{"index.htm"});
    EXPECT_EQ(Rows(dlg, CHOOSER_PATHS), (std::vector<std::string>{location, merrowgate.Url("/")}));
    kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
}

// Create Dir...: refused inside a Sitebox and with an extension; a local
// folder is made and listed; a Merrowgate's 201 and 204 both make one; a
// cancelled login says it could not.
TEST_F(Chooser, CreatesDirectories) {
    testsupport::MerrowgateServer merrowgate;
    merrowgate.SetListing("/site/", "");
    folder_.Write("box/document.qdx", "x");
    // Makes the Sitebox known to the program in addition to its manifest on disk; TearDown frees
    // it.
    ASSERT_TRUE(SiteboxNew(folder_.Path("box").c_str()));
    struct Case {
        std::string folder, name;
        int status;          // the Merrowgate's MKDIR answer; 0 local
        bool cancelLogin;
        std::string error;   // "" made and listed
    };
    // The first three cases need no server. "made" is the first contact with the Merrowgate, so it
    // is the one run that expects the add question. "locked" must come last, because its login
    // demand stays in force on the server.
    const Case cases[] = {
        {folder_.path() + "/", "fresh", 0, false, ""},
        {folder_.path() + "/", "dotted.d", 0, false, "Directory names may not include extensions"},
        {folder_.path() + "/box/", "inner", 0, false, "You may not put directories inside Siteboxes (yet)"},
        {merrowgate.Url("/site/"), "made", 201, false, ""},
        {merrowgate.Url("/site/"), "empty", 204, false, ""},
        {merrowgate.Url("/site/"), "locked", 201, true, "Can't create directory " + merrowgate.Url("/site/locked")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status) merrowgate.SetMkdirStatus(c.status);
        // Limited to MKDIR, so the listings of both dialogs still work and the prompt belongs to
        // the creation alone.
        if (c.cancelLogin) merrowgate.RequireLogin("ann", "secret", "MKDIR");
        // Boxes pile up over the cases, so an error is recognised as one more than this count.
        size_t boxes = app().boxes().boxes().size();
        Seen seen;
        RunModal(CHOOSER_SAVE_PAGE, c.folder + "page.htm", &seen, [&](WINDOW dlg) {
            // The script for the outer dialog is already playing, so this one goes to the next
            // chooser, the Create Directory dialog.
            app().script().dialog(
                [&](WINDOW inner) {
                    ASSERT_TRUE(testsupport::ChooserWaitListed(app(), inner));
                    EXPECT_EQ(kittest::text(inner), "Create Directory");
                    EXPECT_EQ(kittest::text(ChooserCtl(inner, CHOOSER_ACTION)), "Create");
                    testsupport::ChooserType(inner, c.folder + c.name);
                    kittest::click(ChooserCtl(inner, CHOOSER_ACTION));
                    // A refused name leaves the inner dialog up, and it must be closed before the
                    // outer one can go on. An accepted name has closed it already.
                    if (kittest::valid(inner)) kittest::click(ChooserCtl(inner, CHOOSER_CANCEL));
                },
                CHOOSER_RES);
            kittest::click(ChooserCtl(dlg, CHOOSER_CREATE_DIR_BUTTON));
            // A Merrowgate answers some time after the click, so tasks are run until either a
            // message box is added or the outer chooser has moved off the starting folder. A local
            // result usually ends the loop at once; the limit of 100 stops a case where neither
            // happens.
            for (int i = 0; i < 100 && (app().boxes().boxes().size() == boxes && Rows(dlg, CHOOSER_PATHS).at(0) == c.folder); ++i) {
                if (WINDOW auth = kittest::find_by_res(AUTH_DIALOG)) kittest::click(xvt_win_get_ctl(auth, AUTH_CANCEL));
                if (!CrudRunPass()) CrudWaitIdle(CRUD_WAIT_MILLIS);
                app().advance(20);
            }
            ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
            if (c.error.empty()) {
                EXPECT_EQ(app().boxes().boxes().size(), boxes);
                EXPECT_EQ(Rows(dlg, CHOOSER_PATHS).at(0), c.folder + c.name + "/");
                EXPECT_EQ(kittest::text(ChooserCtl(dlg, CHOOSER_STATUS)), "Directory:");
            } else {
                ASSERT_EQ(app().boxes().boxes().size(), boxes + 1);
                EXPECT_EQ(app().boxes().boxes().back().text, c.error);
            }
        }, c.name == "made");
        // Just the local success can be checked on disk, which here means "fresh".
        if (!c.status && c.error.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(folder_.Path(c.name)));
        }
    }
}

// An HTML-looking folder name asks first; Cancel keeps the dialog.
TEST_F(Chooser, AnHtmlNameForADirectoryAsks) {
    testsupport::MerrowgateServer merrowgate;
    merrowgate.SetListing("/site/", "");
    Seen seen;
    RunModal(CHOOSER_SAVE_PAGE, merrowgate.Url("/site/page.htm"), &seen, [&](WINDOW dlg) {
        app().script().dialog(
            [&](WINDOW inner) {
                testsupport::ChooserType(inner, merrowgate.Url("/site/odd.htm"));
                std::vector<std::string> texts;
                // Set up before the click that raises the question. The texts are gathered during
                // that click, so they can be read right after it.
                testsupport::AnswerNextQuestionKeeping(app(), "Cancel", &texts);
                kittest::click(ChooserCtl(inner, CHOOSER_ACTION));
                EXPECT_TRUE(kittest::valid(inner));
                ASSERT_GE(texts.size(), 2u);
                EXPECT_EQ(texts[0], "Create Directory");
                kittest::click(ChooserCtl(inner, CHOOSER_CANCEL));
            },
            CHOOSER_RES);
        kittest::click(ChooserCtl(dlg, CHOOSER_CREATE_DIR_BUTTON));
    }, true);
    // The refusal has to come before any request is sent, so the server must not have seen a
    // single MKDIR.
    for (const auto& r : merrowgate.Requests()) EXPECT_NE(r.method, "MKDIR");
}

// Counts its calls through the owner, which must point to an int, and answers 1 so that the
// chooser closes itself.
int CloseOwnChooser(void* owner, const char*, ChooserState*) {
    ++*static_cast<int*>(owner);
    return 1;
}

// A completion asked for while the request pump runs waits for the tick;
// a chooser closed meanwhile takes its completion with it.
TEST_F(Chooser, ACompletionQueuedDuringAPassDiesWithItsChooser) {
    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst);
        int calls = 0;
        std::vector<char> buffer(600, '\0');
        std::string location = folder_.path() + "/a.htm";
        location.copy(buffer.data(), location.size());
        ASSERT_EQ(ChooserRun(&calls, STR_DELETE, buffer.data(), 600, CHOOSER_DELETE, CloseOwnChooser, ""), 1);
        WINDOW dlg = testsupport::ChooserShown();
        ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
        // The click lands while requests are being run. The done routine may not be called from
        // within that pass, so the count stays 0 and the dialog stays up.
        testsupport::RunInPass([dlg] { kittest::click(ChooserCtl(dlg, CHOOSER_ACTION)); });
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(kittest::valid(dlg));
        if (closeFirst) kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
        // Does the tick's work by hand. With the chooser still open the queued completion runs
        // once and closes it; with the chooser cancelled first there is nothing left to call, and
        // the count stays 0.
        ChooserRunQueued();
        EXPECT_EQ(calls, closeFirst ? 0 : 1);
        EXPECT_FALSE(kittest::valid(dlg));
    }
}

// A Delete chooser showing the folder just deleted moves to its parent.
TEST_F(Chooser, TheDeleteChooserLeavesADeletedFolder) {
    folder_.Write("sub/x.htm", "x");
    Seen seen;
    seen.answer = 0;
    WINDOW dlg = Open(CHOOSER_DELETE, folder_.path() + "/sub/", &seen);
    std::filesystem::remove_all(folder_.Path("sub"));
    // The deleted folder is named without a trailing '/', although the chooser shows it with one;
    // the two must still be matched.
    ChooserRefreshDelete((folder_.path() + "/sub").c_str());
    ASSERT_TRUE(testsupport::ChooserWaitListed(app(), dlg));
    EXPECT_EQ(Rows(dlg, CHOOSER_PATHS).at(0), folder_.path() + "/");
    // "sub" was the parent's one entry, so just ".." remains, which shows that the parent was read
    // afresh.
    EXPECT_EQ(Rows(dlg, CHOOSER_DIRS), std::vector<std::string>{".."});
    kittest::click(ChooserCtl(dlg, CHOOSER_CANCEL));
}

// The Options dialog alone: relative image copying and relative links at
// first, then what the user picks.
TEST_F(Chooser, ImportOptionsAskedAlone) {
    // Starts at neither valid answer, so the 0 expected below proves that the call wrote it.
    int fullUrls = -1;
    app().script().dialog([](WINDOW options) { kittest::click(xvt_win_get_ctl(options, FORMAT_OK)); }, OPTIONS_RES);
    EXPECT_EQ(ChooserAskImportOptions(&fullUrls), 1);
    EXPECT_EQ(fullUrls, 0);
    app().script().dialog(
        [](WINDOW options) {
            // Asked alone, the dialog offers no text formats, unlike the page save's three rows.
            EXPECT_EQ(kittest::rows(xvt_win_get_ctl(options, FORMAT_LIST)), std::vector<std::string>{"HTML"});
            kittest::click(xvt_win_get_ctl(options, OPTIONS_NONE));
            kittest::click(xvt_win_get_ctl(options, OPTIONS_FULL_URLS));
            kittest::click(xvt_win_get_ctl(options, FORMAT_OK));
        },
        OPTIONS_RES);
    // The result is the image choice, 1 for relative copying before and 0 for none now, while the
    // link choice comes back through the pointer. One click gives 1, so the links started as
    // relative again.
    EXPECT_EQ(ChooserAskImportOptions(&fullUrls), 0);
    EXPECT_EQ(fullUrls, 1);
}

// A listing reply's lines: one entry a line, none with a control byte or
// without a blank, "." skipped.
TEST(ChooserListing, EntriesComeOneALine) {
    // Needs no dialog, so it runs without the fixture. The '\r' is stripped, and the type ends at
    // the first blank, which leaves "a b.htm" whole. "justoneword" has no blank and the tab is a
    // control byte, so both lines go. "TEXT/HTML" counts as HTML despite its case. The last line
    // needs no newline, but its image is left out by type 1, HTML.
    ChooserListing listing = ChooserParseListing(
        "text/html b.htm\r\ntext/html a b.htm\napplication/x-pelidir .\napplication/x-pelidir up\n"
        "justoneword\ntext/html tab\there\nTEXT/HTML C.HTM\nimage/gif x.gif",
        CHOOSER_OPEN, 1);
    EXPECT_EQ(listing.dirs, std::vector<std::string>{"up"});
    EXPECT_EQ(listing.files, (std::vector<std::string>{"C.HTM", "a b.htm", "b.htm"}));
    // No manifest is among the entries, so the folder is not taken for a Sitebox.
    EXPECT_FALSE(listing.siteboxDir);
}

}  // namespace
