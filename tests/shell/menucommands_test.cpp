// The menu commands and accelerator keys of the running program, given as
// the user gives them: items chosen from the bar shown, keys pressed.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/lhtml/parser.h"
#include "res/menus.h"
#include "shell/services.h"
#include "shell/tick.h"
#include "tests/shell/programrun.h"
#include "tests/support/htmldump.h"
#include "tests/support/chooserdriver.h"

namespace {

using shelltest::ProgramRun;

// The resource id that PageWindows matches, together with the WIN_DOC type, to pick page windows
// out of the kit's objects.
constexpr long PAGE_WINDOW = 101;
// The most characters the title field holds after a paste: 600 pasted into "before after" leave
// 499.
constexpr size_t FIELD_LIMIT = 499;
const char UNSAVED_NOTE[] = "This page has not been saved to a user defined name. Please save it.";
// The clipboard type of a copied link. Its data is the title, a NUL, the URL and a closing NUL, so
// it has to be built as a std::string; a plain C string would end at the first NUL.
const char LINK_TYPE[] = "application/x-pelikit-LINK";

// Only the menu type varies: 0 starts the program with the full menus, 1 with the short ones.
std::string Prefs(int menuType) {
    return "1 1 0\nStartup type: 0\nMenutype: " + std::to_string(menuType) + "\n\nCopyURLs 0\n\n";
}

// The page windows open now.
std::vector<WINDOW> PageWindows() {
    // The handles are gathered into a list of their own, so a caller may open or close windows
    // while going through it. They come in the order the kit lists its objects, which the tests do
    // not count on.
    std::vector<WINDOW> wins;
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.res_id == PAGE_WINDOW && o.type == WIN_DOC) wins.push_back(o.handle);
    return wins;
}

// False also for a window that has no view or no Doc yet, so a true result proves that both are
// there.
bool Untitled(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    return view && view->doc && (view->doc->flags & DOC_UNTITLED);
}

// The program started on one untitled page window.
class MenuCommands : public ::testing::Test {
protected:
    // Has to come first in a test: until it has run there is no program, and app(), view() and
    // field() have nothing to work on. The pending events are run before the windows are counted,
    // so that the page asked for by "-page" is open by then.
    void Start(int menuType = 0) {
        run_ = std::make_unique<ProgramRun>(std::vector<std::string>{"-page"}, Prefs(menuType));
        app().run_pending();
        std::vector<WINDOW> wins = PageWindows();
        ASSERT_EQ(wins.size(), 1u);
        page_ = wins[0];
    }
    // The program ends first, then the clipboard is emptied, so that text copied in one test is
    // not found by the next.
    void TearDown() override {
        run_.reset();
        kittest::clipboard_clear();
    }
    kittest::App& app() { return run_->app(); }
    // Looked up afresh at each call from page_, so it serves only while the window opened by Start
    // is still open. After CloseAllPages the tests turn to the task window or to a new list of
    // page windows.
    PageView* view() { return PageWinViewOf(page_); }
    WINDOW drawing() { return view()->viewWindow; }
    WINDOW field(long id) { return xvt_win_get_ctl(page_, id); }
    // Counts note boxes alone; the checks on boxes().boxes() cover boxes of every kind.
    std::vector<std::string> Notes() { return app().boxes().texts(KIT_BOX_NOTE); }
    // The events a key sets off are run before this returns, so a test may check the outcome on
    // its next line.
    void Key(WINDOW win, int key, Qt::KeyboardModifiers modifiers) {
        kittest::press_key(win, key, modifiers);
        app().run_pending();
    }
    void Focus(WINDOW obj) {
        kittest::focus(obj);
        app().run_pending();
    }
    // The field shows text with the selection from first to last.
    void Show(WINDOW field, const std::string& text, int first, int last) {
        // The text goes in before the selection, because first and last are positions in the new
        // text.
        xvt_vobj_set_title(field, text.c_str());
        xvt_ctl_set_text_sel(field, first, last);
    }
    // Gives -1 when a range is selected, so comparing the result with a position also checks that
    // nothing is left selected.
    static int Caret(WINDOW field) {
        int first = 0, last = 0;
        xvt_ctl_get_text_sel(field, &first, &last);
        return first == last ? first : -1;
    }
    // Closes every page window through its File menu.
    void CloseAllPages() {
        for (WINDOW win : PageWindows()) {
            // Items are chosen from the bar now shown, so each window is brought to the front
            // first; otherwise Close would go to another window's menu.
            xvt_vobj_raise(win);
            app().run_pending();
            ASSERT_TRUE(kittest::choose(CMD_PAGE_CLOSE));
            app().run_pending();
        }
        ASSERT_TRUE(PageWindows().empty());
    }

    std::unique_ptr<ProgramRun> run_;
    // Set once by Start and not cleared when the window closes.
    WINDOW page_ = NULL_WIN;
};

TEST_F(MenuCommands, NewPageOpensASecondUntitledPageWindow) {
    Start();
    ASSERT_EQ(kittest::shown_menu_owner(), page_);
    ASSERT_TRUE(kittest::choose(CMD_NEW_PAGE));
    app().run_pending();
    std::vector<WINDOW> wins = PageWindows();
    ASSERT_EQ(wins.size(), 2u);
    // The new window may stand first or second in the list, so it is told apart by not being
    // page_.
    WINDOW added = wins[0] == page_ ? wins[1] : wins[0];
    EXPECT_EQ(kittest::active(), added);
    EXPECT_TRUE(Untitled(added));
    EXPECT_TRUE(Untitled(page_));
    // Two untitled pages must not share a Doc, or typing in one would change the other.
    EXPECT_NE(PageWinViewOf(added)->doc, view()->doc);
    EXPECT_TRUE(app().boxes().boxes().empty());
}

TEST_F(MenuCommands, CtrlNOpensANewPageFromAPageWindowAndFromTheTaskWindowAlone) {
    Start();
    Focus(drawing());
    Key(drawing(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(PageWindows().size(), 2u);
    // Both pages go, which leaves the task window alone to take the key.
    CloseAllPages();
    Focus(app().task());
    Key(app().task(), Qt::Key_N, Qt::ControlModifier);
    std::vector<WINDOW> wins = PageWindows();
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_TRUE(Untitled(wins[0]));
    EXPECT_TRUE(app().boxes().boxes().empty());
}

TEST_F(MenuCommands, StopOfABusyPageShowsAbortedAndGreysItselfAgain) {
    Start();
    // The busy state is set directly, with no load behind it, so the test needs no server and no
    // timing.
    PageWinSetBusy(view(), true);
    EXPECT_TRUE(kittest::menu_item(page_, CMD_PAGE_STOP).enabled);
    ASSERT_TRUE(kittest::choose(CMD_PAGE_STOP));
    app().run_pending();
    EXPECT_STREQ(view()->statusText, "Aborted");
    EXPECT_FALSE(kittest::menu_item(page_, CMD_PAGE_STOP).enabled);
    EXPECT_TRUE(app().boxes().boxes().empty());
}

TEST_F(MenuCommands, ShowBorderDrawsTheBarsAndTheItemThenReadsHideBorder) {
    Start();
    // The Format menu serves the page, not its fields.
    Focus(drawing());
    EXPECT_EQ(kittest::shown_menu_text(CMD_PAGE_BORDER), "Show &Border");
    ASSERT_TRUE(kittest::choose(CMD_PAGE_BORDER));
    app().run_pending();
    EXPECT_TRUE(view()->flags & VIEW_SHOW_BARS);
    EXPECT_EQ(kittest::shown_menu_text(CMD_PAGE_BORDER), "Hide &Border");
    ASSERT_TRUE(kittest::choose(CMD_PAGE_BORDER));
    app().run_pending();
    EXPECT_FALSE(view()->flags & VIEW_SHOW_BARS);
    EXPECT_EQ(kittest::shown_menu_text(CMD_PAGE_BORDER), "Show &Border");
}

TEST_F(MenuCommands, CtrlWReachesThePagesKeysOnlyWhileThePageHasTheFocus) {
    Start();
    Focus(drawing());
    kittest::type_text(drawing(), "one two");
    app().run_pending();
    Key(drawing(), Qt::Key_W, Qt::ControlModifier);
    // Kept for the second half of the test, where the same element shows that Ctrl+W in the
    // location field left the page alone.
    Elem* para = view()->doc->root;
    ASSERT_TRUE(para);
    // The text is read by its length, 4 here: "one two" has 7 characters and the word taken away
    // has 3.
    EXPECT_EQ(std::string(para->text, size_t(para->length)), "one ") << "the word before the caret is deleted";
    // What it deletes it copies first.
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "two");
    EXPECT_TRUE(Notes().empty());
    WINDOW location = field(PAGE_CTL_LOCATION);
    Focus(location);
    std::string shown = kittest::text(location);
    // The count is compared rather than expected to be zero, so earlier beeps do not matter; the
    // key in the field must add none.
    long beeps = kittest::beeps();
    Key(location, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(kittest::beeps(), beeps);
    EXPECT_EQ(kittest::text(location), shown);
    EXPECT_EQ(std::string(para->text, size_t(para->length)), "one ");
    EXPECT_TRUE(app().boxes().boxes().empty());
}

// The title is an edit field: the keys work at its selection.
TEST_F(MenuCommands, CutCopyAndPasteKeysWorkAtTheTitleFieldsSelection) {
    Start();
    WINDOW title = field(PAGE_CTL_TITLE);
    Focus(title);
    // Positions 9 to 14 hold "birds"; the end is one past the last character selected.
    Show(title, "Notes on birds", 9, 14);
    Key(title, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "birds");
    EXPECT_EQ(kittest::text(title), "Notes on birds");

    Show(title, "Notes on birds", 0, 6);
    Key(title, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "Notes ");
    EXPECT_EQ(kittest::text(title), "on birds");
    EXPECT_EQ(Caret(title), 0);

    // Pastes what the cut above left on the clipboard: "Notes " goes in at 3, and its 6 characters
    // put the caret at 9.
    Show(title, "on birds", 3, 3);
    Key(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(kittest::text(title), "on Notes birds");
    EXPECT_EQ(Caret(title), 9);
    EXPECT_EQ(kittest::focused(), title);
    EXPECT_TRUE(app().boxes().boxes().empty());
}

// The location is a list-edit field: the keys take its whole text.
TEST_F(MenuCommands, CutCopyAndPasteKeysTakeTheLocationFieldWhole) {
    Start();
    WINDOW location = field(PAGE_CTL_LOCATION);
    Focus(location);
    // Only "host" is selected, yet the copy below must bring the whole URL.
    Show(location, "http://host.example/a.html", 7, 11);
    Key(location, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "http://host.example/a.html");
    Key(location, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(kittest::text(location), "");
    kittest::clipboard_set({{"text/plain", "http://other.example/"}});
    // The caret stands at the end of "typed", so a paste at the caret would give both texts
    // joined. The URL alone, with the caret after its 21 characters, shows that the old text was
    // replaced.
    Show(location, "typed", 5, 5);
    Key(location, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(kittest::text(location), "http://other.example/");
    EXPECT_EQ(Caret(location), 21);
    EXPECT_TRUE(app().boxes().boxes().empty());
}

TEST_F(MenuCommands, PasteKeysTakeALinksURLAndKeepTheFieldWithinItsLimit) {
    Start();
    WINDOW title = field(PAGE_CTL_TITLE);
    Focus(title);
    // Ctrl+V and Paste URL's Ctrl+Shift+V paste alike.
    for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        std::string block = std::string("Linked") + '\0' + "http://linked.example/" + '\0';
        // Plain text is offered beside the link with other words, so the result tells which of the
        // two was taken.
        kittest::clipboard_set({{LINK_TYPE, block}, {"text/plain", "other"}});
        Show(title, "", 0, 0);
        Key(title, Qt::Key_V, keys);
        EXPECT_EQ(kittest::text(title), "http://linked.example/");

        kittest::clipboard_set({{"text/plain", std::string(600, 'p')}});
        // The caret stands after "before ", 7 characters. Of the 600 pasted, 492 fit up to the
        // limit of 499, and "after" no longer appears.
        Show(title, "before after", 7, 7);
        Key(title, Qt::Key_V, keys);
        std::string shown = kittest::text(title);
        EXPECT_EQ(shown.size(), FIELD_LIMIT);
        EXPECT_EQ(shown.substr(0, 7), "before ");
        // From position 7 to the end there is nothing but pasted text.
        EXPECT_EQ(shown.find_first_not_of('p', 7), std::string::npos);
        EXPECT_EQ(Caret(title), static_cast<int>(FIELD_LIMIT));
    }
    EXPECT_TRUE(app().boxes().boxes().empty());
}

TEST_F(MenuCommands, APasteOnThePageGoesInAndGivesTheInputBackToThePage) {
    Start();
    Focus(drawing());
    // The focus moves from the drawing to the page window itself, so the last check can show that
    // the paste moved it back.
    Focus(page_);
    kittest::clipboard_set({{"text/plain", "pasted"}});
    Key(page_, Qt::Key_V, Qt::ControlModifier);
    Elem* para = view()->doc->root;
    ASSERT_TRUE(para);
    EXPECT_EQ(std::string(para->text, size_t(para->length)), "pasted");
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(kittest::focused(), drawing());
}

TEST_F(MenuCommands, CopyURLPutsThePagesLinkAndHeadsTheRecentLinksAndAnUntitledPageGivesTheNote) {
    Start();
    // Known text on the clipboard, to show that the refused copy leaves it as it was.
    kittest::clipboard_set({{"text/plain", "kept"}});
    Focus(drawing());
    Key(drawing(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Notes(), std::vector<std::string>{UNSAVED_NOTE});
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "kept");
    EXPECT_EQ(ClipRecentLinkCount(), 0);

    const char url[] = "http://host.example/saved.html";
    // A page with a title and a URL is built from bytes in memory, so nothing is fetched. The
    // parsed form is freed once the Doc has been filled from it, and DOC_LOADED is set by hand
    // because no load runs to set it.
    HtmlDoc* parsed = HtmlParseBytes("<html><head><title>Saved page</title></head><body><p>x</p></body></html>", url);
    Doc* doc = DocCreate(url, nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags |= DOC_LOADED;
    WINDOW saved = PageWinOpen(doc);
    app().run_pending();
    ASSERT_TRUE(saved);
    Focus(PageWinViewOf(saved)->viewWindow);
    Key(PageWinViewOf(saved)->viewWindow, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), url);
    EXPECT_EQ(kittest::clipboard_data(LINK_TYPE), std::string("Saved page") + '\0' + url + '\0');
    EXPECT_EQ(ClipRecentLinkCount(), 1);
    EXPECT_STREQ(ClipLinkURLByTitle("Saved page"), url);
    // Still the one note from the untitled page; copying the saved page's link added none.
    EXPECT_EQ(Notes().size(), 1u);
}

TEST_F(MenuCommands, ShortMenusShowTheirBarsAndTheirDeleteItemsWorkAsTheFullOnes) {
    Start(1);
    EXPECT_EQ(kittest::menu_bar(page_), MENU_BAR_PAGE_SHORT);
    EXPECT_EQ(kittest::shown_menu_owner(), page_);
    // The full menu's Delete item is missing from the short bar, which has an item with an id of
    // its own.
    EXPECT_FALSE(kittest::menu_item(page_, CMD_PAGE_DELETE).exists);
    std::vector<std::string> titles;
    ASSERT_TRUE(kittest::choose(CMD_PAGE_SHORT_DELETE));
    app().run_pending();
    // The title is read while the chooser is up; it is then cancelled, so that the pages can be
    // closed and the task window's item tried.
    titles.push_back(kittest::text(testsupport::ChooserShown()));
    kittest::click(xvt_win_get_ctl(testsupport::ChooserShown(), CHOOSER_CANCEL));
    CloseAllPages();
    EXPECT_EQ(kittest::menu_bar(app().task()), MENU_BAR_TASK_SHORT);
    EXPECT_EQ(kittest::shown_menu_owner(), app().task());
    EXPECT_FALSE(kittest::menu_item(app().task(), CMD_TASK_DELETE).exists);
    ASSERT_TRUE(kittest::choose(CMD_TASK_SHORT_DELETE));
    app().run_pending();
    titles.push_back(kittest::text(testsupport::ChooserShown()));
    kittest::click(xvt_win_get_ctl(testsupport::ChooserShown(), CHOOSER_CANCEL));
    // Each opens the Delete chooser.
    EXPECT_EQ(titles, (std::vector<std::string>{"Delete", "Delete"}));
    EXPECT_TRUE(Notes().empty());
}

TEST_F(MenuCommands, ExitFromAPageWindowEndsTheProgram) {
    Start();
    ASSERT_TRUE(kittest::choose(CMD_PAGE_EXIT));
    app().run_pending();
    // The program is given one tick after the choice before it is expected to be gone.
    app().advance(TICK_MILLIS);
    EXPECT_TRUE(app().destroyed());
    EXPECT_TRUE(app().boxes().boxes().empty());
}

TEST_F(MenuCommands, ExitFromTheTaskWindowEndsTheProgram) {
    Start();
    // With no page left the task window's bar is the one shown, and its own Exit item can be
    // chosen.
    CloseAllPages();
    ASSERT_TRUE(kittest::choose(CMD_TASK_EXIT));
    app().run_pending();
    app().advance(TICK_MILLIS);
    EXPECT_TRUE(app().destroyed());
}

}  // namespace
