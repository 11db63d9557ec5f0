// The Styles Sheet and New Style dialogs, run modally on the kit as the
// program runs them, over pages shown in the harness's page windows, with
// the boxes, file and font dialogs answered by the driver's script.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/questions.h"
#include "tests/support/programhome.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "tests/support/chooserdriver.h"
#include "view/services.h"

namespace {

using testsupport::TempFolder;
using testsupport::ViewPage;

// The resources go first, so that the harness's style model reads its
// names from the program's string table.
struct Resources {
    Resources() { ResRegisterAll(); }
};

const char kPage[] = "<P>First paragraph of the page.<P>Second paragraph.";

// These tests share the program's global style state. StyleCurrent and StyleDefault are globals
// that a test may set before a dialog opens, and loading a sheet makes it current, so the order of
// the Loaded calls fixes both the rows of the list and which sheet is current.
class StyleDialogs : public ::testing::Test {
protected:
    kittest::App& app() { return harness_.app(); }
    WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

    // A sheet loaded from a file of the folder (the built-in sheet's
    // styles), appended to the list and current.
    StyleSheet* Loaded(const std::string& name) {
        // The file holds just the header word, so such sheets differ by name alone, and the name
        // is the full path. EXPECT is used because ASSERT needs a void function; a failed load
        // therefore hands null to the test.
        std::string path = folder_.Write(name, "STYLE\n");
        StyleSheet* sheet = StyleLoad(path.c_str(), NULL_WIN, nullptr, nullptr);
        EXPECT_TRUE(sheet) << path;
        return sheet;
    }
    ViewPage& Page(const std::string& name, StyleSheet* sheet = nullptr) {
        // The page is written to disk too, so that it has a path from which sheet names and links
        // can be worked out.
        std::string path = folder_.Write(name, kPage);
        ViewPage& page = harness_.Open(kPage, path.c_str());
        if (sheet) page.doc()->styleSheet = page.view()->styleSheet = sheet;
        return page;
    }
    // The Styles Sheet dialog on the view (null: none), answered by body;
    // the modal dialogs and boxes it opens are answered as inner scripts
    // (which run after its own answer is scripted, in the order they show).
    void StylesSheet(PageView* view, const std::function<void(WINDOW)>& body,
                     const std::function<void()>& inner = nullptr) {
        // Everything is queued before WinCreateDialog, which for a modal dialog does not return
        // until it is closed. The view travels to the handler as the creation long, so no view
        // arrives as 0. Events left over are run before the test looks at the result.
        app().script().dialog(body, STYLES_SHEET_DIALOG);
        if (inner) inner();
        EXPECT_TRUE(WinCreateDialog(WIN_MODAL, STYLES_SHEET_DIALOG, 0, StylesSheetDlgEventHandler,
                                    reinterpret_cast<long>(view)));
        app().run_pending();
    }
    std::vector<std::string> Errors() { return app().boxes().texts(KIT_BOX_ERROR); }

    Resources resources_;
    testsupport::ProgramHome home_;
    testsupport::ViewHarness harness_;
    TempFolder folder_;
};

// Makes a null name or link comparable, so "(none)" in an expected value stands for a null
// pointer.
std::string Text(const char* s) { return s ? s : "(none)"; }

}  // namespace

TEST_F(StyleDialogs, OpensOnThePagesSheetWhileTheBoxAndEditFollowTheCurrentSheet) {
    // Rows follow the order of loading after the built-in sheet: 0 is "Normal", 1 the page's sheet
    // and 2 the current one, which is current because it was loaded last.
    StyleSheet* pageSheet = Loaded("page.stl");
    StyleSheet* current = Loaded("current.stl");
    ASSERT_EQ(StyleCurrent, current);
    ViewPage& page = Page("p.htm", pageSheet);
    for (bool currentIsDefault : {false, true}) {
        SCOPED_TRACE(currentIsDefault);
        StyleDefault = currentIsDefault ? current : StyleBuiltIn();
        StylesSheet(page.view(), [&](WINDOW dlg) {
            WINDOW list = Ctl(dlg, STYLE_DLG_LIST);
            EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"Normal", pageSheet->name, current->name}));
            // Two sheets are on show at once: the picked row is the page's, while the tick box
            // tells whether the current sheet is the default.
            EXPECT_EQ(kittest::selected_rows(list), std::vector<int>{1});
            EXPECT_EQ(kittest::checked(Ctl(dlg, STYLE_DLG_DEFAULT)), currentIsDefault);
            EXPECT_TRUE(xvt_vobj_is_enabled(Ctl(dlg, STYLE_DLG_EDIT)));
            EXPECT_EQ(StyleCurrent, current) << "opening chooses nothing";
            kittest::click(Ctl(dlg, STYLE_DLG_DONE));
        });
        EXPECT_EQ(page.doc()->styleSheet, pageSheet) << "Done attaches nothing";
    }
    // Apply with no line picked attaches the current sheet, not the one shown.
    StylesSheet(page.view(), [&](WINDOW dlg) { kittest::click(Ctl(dlg, STYLE_DLG_APPLY)); });
    EXPECT_EQ(page.doc()->styleSheet, current);
    EXPECT_EQ(page.view()->styleSheet, current);
    // The link is a bare file name, since page and sheet lie in the same folder.
    EXPECT_EQ(Text(page.doc()->styleHref), "current.stl");
}

TEST_F(StyleDialogs, TheBuiltInSheetCannotBeEditedAndStaysDefaultUntilAnotherIsTicked) {
    StyleSheet* other = Loaded("other.stl");
    StyleCurrent = StyleBuiltIn();
    StyleDefault = StyleBuiltIn();
    // Starts from preferences with nothing to save, so that a later dirty mark can come from the
    // tick box alone.
    PrefReset();
    ASSERT_FALSE(PrefIsDirty());
    StylesSheet(nullptr, [&](WINDOW dlg) {
        WINDOW box = Ctl(dlg, STYLE_DLG_DEFAULT);
        EXPECT_EQ(kittest::selected_rows(Ctl(dlg, STYLE_DLG_LIST)), std::vector<int>{0}) << "the current sheet";
        EXPECT_FALSE(xvt_vobj_is_enabled(Ctl(dlg, STYLE_DLG_EDIT)));
        EXPECT_TRUE(kittest::checked(box));
        // Clearing the box would name no other sheet as default, so the click has no effect: the
        // box stays ticked, StyleDefault is unchanged and the preferences are not marked for
        // saving.
        kittest::click(box);
        EXPECT_TRUE(kittest::checked(box)) << "the built-in sheet stays default";
        EXPECT_EQ(StyleDefault, StyleBuiltIn());
        EXPECT_FALSE(PrefIsDirty());

        // Picking a row changes StyleCurrent at once, without Apply, and the Edit button and tick
        // box follow it.
        kittest::pick_row(Ctl(dlg, STYLE_DLG_LIST), 1);
        EXPECT_EQ(StyleCurrent, other);
        EXPECT_TRUE(xvt_vobj_is_enabled(Ctl(dlg, STYLE_DLG_EDIT)));
        EXPECT_FALSE(kittest::checked(box));
        kittest::click(box);
        EXPECT_TRUE(kittest::checked(box));
        EXPECT_EQ(StyleDefault, other);
        EXPECT_TRUE(PrefIsDirty());

        // Cleared again, the built-in sheet is the default once more.
        kittest::click(box);
        EXPECT_FALSE(kittest::checked(box));
        EXPECT_EQ(StyleDefault, StyleBuiltIn());
        kittest::click(Ctl(dlg, STYLE_DLG_DONE));
    });
}

TEST_F(StyleDialogs, BrowseRefusesALoadedNameAndLoadsAndSelectsANewFile) {
    StyleSheet* loaded = Loaded("loaded.stl");
    // The file sets the Normal font to 14 points, against the 12 that a sheet with the built-in
    // styles has, so the size checked later proves that the file was read.
    std::string fresh = folder_.Write("fresh.stl", "STYLE\nNormal: \"courier\" 14 0x0 0 0 12 0 \"-\"\n");
    ViewPage& page = Page("p.htm");
    auto files = [&] {
        // A refused name keeps the chooser open; it is cancelled.
        testsupport::AnswerNextChooser(app(), loaded->name);
        testsupport::AnswerNextChooser(app(), fresh);
    };
    StylesSheet(page.view(), [&](WINDOW dlg) {
        // The loaded name is refused and the chooser asked again, then
        // cancelled: nothing is loaded.
        kittest::click(Ctl(dlg, STYLE_DLG_BROWSE));
        EXPECT_EQ(Errors(), std::vector<std::string>{"Style " + std::string(loaded->name) + " is already loaded."});
        EXPECT_EQ(kittest::rows(Ctl(dlg, STYLE_DLG_LIST)).size(), 2u);

        kittest::click(Ctl(dlg, STYLE_DLG_BROWSE));
        WINDOW list = Ctl(dlg, STYLE_DLG_LIST);
        EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"Normal", loaded->name, fresh}));
        EXPECT_EQ(kittest::selected_rows(list), std::vector<int>{2});
        EXPECT_EQ(Text(StyleCurrent->name), fresh);
        EXPECT_EQ(xvt_font_get_size(StyleCurrent->para[STYLE_PARA_NORMAL].font), 14);
        EXPECT_TRUE(xvt_vobj_is_enabled(Ctl(dlg, STYLE_DLG_EDIT)));
        kittest::click(Ctl(dlg, STYLE_DLG_DONE));
    }, files);
    // The chooser is titled by its string.
    ASSERT_EQ(app().script().shown().size(), 3u);
    // The Styles Sheet dialog is entry 0, and the two clicks on Browse give entries 1 and 2, so
    // this is the chooser in which the loaded name was refused.
    EXPECT_EQ(app().script().shown()[1].res_id, CHOOSER_RES);
    EXPECT_EQ(app().script().shown()[1].text, "Style file to create...");
}

TEST_F(StyleDialogs, ANewSheetsNameIsProposedBesideThePageAndKeepsItsStemWithinEightCharacters) {
    // This sheet is in the loaded list but has no file, so its name is taken through the list
    // alone.
    StyleSheet* loaded = StyleCopyAndAppend("http://example.org/site/taken.stl", StyleBuiltIn(), NULL_WIN);
    ASSERT_TRUE(loaded);
    folder_.Write("index.stl", "");
    folder_.Write("abcdefgh.stl", "");
    folder_.Write("many.stl", "");
    // With "many" and "many0" to "many9" taken, the next free number is 10. The stem "longname" is
    // already eight long, so one digit leaves "longnam" and two leave "longna": after "longnam9"
    // comes "longna10".
    for (int i = 0; i < 10; ++i) folder_.Write("many" + std::to_string(i) + ".stl", "");
    folder_.Write("longname.stl", "");
    for (int i = 0; i < 10; ++i) folder_.Write("longnam" + std::to_string(i) + ".stl", "");
    struct Case {
        std::string page, proposed;
    };
    // Local names are checked against files on disk, so "index.stl" in the folder sends
    // "index.htm" to "index0.stl". The remote "index.html" gets "index.stl" although that local
    // file exists, and an empty page name yields an empty proposal.
    const Case cases[] = {
        {folder_ / "free.htm", folder_ / "free.stl"},
        {folder_ / "noext", folder_ / "noext.stl"},
        {folder_ / "index.htm", folder_ / "index0.stl"},
        {folder_ / "abcdefgh.htm", folder_ / "abcdefg0.stl"},
        {folder_ / "many.html", folder_ / "many10.stl"},
        // The tenth candidate takes one more letter for its second digit.
        {folder_ / "longname.htm", folder_ / "longna10.stl"},
        // A remote page: only the loaded sheets are taken.
        {"http://example.org/site/taken.html", "http://example.org/site/taken0.stl"},
        {"http://example.org/site/index.html", "http://example.org/site/index.stl"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StyleDlgProposeName(c.page.c_str()), c.proposed) << c.page;
}

TEST_F(StyleDialogs, TheTypedNameTakesTheStlExtension) {
    // What follows the last dot of the last path part is replaced, so "a.b.css" loses just ".css".
    // Dots in a folder or host name do not count: "/tmp/my.dir/sheet" has no extension, and ".stl"
    // is added.
    const std::pair<std::string, std::string> cases[] = {
        {"x", "x.stl"},
        {"x.css", "x.stl"},
        {"x.stl", "x.stl"},
        {"a.b.css", "a.b.stl"},
        {"/tmp/my.dir/sheet", "/tmp/my.dir/sheet.stl"},
        {"http://host.example/styles/house", "http://host.example/styles/house.stl"},
    };
    for (const auto& [typed, forced] : cases) EXPECT_EQ(StyleDlgForceExtension(typed), forced) << typed;
}

TEST_F(StyleDialogs, NewRefusesALoadedNameAndAsksBeforeReplacingAFile) {
    StyleSheet* loaded = Loaded("loaded.stl");
    std::string existing = folder_.Write("existing.stl", "the user's own file\n");
    ViewPage& page = Page("index.htm");
    folder_.Write("index.stl", "");
    auto newStyle = [&] {
        app().script().dialog(
        [&](WINDOW dlg) {
            WINDOW field = Ctl(dlg, STYLE_NEW_NAME);
            EXPECT_EQ(kittest::text(field), folder_ / "index0.stl");
            EXPECT_EQ(kittest::focused(), field);
            EXPECT_TRUE(xvt_vobj_is_enabled(Ctl(dlg, STYLE_NEW_OK)));

            // A loaded sheet's name, typed without its extension.
            xvt_ctl_set_text_sel(field, 0, 32767);
            // The range 0 to 32767 covers the whole field, so typing replaces it. OK forces the
            // extension before comparing names: "loaded" becomes "loaded.stl", which is in the
            // list, and the field is left showing the full name.
            kittest::type_text(field, QString::fromStdString(folder_ / "loaded"));
            kittest::click(Ctl(dlg, STYLE_NEW_OK));
            EXPECT_EQ(Errors(), std::vector<std::string>{"Duplicate style name " + std::string(loaded->name)});
            EXPECT_EQ(kittest::text(field), loaded->name);

            // An existing file: Cancel keeps it and the dialog.
            xvt_ctl_set_text_sel(field, 0, 32767);
            // The typed .css becomes .stl, and it is that name whose file is found; Cancel in the
            // box returns to the dialog with the field rewritten.
            kittest::type_text(field, QString::fromStdString(folder_ / "existing.css"));
            kittest::click(Ctl(dlg, STYLE_NEW_OK));
            EXPECT_TRUE(kittest::valid(dlg));
            EXPECT_EQ(kittest::text(field), existing);

            // Emptied, the field disables OK.
            xvt_ctl_set_text_sel(field, 0, 32767);
            kittest::press_key(field, Qt::Key_Backspace);
            EXPECT_FALSE(xvt_vobj_is_enabled(Ctl(dlg, STYLE_NEW_OK)));
            kittest::click(Ctl(dlg, 2));
        },
        NEW_STYLE_DIALOG);
        testsupport::AnswerNextQuestion(app(), "Cancel");
    };
    StylesSheet(page.view(), [&](WINDOW dlg) {
        kittest::click(Ctl(dlg, STYLE_DLG_NEW));
        EXPECT_EQ(kittest::rows(Ctl(dlg, STYLE_DLG_LIST)).size(), 2u) << "nothing made";
        kittest::click(Ctl(dlg, STYLE_DLG_DONE));
    }, newStyle);
    EXPECT_EQ(folder_.Read("existing.stl"), "the user's own file\n");
    const std::vector<kittest::Shown>& shown = app().script().shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].res_id, MSG_BOX_DIALOG);
    EXPECT_EQ(shown[2].text, "Replace");
}

TEST_F(StyleDialogs, NewEditsACopyOfTheCurrentSheetAndKeepsOnlyWhatOkKeeps) {
    StyleSheet* base = Loaded("base.stl");
    std::string existing = folder_.Write("replaced.stl", "the user's own file\n");
    ViewPage& page = Page("p.htm");
    // The name is captured by copy because the script runs the body after newStyle has returned,
    // when its parameter may be gone. The ok of editStyle is copied for the same reason.
    auto newStyle = [&](const std::string& name) {
        app().script().dialog(
            [&, name](WINDOW dlg) {
                WINDOW field = Ctl(dlg, STYLE_NEW_NAME);
                xvt_ctl_set_text_sel(field, 0, 32767);
                kittest::type_text(field, QString::fromStdString(name));
                kittest::click(Ctl(dlg, STYLE_NEW_OK));
            },
            NEW_STYLE_DIALOG);
    };
    auto editStyle = [&](bool ok) {
        app().script().dialog(
            [&, ok](WINDOW dlg) {
                // The new copy is already current while it is being edited, so the cancelled round
                // must put the former sheet back.
                EXPECT_NE(StyleCurrent, base) << "a copy is edited";
                EXPECT_EQ(xvt_font_get_size(StyleCurrent->para[STYLE_PARA_NORMAL].font), 12);
                kittest::pick_row(Ctl(dlg, EDIT_STYLE_CATEGORY), EDIT_STYLE_RULE);
                WINDOW field = Ctl(dlg, EDIT_STYLE_FIELD1 + 2);
                xvt_ctl_set_text_sel(field, 0, 32767);
                kittest::type_text(field, "30");
                kittest::click(Ctl(dlg, ok ? EDIT_STYLE_OK : EDIT_STYLE_CANCEL));
            },
            EDIT_STYLE_DIALOG);
    };
    // Two clicks on New use up this queue in turn. "dropped.stl" does not exist and goes straight
    // to editing; "replaced.stl" does, so its question comes between naming and editing.
    auto inner = [&] {
        newStyle(folder_ / "dropped");
        editStyle(false);
        newStyle(folder_ / "replaced");
        testsupport::AnswerNextQuestion(app(), "Replace");
        editStyle(true);
    };
    StylesSheet(page.view(), [&](WINDOW dlg) {
        // Cancelled: nothing listed or written, the former sheet current.
        kittest::click(Ctl(dlg, STYLE_DLG_NEW));
        EXPECT_EQ(kittest::rows(Ctl(dlg, STYLE_DLG_LIST)).size(), 2u);
        EXPECT_EQ(StyleCurrent, base);
        EXPECT_EQ(folder_.Read("dropped.stl"), "");

        kittest::click(Ctl(dlg, STYLE_DLG_NEW));
        WINDOW list = Ctl(dlg, STYLE_DLG_LIST);
        EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"Normal", base->name, existing}));
        EXPECT_EQ(kittest::selected_rows(list), std::vector<int>{2});
        EXPECT_EQ(Text(StyleCurrent->name), existing);
        EXPECT_EQ(StyleCurrent->ruleSpaceAbove, 30);
        EXPECT_EQ(base->ruleSpaceAbove, 9) << "the copied sheet is left as it was";
        kittest::click(Ctl(dlg, STYLE_DLG_DONE));
    }, inner);
    // Stores are put off to tasks, so the files are read after these have run. The base file still
    // holding its single word shows that it was not stored again.
    RunTasks();  // the sheets' stores
    EXPECT_NE(folder_.Read("replaced.stl").find("\nHR: 30 30\n"), std::string::npos) << folder_.Read("replaced.stl");
    EXPECT_EQ(folder_.Read("base.stl"), "STYLE\n");
}

TEST_F(StyleDialogs, ApplyNamesTheSheetInThePagesStyleLinkAndModifiesThePage) {
    TempFolder elsewhere;
    StyleSheet* beside = Loaded("beside.stl");
    std::string farPath = elsewhere.Write("far.stl", "STYLE\n");
    StyleSheet* far = StyleLoad(farPath.c_str(), NULL_WIN, nullptr, nullptr);
    ASSERT_TRUE(far);
    struct Case {
        StyleSheet* sheet;
        std::string href;
    };
    // A sheet in the page's folder is linked by file name, one elsewhere by full path, and the
    // built-in sheet by no link at all, with a null styleHref.
    const Case cases[] = {
        {beside, "beside.stl"},
        {far, farPath},
        {StyleBuiltIn(), "(none)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        // For the built-in case the page starts out with another sheet, so that attaching the
        // built-in one is a real change.
        ViewPage& page = Page("p" + std::to_string(n++) + ".htm", c.sheet == StyleBuiltIn() ? beside : nullptr);
        // An old link is set first, allocated by StrDup, so the test sees it replaced, or dropped
        // in the built-in case, rather than filled in from null.
        page.doc()->styleHref = StrDup("old.stl");
        StyleCurrent = c.sheet;
        StylesSheet(page.view(), [&](WINDOW dlg) { kittest::click(Ctl(dlg, STYLE_DLG_APPLY)); });
        EXPECT_EQ(Text(page.doc()->styleHref), c.href);
        EXPECT_EQ(page.doc()->styleSheet, c.sheet);
        EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);
        EXPECT_FALSE(kittest::find_by_res(STYLES_SHEET_DIALOG));
    }
}

TEST_F(StyleDialogs, ADoubleClickOnALineAppliesIt) {
    StyleSheet* first = Loaded("first.stl");
    Loaded("second.stl");
    ViewPage& page = Page("p.htm");
    // Row 1 is the first sheet while the second, loaded last, is current, so the double click must
    // pick the row before it applies.
    StylesSheet(page.view(), [&](WINDOW dlg) { kittest::double_click_row(Ctl(dlg, STYLE_DLG_LIST), 1); });
    EXPECT_EQ(page.doc()->styleSheet, first);
    EXPECT_EQ(Text(page.doc()->styleHref), "first.stl");
}

TEST_F(StyleDialogs, DoneAfterAnEditLaysOutAgainEveryWindowThatUsesTheSheet) {
    StyleSheet* shared = Loaded("shared.stl");
    StyleSheet* other = Loaded("other.stl");
    ViewPage& a = Page("a.htm", shared);
    ViewPage& b = Page("b.htm", shared);
    // A second window on the first page, to show that views are laid out again and not just one
    // window for each document.
    ViewPage& c = harness_.OpenView(a, 400, 300);
    ViewPage& apart = Page("d.htm", other);
    for (ViewPage* page : {&a, &b, &c, &apart}) ASSERT_TRUE(page->Layout());
    app().run_pending();
    auto edit = [&] {
        app().script().dialog(
        [&](WINDOW dlg) {
            // The space above Normal paragraphs, 12 to 40 points.
            kittest::pick_row(Ctl(dlg, EDIT_STYLE_CATEGORY), EDIT_STYLE_PARAGRAPHS);
            WINDOW field = Ctl(dlg, EDIT_STYLE_FIELD1 + 2);
            xvt_ctl_set_text_sel(field, 0, 32767);
            kittest::type_text(field, "40");
            kittest::click(Ctl(dlg, EDIT_STYLE_OK));
        },
        EDIT_STYLE_DIALOG);
    };
    std::vector<int32_t> heights;
    StylesSheet(a.view(), [&](WINDOW dlg) {
        // Row 1 is the shared sheet; without this pick Edit would open the sheet loaded last.
        kittest::pick_row(Ctl(dlg, STYLE_DLG_LIST), 1);
        kittest::click(Ctl(dlg, STYLE_DLG_EDIT));
        EXPECT_EQ(shared->para[STYLE_PARA_NORMAL].spaceBefore, 40);
        EXPECT_EQ(StyleCurrent, shared) << "the sheet itself took the edit";
        // Heights are taken after the edit but before Done, so the growth measured comes from
        // Done. Pending events are run before recording starts, or earlier repaints would be
        // counted among the draws.
        for (ViewPage* page : {&a, &b, &c}) heights.push_back(page->view()->docHeight);
        app().run_pending();
        app().record_draws(NULL_WIN);
        kittest::click(Ctl(dlg, STYLE_DLG_DONE));
    }, edit);
    std::set<WINDOW> drawn;
    for (const kittest::DrawCall& call : app().draws()) drawn.insert(call.win);
    int i = 0;
    for (ViewPage* page : {&a, &b, &c}) {
        EXPECT_TRUE(drawn.count(page->drawing())) << "painted again";
        EXPECT_GT(page->view()->docHeight, heights[size_t(i++)]) << "laid out with the larger space";
    }
    EXPECT_FALSE(drawn.count(apart.drawing())) << "a window of another sheet is left alone";
    EXPECT_EQ(a.doc()->styleSheet, shared) << "Done attaches nothing";
    RunTasks();  // the sheet's store
    EXPECT_NE(folder_.Read("shared.stl").find("Normal: \"times\" 12 0x0 0 0 40 0 \"-\""), std::string::npos)
        << "saved when the dialog closed";
}

TEST_F(StyleDialogs, HelpInEditStyleClosesBothDialogsAndKeepsTheEdits) {
    StyleSheet* sheet = Loaded("kept.stl");
    ViewPage& page = Page("p.htm", sheet);
    auto edit = [&] {
        app().script().dialog(
            [&](WINDOW dlg) {
                kittest::pick_row(Ctl(dlg, EDIT_STYLE_CATEGORY), EDIT_STYLE_LISTS);
                // Typed without selecting first, so the 5 joins the digits in the field: 10
                // becomes 105, the value found in the sheet and in its file.
                kittest::type_text(Ctl(dlg, EDIT_STYLE_FIELD4), "5");
                // Called with the inner dialog, this closes the Styles Sheet dialog as well, so
                // the outer script clicks Edit and needs no Done.
                StyleDlgCloseForHelp(dlg);
            },
            EDIT_STYLE_DIALOG);
    };
    StylesSheet(page.view(), [&](WINDOW dlg) { kittest::click(Ctl(dlg, STYLE_DLG_EDIT)); }, edit);
    EXPECT_FALSE(kittest::find_by_res(STYLES_SHEET_DIALOG));
    EXPECT_FALSE(kittest::find_by_res(EDIT_STYLE_DIALOG));
    EXPECT_EQ(sheet->listItemSpace, 105) << "the edit stays, as after OK";
    EXPECT_EQ(StyleCurrent, sheet);
    RunTasks();  // the sheet's store
    EXPECT_NE(folder_.Read("kept.stl").find("\nLists: 40 40 12 105\n"), std::string::npos);
}
