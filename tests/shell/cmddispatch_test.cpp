#include <gtest/gtest.h>

#include "lib/crud.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "res/resources.h"
#include "shell/cmddispatch.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/programrun.h"
#include "tests/support/programhome.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/viewharness.h"
#include "tests/support/chooserdriver.h"
#include "view/services.h"

namespace {

TEST(CmdName, LeavesOutMnemonicsShortcutsAndDots) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"Search Ser&ver...", "Search Server"},
        {"Cu&t    Ctrl+X", "Cut"},
        {"&Italic Shift+Ctrl+I", "Italic"},
        {"Paste U&RL      Shift+Ctrl+V", "Paste URL"},
        {"Forced Line &Break      Shift+Return", "Forced Line Break"},
        {"&Style Sheet... Ctrl+T", "Style Sheet"},
        {"P&OST Cost..", "POST Cost"},
        {"&Find / Replace...      Shift+Ctrl+F", "Find / Replace"},
        {"Hdg &1", "Hdg 1"},
        {"Fish && Chips", "Fish & Chips"},
        {"Stop", "Stop"},
    };
    for (const auto& c : cases) EXPECT_EQ(CmdName(c.text), c.name) << c.text;
}

long Commands(WINDOW win, EVENT* ev) {
    if (ev->type == E_COMMAND) CmdDispatchTaskMenu(win, ev);
    return 0;
}

EVENT Command(long id) { return kittest::command_event(id); }

int DocCount() {
    int n = 0;
    for (Doc* doc = DocFirst(); doc; doc = doc->next) ++n;
    return n;
}

void SetBar(WINDOW win, long bar) {
    MENU_ITEM* tree = xvt_res_get_menu(bar);
    ASSERT_NE(tree, nullptr) << bar;
    xvt_menu_set_tree(win, tree);
    xvt_res_free_menu_tree(tree);
}

// The tags and texts of a bar's items that give commands.
std::vector<std::pair<long, std::string>> Items(long bar) {
    std::vector<std::pair<long, std::string>> items;
    const KitMenuRes* res = KitResMenu(bar);
    for (size_t i = 0; res && i < res->count; ++i) {
        const KIT_MENU_LINE& line = res->lines[i];
        bool submenu = i + 1 < res->count && res->lines[i + 1].depth > line.depth;
        if (line.depth > 0 && line.tag && line.text && !submenu) items.push_back({line.tag, line.text});
    }
    return items;
}

// What one command did that can be seen.
struct Outcome {
    std::vector<std::string> notes;
    long beeps;
    int newDocs;
    bool aboutShown;
};

// Close ends the Sitebox window as well.
const std::set<long> ENDINGS = {CMD_TASK_EXIT, CMD_PAGE_EXIT, CMD_SITEBOX_EXIT, CMD_PAGE_CLOSE, CMD_SITEBOX_CLOSE,
                                CMD_SITEBOX_SHORT_CLOSE};

class Dispatching : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::CopyHelpPages(home_.folder().path());
        HotlistReset();
        ResRegisterAll();
        DocReset();
        harness_ = std::make_unique<testsupport::ViewHarness>();
        xvt_win_set_handler(app().task(), Commands);
        SetBar(app().task(), MENU_BAR_TASK);
    }
    void TearDown() override {
        // The help pages' loads would otherwise end in the next test.
        shelltest::EndRequests();
        harness_.reset();
        DocReset();
        HotlistReset();
    }
    kittest::App& app() { return harness_->app(); }

    Outcome Run(WINDOW win, const std::function<void(WINDOW, EVENT*)>& dispatch, long id) {
        size_t boxes = app().boxes().boxes().size();
        long beeps = kittest::beeps();
        int docs = DocCount();
        EVENT ev = Command(id);
        dispatch(win, &ev);
        app().run_pending();
        Outcome out{{}, kittest::beeps() - beeps, DocCount() - docs, false};
        const auto& all = app().boxes().boxes();
        for (size_t i = boxes; i < all.size(); ++i) out.notes.push_back(all[i].text);
        if (WINDOW about = kittest::find_by_res(310)) {
            out.aboutShown = true;
            xvt_vobj_destroy(about);
        }
        return out;
    }

    // Every item of the bar is one note naming it, or one of the effects
    // the table names.
    void CheckBar(WINDOW win, long bar, const std::function<void(WINDOW, EVENT*)>& dispatch,
                  const std::function<bool(long, const Outcome&)>& built) {
        SetBar(win, bar);
        for (const auto& [id, text] : Items(bar)) {
            // Exit ends the App and Close the window: each has a test of its own.
            if (ENDINGS.count(id)) continue;
            Outcome out = Run(win, dispatch, id);
            if (built(id, out)) continue;
            ASSERT_EQ(out.notes.size(), 1u) << bar << " " << id << " " << text;
            EXPECT_EQ(out.notes[0], CmdName(text.c_str()) + " is not available yet.") << bar << " " << id;
            EXPECT_EQ(out.beeps, 0) << bar << " " << id;
        }
    }

    // The home the hot list is written to and the help pages come from.
    testsupport::ProgramHome home_;
    std::unique_ptr<testsupport::ViewHarness> harness_;
};

// The Format menu's commands: each asks the edit guard first.
const std::set<long> FORMAT_COMMANDS = {
    CMD_PAGE_EXIT_FORMAT,     CMD_PAGE_REMOVE_FORMAT,    CMD_PAGE_PLAIN,           CMD_PAGE_BOLD,
    CMD_PAGE_ITALIC,          CMD_PAGE_UNDERLINE,        CMD_PAGE_FIXED_PITCH,     CMD_PAGE_SUBSCRIPT,
    CMD_PAGE_SUPERSCRIPT,     CMD_PAGE_CITATION,         CMD_PAGE_CODE,            CMD_PAGE_DEFINITION,
    CMD_PAGE_EMPHASIS,        CMD_PAGE_KEYBOARD,         CMD_PAGE_SAMPLE,          CMD_PAGE_STRONG,
    CMD_PAGE_VARIABLE,        CMD_PAGE_HEADING_1,        CMD_PAGE_HEADING_2,       CMD_PAGE_HEADING_3,
    CMD_PAGE_HEADING_4,       CMD_PAGE_HEADING_5,        CMD_PAGE_HEADING_6,       CMD_PAGE_BLOCKQUOTE,
    CMD_PAGE_PREFORMATTED,    CMD_PAGE_ADDRESS,          CMD_PAGE_UNNUMBERED_LIST, CMD_PAGE_NUMBERED_LIST,
    CMD_PAGE_DEFINITION_LIST, CMD_PAGE_TERM,             CMD_PAGE_LIST_DEFINITION};
const std::set<long> NEW_PAGES = {CMD_TASK_NEW_PAGE, CMD_NEW_PAGE, CMD_SITEBOX_NEW_PAGE};
const std::set<long> ABOUTS = {CMD_TASK_ABOUT, CMD_PAGE_ABOUT, CMD_SITEBOX_ABOUT};
const std::set<long> HELP_PAGES = {
    CMD_HELP_CONTENTS, CMD_TASK_HELP_SEARCH, CMD_TASK_HELP_EXAMPLES, CMD_TASK_HELP_FAQ, CMD_TASK_HELP_SUPPORT,
    CMD_PAGE_HELP_SEARCH, CMD_PAGE_HELP_EXAMPLES, CMD_PAGE_HELP_FAQ, CMD_PAGE_HELP_SUPPORT, CMD_SITEBOX_HELP_SEARCH,
    CMD_SITEBOX_HELP_EXAMPLES, CMD_SITEBOX_HELP_FAQ, CMD_SITEBOX_HELP_SUPPORT, CMD_SITEBOX_SHORT_HELP_SUPPORT,
};
const std::set<long> GLOBAL_HISTORIES = {CMD_TASK_HISTORY, CMD_PAGE_HISTORY, CMD_SITEBOX_HISTORY};
const std::set<long> HOT_LISTS = {CMD_TASK_HOTLIST, CMD_PAGE_HOTLIST, CMD_SITEBOX_HOTLIST};

const std::set<long> DELETES = {CMD_TASK_DELETE,    CMD_TASK_SHORT_DELETE, CMD_PAGE_DELETE,
                                CMD_PAGE_SHORT_DELETE, CMD_SITEBOX_DELETE,    CMD_SITEBOX_SHORT_DELETE};
// The server requests that ask which server first (the Destination dialog,
// cancelled here), and those about the window's page, which beep in a
// window without one.
const std::set<long> SERVER_PICKS = {CMD_TASK_SEARCH_SERVER,   CMD_PAGE_SEARCH_SERVER,   CMD_SITEBOX_SEARCH_SERVER,
                                     CMD_TASK_ADMIN_GENERAL,   CMD_PAGE_ADMIN_SERVER,    CMD_SITEBOX_ADMIN_SERVER,
                                     CMD_PAGE_DESCRIBE};
const std::set<long> PAGE_REQUESTS = {
    CMD_TASK_GET_COST,        CMD_TASK_PUT_COST,        CMD_TASK_POST_COST,     CMD_TASK_GET_PERMISSIONS,
    CMD_TASK_PUT_PERMISSIONS, CMD_TASK_POST_PERMISSIONS, CMD_SITEBOX_PERMISSIONS, CMD_SITEBOX_PRICING,
    CMD_SITEBOX_DESCRIBE,     CMD_SITEBOX_DESCRIBE_SITEBOX,
};
const std::set<long> GENERAL_PREFS = {CMD_TASK_PREFS_GENERAL, CMD_PAGE_PREFS_GENERAL, CMD_SITEBOX_PREFS_GENERAL,
                                      CMD_SITEBOX_SHORT_PREFS};
// The list preferences items and the category each opens.
const std::map<long, int> LIST_PREFS = {
    {CMD_TASK_PREFS_EXTENSIONS, 0},    {CMD_TASK_PREFS_VIEWERS, 1},       {CMD_TASK_PREFS_SAVE_FILTERS, 2},
    {CMD_TASK_PREFS_SITEBOX_ICONS, 4}, {CMD_TASK_PREFS_SERVERS, 5},       {CMD_PAGE_PREFS_EXTENSIONS, 0},
    {CMD_PAGE_PREFS_VIEWERS, 1},       {CMD_PAGE_PREFS_SAVE_FILTERS, 2},  {CMD_PAGE_PREFS_SITEBOX_ICONS, 4},
    {CMD_PAGE_PREFS_SERVERS, 5},       {CMD_SITEBOX_PREFS_EXTENSIONS, 0}, {CMD_SITEBOX_PREFS_VIEWERS, 1},
    {CMD_SITEBOX_PREFS_SAVE_FILTERS, 2}, {CMD_SITEBOX_PREFS_SITEBOX_ICONS, 4}, {CMD_SITEBOX_PREFS_SERVERS, 5},
};

// The answers to the modal dialogs an item shows: the Open and Delete
// choosers are cancelled, and so are the preferences dialogs, whose
// category and caption are kept.
void ScriptItem(kittest::App& app, long id, std::vector<std::pair<int, std::string>>* lists) {
    if (SERVER_PICKS.count(id))
        app.script().dialog([](WINDOW dlg) { kittest::click(xvt_win_get_ctl(dlg, 2)); }, 142);
    if (GENERAL_PREFS.count(id)) app.script().dialog([](WINDOW dlg) { kittest::click(xvt_win_get_ctl(dlg, 2)); }, 301);
    if (LIST_PREFS.count(id))
        app.script().dialog(
            [lists](WINDOW dlg) {
                lists->push_back({int(xvt_vobj_get_data(dlg)), kittest::text(dlg)});
                kittest::click(xvt_win_get_ctl(dlg, 2));
            },
            303);
}

void ScriptBar(kittest::App& app, long bar, std::vector<std::pair<int, std::string>>* lists) {
    for (const auto& item : Items(bar)) ScriptItem(app, item.first, lists);
}

// The list dialogs the items opened, in order, by category and caption.
void ExpectCategories(const std::vector<std::pair<int, std::string>>& lists, const std::vector<long>& ids) {
    static const char* const CAPTIONS[] = {"Pref (Extensions / MIME)", "Pref (MIME / Viewer)", "Pref (Save As Filters)",
                                           "Pref (Input Filters)",     "Pref (Sitebox Icons)", "Pref (Merrowgates)"};
    std::vector<std::pair<int, std::string>> expected;
    for (long id : ids) expected.push_back({LIST_PREFS.at(id), CAPTIONS[LIST_PREFS.at(id)]});
    EXPECT_EQ(lists, expected);
}

// The window or dialog of the resource was open; it is closed again.
bool Opened(long res) {
    WINDOW win = kittest::find_by_res(res);
    if (win) xvt_vobj_destroy(win);
    return win != NULL_WIN;
}

// True when a Doc of the home's help folder is open.
bool HelpPageOpen() {
    const std::string help = std::string(AppHomeDir()) + "/help/";
    for (Doc* doc = DocFirst(); doc; doc = doc->next)
        if (doc->url && std::string(doc->url).rfind(help, 0) == 0) return true;
    return false;
}

// What the built commands common to every bar do.
bool CommonBuilt(long id, const Outcome& out, kittest::App& app) {
    if (id == 1009) {
        // New Sitebox opens its window; closed again, the empty unnamed
        // Sitebox goes with its folder.
        EXPECT_TRUE(out.notes.empty()) << id << (out.notes.empty() ? "" : out.notes[0]);
        EXPECT_TRUE(kittest::find_by_res(102)) << id;
        EXPECT_EQ(SiteboxCloseAll(), 1);
        app.run_pending();
        EXPECT_FALSE(kittest::find_by_res(102)) << id;
        return true;
    }
    if (NEW_PAGES.count(id)) {
        EXPECT_EQ(out.newDocs, 1) << id;
        EXPECT_TRUE(out.notes.empty()) << id;
        return true;
    }
    if (ABOUTS.count(id)) {
        EXPECT_TRUE(out.aboutShown) << id;
        EXPECT_TRUE(out.notes.empty()) << id << (out.notes.empty() ? "" : out.notes[0]);
        return true;
    }
    if (HELP_PAGES.count(id)) {
        // The help page opens as a document of the home's help folder (a
        // second bar's item finds the one the first opened).
        EXPECT_TRUE(out.notes.empty()) << id << (out.notes.empty() ? "" : out.notes[0]);
        EXPECT_TRUE(HelpPageOpen()) << id;
        return true;
    }
    if (id == CMD_OPEN || DELETES.count(id)) {
        // The chooser stays open beside its window; it is closed here.
        WINDOW chooser = testsupport::ChooserShown();
        EXPECT_TRUE(chooser) << id;
        EXPECT_EQ(kittest::text(chooser), id == CMD_OPEN ? "Open" : "Delete");
        if (chooser) kittest::click(xvt_win_get_ctl(chooser, CHOOSER_CANCEL));
        EXPECT_TRUE(out.notes.empty()) << id;
        return true;
    }
    if (GENERAL_PREFS.count(id) || LIST_PREFS.count(id)) {
        EXPECT_EQ(app.script().shown().back().kind, kittest::MODAL_DIALOG) << id;
        EXPECT_EQ(app.script().shown().back().res_id, GENERAL_PREFS.count(id) ? 301 : 303) << id;
        EXPECT_TRUE(out.notes.empty()) << id;
        return true;
    }
    if (SERVER_PICKS.count(id)) {
        EXPECT_EQ(app.script().shown().back().res_id, 142) << id;
        EXPECT_TRUE(out.notes.empty()) << id;
        return true;
    }
    if (PAGE_REQUESTS.count(id)) {
        EXPECT_EQ(out.beeps, 1) << id;
        EXPECT_TRUE(out.notes.empty()) << id;
        return true;
    }
    if (GLOBAL_HISTORIES.count(id) || HOT_LISTS.count(id)) {
        EXPECT_TRUE(out.notes.empty()) << id << (out.notes.empty() ? "" : out.notes[0]);
        EXPECT_TRUE(Opened(GLOBAL_HISTORIES.count(id) ? 117 : 250)) << id;
        return true;
    }
    return false;
}

TEST_F(Dispatching, EveryTaskItemRunsOrNamesItsNote) {
    std::vector<std::pair<int, std::string>> lists;
    for (long bar : {MENU_BAR_TASK, MENU_BAR_TASK_SHORT}) {
        ScriptBar(app(), bar, &lists);
        CheckBar(app().task(), bar, CmdDispatchTaskMenu,
                 [&](long id, const Outcome& out) { return CommonBuilt(id, out, app()); });
    }
    ExpectCategories(lists, {CMD_TASK_PREFS_EXTENSIONS, CMD_TASK_PREFS_VIEWERS, CMD_TASK_PREFS_SAVE_FILTERS,
                             CMD_TASK_PREFS_SITEBOX_ICONS, CMD_TASK_PREFS_SERVERS});
}

// Exit is sent last: it ends the App.
TEST_F(Dispatching, ExitEndsTheProgram) {
    EVENT ev = Command(CMD_TASK_EXIT);
    CmdDispatchTaskMenu(app().task(), &ev);
    EXPECT_TRUE(app().destroyed());
}

TEST_F(Dispatching, EveryPageItemRunsOrNamesItsNote) {
    testsupport::ViewPage& page = harness_->Open("<p>Some text</p>", "http://test/page.html");
    testsupport::TempFolder dir;
    kittest::print_to_pdf(dir / "job.pdf", 100);
    std::vector<std::pair<int, std::string>> lists;
    for (long bar : {MENU_BAR_PAGE, MENU_BAR_PAGE_SHORT}) {
        // As a page a server answered (the reload of the first bar fails):
        // Save stores it where it came from.
        page.doc()->flags &= uint16_t(~DOC_FAILED);
        for (const auto& item : Items(bar)) {
            if (item.first == CMD_PAGE_PRINT_SETUP) app().script().page_setup(true);
            if (item.first == CMD_PAGE_STYLE_SHEET || item.first == CMD_PAGE_PELILINKS || item.first == CMD_PASTE ||
                item.first == CMD_PASTE_URL || item.first == CMD_PAGE_RULE || item.first == CMD_PAGE_LINE_BREAK ||
                item.first == CMD_PAGE_ANCHOR || item.first == CMD_PAGE_IMPORT ||
                item.first == CMD_PAGE_SPECIAL_TAG || FORMAT_COMMANDS.count(item.first) ||
                item.first == CMD_PAGE_IMAGE_MAP || item.first == CMD_PAGE_GET_ATTRIBUTE)
                testsupport::AnswerNextQuestion(app(), "Don't Edit");
            if (item.first == CMD_PAGE_SAVE_AS) testsupport::CancelNextChooser(app());
            // In the bar's order: the other answers go in between.
            if (item.first == CMD_OPEN || DELETES.count(item.first) || GENERAL_PREFS.count(item.first) ||
                LIST_PREFS.count(item.first) || SERVER_PICKS.count(item.first))
                ScriptItem(app(), item.first, &lists);
        }
        CheckBar(page.frame(), bar, CmdDispatchPageMenu, [&](long id, const Outcome& out) {
            if (FORMAT_COMMANDS.count(id)) {  // the served page is kept unedited
                EXPECT_TRUE(out.notes.empty()) << id;
                EXPECT_EQ(app().script().shown().back().text, "Protected page") << id;
                return true;
            }
            switch (id) {
            case CMD_PAGE_PRINT_SETUP:  // Print Setup offers the page setup dialog
                EXPECT_TRUE(out.notes.empty());
                EXPECT_EQ(app().script().shown().back().kind, kittest::MODAL_PAGE_SETUP);
                return true;
            case CMD_PAGE_PRINT:  // Print prints the page
                EXPECT_TRUE(out.notes.empty());
                EXPECT_STREQ(page.view()->statusText, "Printing done");
                return true;
            case CMD_CUT:
            case CMD_COPY:
            case CMD_PAGE_CLEAR:  // Cut, Copy and Clear of an empty selection: nothing
                EXPECT_TRUE(out.notes.empty()) << id;
                EXPECT_EQ(out.beeps, 0) << id;
                return true;
            case CMD_PASTE:
            case CMD_PASTE_URL:  // Paste (and Paste URL, the same) asks the edit guard first,
            case CMD_PAGE_RULE:  // and so do the rule, the line break and the anchor
            case CMD_PAGE_LINE_BREAK:
            case CMD_PAGE_ANCHOR:
            case CMD_PAGE_IMPORT:
            case CMD_PAGE_SPECIAL_TAG:
            case CMD_PAGE_IMAGE_MAP:  // and the image map editor, and Get Attribute
            case CMD_PAGE_GET_ATTRIBUTE:
                EXPECT_TRUE(out.notes.empty()) << id;
                EXPECT_EQ(app().script().shown().back().text, "Protected page");
                return true;
            case CMD_PAGE_FIND_NEXT:  // Find Next without a search text
            case CMD_PAGE_UNDO:
            case CMD_PAGE_REDO:  // Undo and Redo: nothing was edited
            case CMD_PAGE_BACK:
            case CMD_PAGE_FORWARD:  // Back and Forward: the page is the window's only entry
                EXPECT_EQ(out.beeps, 1) << id;
                EXPECT_TRUE(out.notes.empty());
                return true;
            case CMD_SAVE: {  // Save starts the page's store, locked meanwhile; it is dropped, quietly
                EXPECT_TRUE(out.notes.empty());
                EXPECT_TRUE(page.doc()->flags & DOC_LOCKED);
                Crud* store = AppFindWindowRequest(page.view());
                EXPECT_TRUE(store && store->done == SavePageDone && store->kind == CRUD_UPDATE);
                size_t boxes = app().boxes().boxes().size();
                for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) CrudAbort(c);
                RunTasks();
                EXPECT_FALSE(page.doc()->flags & DOC_LOCKED);
                EXPECT_EQ(app().boxes().boxes().size(), boxes);
                return true;
            }
            case CMD_PAGE_SAVE_AS:  // Save As asks where, in the chooser; cancelled
                EXPECT_TRUE(out.notes.empty());
                EXPECT_EQ(app().script().shown().back().res_id, CHOOSER_RES);
                EXPECT_EQ(app().script().shown().back().text, "Save As");
                return true;
            case CMD_PAGE_RELOAD:  // Reload Page of an unchanged page asks nothing and starts a load; it is dropped
                EXPECT_TRUE(out.notes.empty()) << (out.notes.empty() ? "" : out.notes[0]);
                EXPECT_EQ(out.beeps, 0);
                for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) CrudAbort(c);
                RunTasks();
                return true;
            case CMD_PAGE_STOP:  // Stop aborts the page's loads
                EXPECT_TRUE(out.notes.empty());
                EXPECT_STREQ(page.view()->statusText, "Aborted");
                return true;
            case CMD_PAGE_PERMISSIONS:
            case CMD_PAGE_PRICING:
            case CMD_PAGE_VERSIONS:  // Permissions, Pricing and Versions ask the page's own server
                EXPECT_TRUE(out.notes.empty()) << id;
                EXPECT_EQ(out.beeps, 0) << id;
                for (Crud* c = CrudRunQueue(); c->kind != CRUD_SENTINEL; c = c->next) CrudAbort(c);
                RunTasks();
                return true;
            case CMD_PAGE_UNLINK:  // Unlink of no selection leaves the page as it is, asking nothing
                EXPECT_TRUE(out.notes.empty());
                EXPECT_EQ(out.beeps, 0);
                return true;
            case CMD_PAGE_SELECT_ALL:  // Select All selects the page
                EXPECT_TRUE(out.notes.empty());
                EXPECT_FALSE(page.view()->selection.start.flags & POS_COLLAPSED);
                SelCollapse(page.view());
                return true;
            case CMD_COPY_URL:  // Copy URL of a page with a URL
                EXPECT_TRUE(out.notes.empty());
                EXPECT_EQ(kittest::clipboard_data("text/plain"), "http://test/page.html");
                return true;
            case CMD_PAGE_ADD_TO_HOTLIST:  // Add To Hot List of a page with a URL: written at once
                EXPECT_TRUE(out.notes.empty());
                EXPECT_STREQ(page.view()->statusText, "Added to hotlist");
                EXPECT_NE(home_.Read("pelicart.ini").find("=http://test/page.html "), std::string::npos);
                return true;
            case CMD_PAGE_STYLE_SHEET:  // Style Sheet asks the edit guard first: the served page is kept unedited
            case CMD_PAGE_PELILINKS:    // and so does PeliLinks, which then asks for no server
                EXPECT_TRUE(out.notes.empty());
                EXPECT_EQ(app().script().shown().back().text, "Protected page");
                EXPECT_FALSE(kittest::find_by_res(STYLES_SHEET_DIALOG));
                EXPECT_FALSE(page.doc()->flags & DOC_LOCKED);
                return true;
            case CMD_PAGE_SHOW_HTML:    // Show HTML opens the page's source window,
            case CMD_PAGE_HTML_ERRORS:  // HTML Errors its error dialog,
            case CMD_PAGE_LINK:         // Link, Image, Special Characters and Form their dialogs, each kept in its slot,
            case CMD_PAGE_IMAGE:
            case CMD_PAGE_SPECIAL_CHARS:
            case CMD_PAGE_FORM:
            case CMD_PAGE_CHECK_LINKS:  // Check Links its dialog, the page locked while it is open,
            case CMD_PAGE_FIND: {       // and Find / Replace its own
                WINDOW PageWinTools::*slot = id == CMD_PAGE_SHOW_HTML      ? &PageWinTools::sourceWindow
                                             : id == CMD_PAGE_HTML_ERRORS ? &PageWinTools::htmlErrorDialog
                                             : id == CMD_PAGE_LINK        ? &PageWinTools::linkDialog
                                             : id == CMD_PAGE_IMAGE       ? &PageWinTools::imageDialog
                                             : id == CMD_PAGE_FIND        ? &PageWinTools::findDialog
                                             : id == CMD_PAGE_FORM        ? &PageWinTools::formDialog
                                             : id == CMD_PAGE_CHECK_LINKS ? &PageWinTools::checkLinkDialog
                                                                          : &PageWinTools::specialCharsDialog;
                WINDOW tool = page.view()->tools->*slot;
                EXPECT_TRUE(out.notes.empty()) << id;
                EXPECT_TRUE(tool && kittest::valid(tool)) << id;
                // The short bar opens it afresh.
                if (tool) xvt_vobj_destroy(tool);
                app().run_pending();
                EXPECT_EQ(page.view()->tools->*slot, NULL_WIN) << id;
                return true;
            }
            case CMD_PAGE_BORDER: {
                bool shown = page.view()->flags & VIEW_SHOW_BARS;
                EXPECT_TRUE(page.view()->flags & VIEW_BARS_CHOSEN);
                EXPECT_TRUE(out.notes.empty());
                // Put back, so that the short bar tries it from the same state.
                if (shown) PageWinToggleBorder(page.frame());
                return true;
            }
            default: return CommonBuilt(id, out, app());
            }
        });
    }
    ExpectCategories(lists, {CMD_PAGE_PREFS_EXTENSIONS, CMD_PAGE_PREFS_VIEWERS, CMD_PAGE_PREFS_SAVE_FILTERS,
                             CMD_PAGE_PREFS_SITEBOX_ICONS, CMD_PAGE_PREFS_SERVERS});
}

TEST_F(Dispatching, ShowBorderTogglesTheBarsAndKeepsTheChoice) {
    testsupport::ViewPage& page = harness_->Open("<p>x</p>");
    EVENT ev = Command(CMD_PAGE_BORDER);
    CmdDispatchPageMenu(page.frame(), &ev);
    EXPECT_EQ(page.view()->flags & (VIEW_SHOW_BARS | VIEW_BARS_CHOSEN), VIEW_SHOW_BARS | VIEW_BARS_CHOSEN);
    CmdDispatchPageMenu(page.frame(), &ev);
    EXPECT_EQ(page.view()->flags & (VIEW_SHOW_BARS | VIEW_BARS_CHOSEN), VIEW_BARS_CHOSEN);
}

TEST_F(Dispatching, CloseTakesThePageWindowAway) {
    testsupport::ViewPage& page = harness_->Open("<p>x</p>");
    WINDOW frame = page.frame();
    // As every page window is from its creation: a window the registry does not know is not closed.
    WinRegisterPageWin(frame);
    EVENT ev = Command(CMD_PAGE_CLOSE);
    CmdDispatchPageMenu(frame, &ev);
    app().run_pending();
    EXPECT_FALSE(kittest::valid(frame));
    // The harness's own handler does not take its frames off the list.
    WinUnregisterPageWin(frame);
}

TEST_F(Dispatching, TaskIdsOfAPageWindowRunTheTasksCommand) {
    testsupport::ViewPage& page = harness_->Open("<p>x</p>");
    int docs = DocCount();
    EVENT ev = Command(CMD_TASK_NEW_PAGE);
    CmdDispatchPageMenu(page.frame(), &ev);
    EXPECT_EQ(DocCount(), docs + 1);
    // An id no window knows does nothing anywhere.
    size_t boxes = app().boxes().boxes().size();
    long beeps = kittest::beeps();
    ev = Command(4321);
    CmdDispatchPageMenu(page.frame(), &ev);
    EXPECT_EQ(app().boxes().boxes().size(), boxes);
    EXPECT_EQ(kittest::beeps(), beeps);
}

TEST_F(Dispatching, CtrlDeleteChangesNothing) {
    testsupport::ViewPage& page = harness_->Open("<p>x</p>");
    size_t boxes = app().boxes().boxes().size();
    long beeps = kittest::beeps();
    size_t objects = kittest::live_objects();
    EVENT ev = Command(CMD_DELETE_WORD);
    CmdDispatchPageMenu(page.frame(), &ev);
    CmdDispatchTaskMenu(app().task(), &ev);
    app().run_pending();
    EXPECT_EQ(app().boxes().boxes().size(), boxes);
    EXPECT_EQ(kittest::beeps(), beeps);
    EXPECT_EQ(kittest::live_objects(), objects);
}

TEST_F(Dispatching, WindowIdsRaiseThatPageWindowOrBeep) {
    testsupport::ViewPage& first = harness_->Open("<p>one</p>");
    testsupport::ViewPage& second = harness_->Open("<p>two</p>");
    WinRegisterPageWin(first.frame());
    WinRegisterPageWin(second.frame());
    xvt_vobj_raise(first.frame());
    app().run_pending();
    EVENT ev = Command(5001);
    CmdDispatchPageMenu(first.frame(), &ev);
    app().run_pending();
    EXPECT_EQ(kittest::active(), second.frame());
    long beeps = kittest::beeps();
    ev = Command(5009);
    CmdDispatchPageMenu(first.frame(), &ev);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    WinUnregisterPageWin(first.frame());
    WinUnregisterPageWin(second.frame());
}

TEST_F(Dispatching, CtrlWReachesThePageOnlyFromItsDrawingWindow) {
    testsupport::ViewPage& page = harness_->Open("<p>x</p>");
    std::vector<int> keys;
    static std::vector<int>* g_keys = nullptr;
    g_keys = &keys;
    xvt_win_set_handler(page.drawing(), [](WINDOW, EVENT* ev) -> long {
        if (ev->type == E_CHAR) g_keys->push_back(ev->v.chr.ch);
        return 0;
    });
    EVENT ev = Command(CMD_SITEBOX_CLEAN_UP);
    kittest::focus(page.frame());
    app().run_pending();
    CmdDispatchPageMenu(page.frame(), &ev);
    EXPECT_TRUE(keys.empty());
    kittest::focus(page.drawing());
    app().run_pending();
    CmdDispatchPageMenu(page.frame(), &ev);
    EXPECT_EQ(keys, std::vector<int>{23});
    g_keys = nullptr;
}

// A hand-made Sitebox window record on a window of the Sitebox bars.
TEST_F(Dispatching, EverySiteboxItemRunsOrNamesItsNote) {
    RCT rect{10, 10, 200, 300};
    SiteboxWin record{};
    record.tag = SITEBOX_WIN_TAG;
    WINDOW win = xvt_win_create(WIN_DOC, &rect, "Sitebox", 0, app().task(), 0, 0, kittest::ignore_events,
                                reinterpret_cast<long>(&record));
    record.window = win;
    std::vector<std::pair<int, std::string>> lists;
    for (long bar : {MENU_BAR_SITEBOX, MENU_BAR_SITEBOX_SHORT}) {
        ScriptBar(app(), bar, &lists);
        // The commands on a Sitebox's pages and its graph: without a
        // Sitebox nothing happens but a beep, never a note.
        static const std::set<long> ON_PAGES = {1084, 1042, 1146, 32027, 32028, 32029, 1003, 1071, 1149, 1269,
                                                1076, 1251, 1129};
        CheckBar(win, bar, CmdDispatchSiteboxMenu, [&](long id, const Outcome& out) {
            if (ON_PAGES.count(id)) {
                EXPECT_TRUE(out.notes.empty()) << id << (out.notes.empty() ? "" : out.notes[0]);
                return true;
            }
            return CommonBuilt(id, out, app());
        });
    }
    ExpectCategories(lists, {CMD_SITEBOX_PREFS_EXTENSIONS, CMD_SITEBOX_PREFS_VIEWERS, CMD_SITEBOX_PREFS_SAVE_FILTERS,
                             CMD_SITEBOX_PREFS_SITEBOX_ICONS, CMD_SITEBOX_PREFS_SERVERS});
    xvt_vobj_destroy(win);
}

TEST_F(Dispatching, SourceWindowBeepsForWhatItCannotEdit) {
    RCT rect{10, 10, 200, 300};
    WINDOW win = xvt_win_create(WIN_DOC, &rect, "Show HTML", 0, app().task(), 0, 0, kittest::ignore_events, 0);
    SetBar(win, MENU_BAR_SOURCE);
    for (long id : {CMD_CUT, CMD_PASTE, CMD_SOURCE_CLEAR}) {
        long beeps = kittest::beeps();
        size_t boxes = app().boxes().boxes().size();
        EVENT ev = Command(id);
        CmdDispatchSourceMenu(win, &ev);
        EXPECT_EQ(kittest::beeps(), beeps + 1) << id;
        EXPECT_EQ(app().boxes().boxes().size(), boxes) << id;
    }
    // Save As offers the save dialog.
    app().script().file_save(FL_CANCEL);
    EVENT ev = Command(CMD_SAVE);
    CmdDispatchSourceMenu(win, &ev);
    ASSERT_FALSE(app().script().shown().empty());
    EXPECT_EQ(app().script().shown().back().kind, kittest::MODAL_FILE_SAVE);
    EXPECT_EQ(app().script().shown().back().text, "Save as file...");
    ev = Command(CMD_TASK_ABOUT);  // the task window's About
    CmdDispatchSourceMenu(win, &ev);
    EXPECT_TRUE(kittest::find_by_res(310));
    ev = Command(CMD_SOURCE_CLOSE);
    CmdDispatchSourceMenu(win, &ev);
    EXPECT_FALSE(kittest::valid(win));
}

TEST_F(Dispatching, OpenLoadsTheChoiceAndCancelDoesNothing) {
    kittest::TempHome home;
    std::string file = home / "chosen.html";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("<p>chosen</p>", f);
    std::fclose(f);
    testsupport::ViewPage& page = harness_->Open("<p>x</p>");
    int docs = DocCount();
    EVENT ev = Command(CMD_OPEN);
    CmdDispatchPageMenu(page.frame(), &ev);
    WINDOW chooser = testsupport::ChooserShown();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(kittest::text(chooser), "Open");
    kittest::click(xvt_win_get_ctl(chooser, CHOOSER_CANCEL));
    EXPECT_EQ(DocCount(), docs);
    CmdDispatchPageMenu(page.frame(), &ev);
    testsupport::ChooserEnterLocation(app(), testsupport::ChooserShown(), file);
    // The load the choice started makes its page when its reply is in.
    RunTasks();
    EXPECT_EQ(DocCount(), docs + 1);
    EXPECT_TRUE(DocFindURL(file.c_str(), "", nullptr));
}

}  // namespace
