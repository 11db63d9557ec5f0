/*
 * Tests the page window on its own: a fixture parses HTML into a Doc, opens a window on it and
 * sends mouse, key and focus events straight to the window, its drawing child or its toolbar
 * buttons. Results are read back from the PageView, the menu items, the button states, the
 * recorded draws and the pixels. Posted work needs run_pending, and timers need advance, before
 * their effects can be checked. Flags changed by hand show only after the matching PageWin update
 * call or a new event.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/lhtml/parser.h"
#include "res/menus.h"
#include "tests/support/htmldump.h"
#include "tests/support/questions.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/shell/prefshome.h"
#include "view/services.h"

namespace {

// A loaded page in its own page window.
struct Page {
    Doc* doc = nullptr;
    WINDOW win = NULL_WIN;
    // Looked up anew at each call, because following a link gives the window another PageView. A
    // test that keeps the old pointer can compare it with this one.
    PageView* view() const { return PageWinViewOf(win); }
    WINDOW drawing() const { return view()->viewWindow; }
    WINDOW status() const { return view()->statusWindow; }
};

// Builds a Doc as if it had been fetched: the HTML is parsed, copied into the Doc, and the parse
// tree freed. DOC_LOADED is added to whatever flags are given; passing 0 makes a page that is
// loaded but not editable.
Doc* LoadedDoc(const char* url, const std::string& html, uint16_t flags = DOC_EDITABLE) {
    HtmlDoc* parsed = HtmlParseBytes(html, url);
    Doc* doc = DocCreate(url, nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags |= uint16_t(DOC_LOADED | flags);
    return doc;
}

// Each test gets a fresh home and App, and TearDown closes what Open has opened. A window opened
// in another way has to be added to opened or destroyed by the test itself.
class PageWinTest : public ::testing::Test {
protected:
    void SetUp() override { ResRegisterAll(); }
    void TearDown() override {
        // A test may have closed its window already, so only handles still valid are destroyed.
        // The queue runs before DocReset, so that events left by the closing windows are handled
        // while the documents still exist.
        for (WINDOW w : opened)
            if (kittest::valid(w)) xvt_vobj_destroy(w);
        app.run_pending();
        DocReset();
        // This pointer is global and would otherwise carry a record of this test's window into the
        // next test.
        CurrentWinRecord = nullptr;
    }
    // Pending events run before the page is returned, so the first layout and painting are done
    // and a test can record draws without seeing them. The default page has two paragraphs, "one"
    // and "two".
    Page Open(const char* url = "/tmp/page.htm", uint16_t flags = DOC_EDITABLE,
              const std::string& html = "<html><head><title>A page</title></head><body><p>one</p><p>two</p></body></html>") {
        Page page;
        page.doc = LoadedDoc(url, html, flags);
        page.win = PageWinOpen(page.doc);
        opened.push_back(page.win);
        app.run_pending();
        return page;
    }
    // A click of the left button at a point of the drawing child.
    void Click(WINDOW drawing, short v, short h, bool control = false) {
        kittest::send(drawing, kittest::mouse_event(E_MOUSE_DOWN, v, h, MOUSE_LEFT, false, control));
        kittest::send(drawing, kittest::mouse_event(E_MOUSE_UP, v, h, MOUSE_LEFT, false, control));
    }
    // Declared ahead of app, so it is constructed first and destroyed last.
    shelltest::PrefsHome home;
    kittest::App app;
    std::vector<WINDOW> opened;
};

// The flag is read from the start position alone; the end is not looked at.
bool Collapsed(const PageView* view) { return view->selection.start.flags & POS_COLLAPSED; }

// VParas for the page's Elems, as a layout would give them, in place of
// those the window's own layout made.
void Paras(PageView* view) {
    // The old list goes first, since view->root is about to point at new records. The link pointer
    // then appends in document order without a special case for the first one. Only elem and the
    // links between records are written; the other fields, and next in the last record, stay as
    // myalloc returns them.
    ViewFreeVParaList(view->root, false);
    view->root = nullptr;
    VPara** link = &view->root;
    for (Elem* e = view->doc->root; e; e = e->next) {
        auto* vpara = static_cast<VPara*>(myalloc(sizeof(VPara)));
        vpara->elem = e;
        *link = vpara;
        link = &vpara->next;
    }
}

TEST_F(PageWinTest, OpenedWindowHasStatusLineDrawingChildAndToolsRecord) {
    Page page = Open();
    ASSERT_TRUE(page.win);
    PageView* view = page.view();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(WinIsRegistered(page.win));
    EXPECT_NE(view->tools, nullptr);
    EXPECT_TRUE(page.drawing());
    EXPECT_TRUE(page.status());
    // The lookup accepts the child windows as well as the page window, and all three lead to the
    // same view.
    EXPECT_EQ(PageWinViewOf(page.drawing()), view);
    EXPECT_EQ(PageWinViewOf(page.status()), view);
    EXPECT_EQ(kittest::text(page.win), "A page");
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(page.win, PAGE_CTL_TITLE)), "A page");
    EXPECT_EQ(kittest::text(xvt_win_get_ctl(page.win, PAGE_CTL_LOCATION)), "/tmp/page.htm");
    // The first busy call went through: the fresh counter said busy.
    EXPECT_EQ(view->tools->busy, -1);
    RCT status, drawing;
    xvt_vobj_get_outer_rect(page.status(), &status);
    xvt_vobj_get_outer_rect(page.drawing(), &drawing);
    EXPECT_EQ(status.bottom - status.top, PAGE_STATUS_HEIGHT);
    EXPECT_EQ(status.left, drawing.left);
}

// The header's lower edge is found from the height of the title row, which is at least 32. With a
// row of 32 the grey ends at y 84, the dark band takes 85 and 86, and 88 is past it.
TEST_F(PageWinTest, HeaderBandsAndIconPixels) {
    Page page = Open("/tmp/new.htm", DOC_EDITABLE | DOC_IS_NEW);
    // The whole window is painted again, so the pixels read below come from one complete painting.
    xvt_dwin_invalidate_rect(page.win, nullptr);
    app.run_pending();
    RCT title;
    xvt_vobj_get_outer_rect(xvt_win_get_ctl(page.win, PAGE_CTL_TITLE), &title);
    int row = std::max(title.bottom - title.top, 32);
    int x = 300;
    EXPECT_EQ(kittest::pixel(page.win, x, row + 52), 0xC0C0C0u);
    EXPECT_EQ(kittest::pixel(page.win, x, row + 53), 0x404040u);
    EXPECT_EQ(kittest::pixel(page.win, x, row + 54), 0x404040u);
    EXPECT_NE(kittest::pixel(page.win, x, row + 56), 0x404040u);
    // The icon: black outline pixels inside its box, none just outside.
    bool black = false;
    // One black pixel anywhere in the 32 by 32 box is enough. The check holds for the place of the
    // icon, not for its shape.
    for (int y = 50; y < 82; ++y)
        for (int ix = 8; ix < 40; ++ix) black = black || kittest::pixel(page.win, ix, y) == 0;
    EXPECT_TRUE(black);
    EXPECT_EQ(kittest::pixel(page.win, 6, 60), 0xC0C0C0u);
}

// The status line compares the new text with the one shown and draws from the first character that
// differs. An equal text draws nothing at all.
TEST_F(PageWinTest, StatusLineDrawsOnlyTheChangedTail) {
    Page page = Open();
    PageView* view = page.view();
    PageWinSetStatus(view, "Loading page");
    app.record_draws(page.status());
    PageWinSetStatus(view, "Loading page");
    EXPECT_TRUE(app.draws().empty());
    // The first text is 250 letters a, the second 199 of them and then a b. They part at the 200th
    // character, which the comparison no longer reaches.
    std::string long1(250, 'a'), long2 = std::string(199, 'a') + "b";
    PageWinSetStatus(view, long1.c_str());
    app.clear_draws();
    PageWinSetStatus(view, long2.c_str());
    EXPECT_TRUE(app.draws().empty()) << "texts agreeing in 199 characters are equal";
    PageWinSetStatus(view, "Loading page");
    app.clear_draws();
    PageWinSetStatus(view, "Loading pictures");
    // "Loading page" and "Loading pictures" share the nine characters "Loading p", so drawing
    // starts after their width and only "ictures" is drawn.
    int head = xvt_dwin_get_text_width(page.status(), "Loading p", 9);
    bool drawn = false;
    // Draw calls of other kinds may be recorded too and are passed over. The drawn flag makes the
    // test fail if no text was drawn, when the checks inside the loop would never run.
    for (const kittest::DrawCall& call : app.draws())
        if (call.call == "draw_text") {
            EXPECT_EQ(call.text, "ictures");
            EXPECT_EQ(call.args.at(0), STATUS_TEXT_LEFT + head);
            drawn = true;
        }
    EXPECT_TRUE(drawn);
    EXPECT_STREQ(view->statusText, "Loading pictures");
}

TEST_F(PageWinTest, PageStateTexts) {
    // An editable page has no text. Being locked, failed or a picture page each shows its own text
    // even though the editable flag is set.
    struct Case {
        uint16_t flags;
        uint16_t flags2;
        const char* text;
    } cases[] = {
        {DOC_EDITABLE, 0, ""},
        {0, 0, "This is a read only page."},
        {DOC_EDITABLE | DOC_LOCKED, 0, "This is temporarily locked."},
        {DOC_EDITABLE | DOC_FAILED, 0, "This is not a normal page."},
        {DOC_EDITABLE, DOC2_IMAGE_PAGE, "This is not a normal page."},
    };
    Page page = Open();
    for (const Case& c : cases) {
        // Both flag words are assigned, not added to, so no case inherits a flag from the one
        // before it.
        page.doc->flags = uint16_t(DOC_LOADED | c.flags);
        page.doc->flags2 = c.flags2;
        PageWinShowPageState(page.view());
        EXPECT_STREQ(page.view()->statusText, c.text);
    }
    page.doc->flags = DOC_LOADED | DOC_EDITABLE | DOC_JUST_CREATED;
    page.doc->flags2 = 0;
    PageWinShowPageState(page.view());
    EXPECT_STREQ(page.view()->statusText, "Created");
    // "Created" is shown once: the second call finds an ordinary editable page and empties the
    // line.
    PageWinShowPageState(page.view());
    EXPECT_STREQ(page.view()->statusText, "");
}

// Stop's button and its menu item follow the busy state together. Setting a state that already
// holds must not draw the button again, which would flicker.
TEST_F(PageWinTest, BusyTwiceChangesStopOnce) {
    Page page = Open();
    WINDOW stop = toolbar_get_ctl_window(xvtcm_get_ctl_window(page.win, PAGE_CTL_TOOLBAR), PAGE_BUTTON_STOP);
    ASSERT_TRUE(stop);
    EXPECT_EQ(xvtcm_picbutton_get_state(stop), PB_DISABLED);
    app.record_draws(stop);
    PageWinSetBusy(page.view(), true);
    size_t once = app.draws().size();
    PageWinSetBusy(page.view(), true);
    EXPECT_EQ(app.draws().size(), once);
    EXPECT_EQ(xvtcm_picbutton_get_state(stop), PB_UP);
    EXPECT_TRUE(kittest::menu_item(page.win, CMD_PAGE_STOP).enabled);
    // One call with false ends the busy state although true was set twice, so the calls need not
    // be paired.
    PageWinSetBusy(page.view(), false);
    EXPECT_EQ(xvtcm_picbutton_get_state(stop), PB_DISABLED);
    EXPECT_FALSE(kittest::menu_item(page.win, CMD_PAGE_STOP).enabled);
}

// The names belong to button ids, not to places in the toolbar: 43 is "Reload" wherever it stands.
TEST_F(PageWinTest, ToolButtonHoverNamesGoByButtonId) {
    Page page = Open();
    PageWinActivate(page.win);
    WINDOW toolbar = xvtcm_get_ctl_window(page.win, PAGE_CTL_TOOLBAR);
    struct Case {
        long id;
        const char* name;
    } cases[] = {{1, "Cut"},           {2, "Copy"},          {3, "Paste"},      {17, "Copy URL"},
                 {18, "Paste URL"},    {41, "Search Server"}, {42, "Peli Links"}, {43, "Reload"},
                 {20, "Back"},         {21, "Forward"},      {22, "Abort Communication"}};
    for (const Case& c : cases) {
        WINDOW button = toolbar_get_ctl_window(toolbar, c.id);
        ASSERT_TRUE(button) << c.id;
        // The point is in the button's own coordinates, as the event goes to the button's window
        // and not to the toolbar.
        kittest::send(button, kittest::mouse_event(E_MOUSE_MOVE, 10, 10));
        EXPECT_STREQ(page.view()->statusText, c.name) << c.id;
        // This flag marks the text as a button's name, as opposed to the page state or a load's
        // progress.
        EXPECT_TRUE(page.view()->state & VIEW_STATE_TOOL_TEXT);
    }
    // Over the bare toolbar the page state comes back.
    kittest::send(toolbar, kittest::mouse_event(E_MOUSE_MOVE, 10, 600));
    EXPECT_STREQ(page.view()->statusText, "");
}

TEST_F(PageWinTest, ToolButtonRunsOnlyOnAReleaseInside) {
    Page page = Open();
    WINDOW toolbar = xvtcm_get_ctl_window(page.win, PAGE_CTL_TOOLBAR);
    WINDOW stop = toolbar_get_ctl_window(toolbar, PAGE_BUTTON_STOP);
    // Stop is disabled while nothing loads, so the page is made busy to let the button take a
    // press.
    PageWinSetBusy(page.view(), true);
    PageWinSetStatus(page.view(), "x");
    // Pressed, dragged out past 35 by 35, released: nothing.
    kittest::send(stop, kittest::mouse_event(E_MOUSE_DOWN, 10, 10));
    EXPECT_EQ(xvtcm_picbutton_get_state(stop), PB_DOWN);
    // Points 0 to 34 lie inside the button and 35 is the first outside. The button comes up as
    // soon as the pointer leaves, before the release.
    kittest::send(stop, kittest::mouse_event(E_MOUSE_MOVE, 10, 35));
    EXPECT_EQ(xvtcm_picbutton_get_state(stop), PB_UP);
    kittest::send(stop, kittest::mouse_event(E_MOUSE_UP, 10, 35));
    // A command queued by mistake would run here and replace the "x".
    app.run_pending();
    EXPECT_STREQ(page.view()->statusText, "x");
    // Pressed and released inside: Stop runs once.
    kittest::send(stop, kittest::mouse_event(E_MOUSE_DOWN, 10, 10));
    // 34, 34 is the last point inside, so this release counts.
    kittest::send(stop, kittest::mouse_event(E_MOUSE_UP, 34, 34));
    app.run_pending();
    EXPECT_STREQ(page.view()->statusText, "Aborted");
    EXPECT_EQ(xvtcm_picbutton_get_state(stop), PB_DISABLED) << "no load remains";
    // A disabled button takes no press.
    PageWinSetStatus(page.view(), "y");
    kittest::send(stop, kittest::mouse_event(E_MOUSE_DOWN, 10, 10));
    EXPECT_EQ(xvtcm_picbutton_get_state(stop), PB_DISABLED);
    kittest::send(stop, kittest::mouse_event(E_MOUSE_UP, 10, 10));
    app.run_pending();
    EXPECT_STREQ(page.view()->statusText, "y");
}

// Paste URL is enabled by the format on the clipboard, not by its text. The clipboard is looked at
// when the menus are updated, hence the second update after the data is put there.
TEST_F(PageWinTest, PasteUrlFollowsTheLinkFormat) {
    Page page = Open();
    WINDOW paste = toolbar_get_ctl_window(xvtcm_get_ctl_window(page.win, PAGE_CTL_TOOLBAR), PAGE_BUTTON_PASTE_URL);
    kittest::clipboard_clear();
    PageWinUpdateMenus(page.view(), true);
    EXPECT_FALSE(kittest::menu_item(page.win, CMD_PASTE_URL).enabled);
    EXPECT_EQ(xvtcm_picbutton_get_state(paste), PB_DISABLED);
    ASSERT_TRUE(xvt_cb_open(TRUE));
    const char link[] = "http://example.org/";
    // The size is that of the array, so the closing zero byte goes along: 20 bytes for 19
    // characters.
    xvt_cb_put_data(CB_APPL, "LINK", sizeof link, link);
    xvt_cb_close();
    PageWinUpdateMenus(page.view(), true);
    EXPECT_TRUE(kittest::menu_item(page.win, CMD_PASTE_URL).enabled);
    EXPECT_EQ(xvtcm_picbutton_get_state(paste), PB_UP);
}

TEST_F(PageWinTest, BackStaysDisabledOnALockedPageWithHistory) {
    Page page = Open();
    PageView* view = page.view();
    // A second view of the same page stands in for an earlier one. It is linked in both
    // directions, as history is a doubly linked list; this view has nothing ahead of it, so
    // Forward stays disabled.
    PageView* older = PageWinCreateView(page.doc);
    view->historyBack = older;
    older->historyForward = view;
    PageWinUpdateNavButtons(view);
    WINDOW toolbar = xvtcm_get_ctl_window(page.win, PAGE_CTL_TOOLBAR);
    EXPECT_TRUE(kittest::menu_item(page.win, CMD_PAGE_BACK).enabled);
    EXPECT_EQ(xvtcm_picbutton_get_state(toolbar_get_ctl_window(toolbar, PAGE_BUTTON_BACK)), PB_UP);
    EXPECT_FALSE(kittest::menu_item(page.win, CMD_PAGE_FORWARD).enabled);
    // The history is still there; the lock alone disables Back, both in the menu and on the
    // toolbar.
    page.doc->flags |= DOC_LOCKED;
    PageWinUpdateNavButtons(view);
    EXPECT_FALSE(kittest::menu_item(page.win, CMD_PAGE_BACK).enabled);
    EXPECT_EQ(xvtcm_picbutton_get_state(toolbar_get_ctl_window(toolbar, PAGE_BUTTON_BACK)), PB_DISABLED);
}

// The item names what choosing it will do, so it reads Hide while the bars are shown.
TEST_F(PageWinTest, BorderItemReadsShowOrHide) {
    Page page = Open();
    PageView* view = page.view();
    view->flags |= VIEW_SHOW_BARS;
    PageWinUpdateMenus(view, true);
    EXPECT_EQ(kittest::menu_item(page.win, CMD_PAGE_BORDER).text, "Hide &Border");
    view->flags &= uint16_t(~VIEW_SHOW_BARS);
    PageWinUpdateMenus(view, true);
    EXPECT_EQ(kittest::menu_item(page.win, CMD_PAGE_BORDER).text, "Show &Border");
}

// With the focus in the location field only commands that suit a text field stay enabled, Select
// All among them. Back on the page, the page's own commands return.
TEST_F(PageWinTest, FocusInLocationFieldSwitchesTheEditMenus) {
    Page page = Open();
    WINDOW location = xvt_win_get_ctl(page.win, PAGE_CTL_LOCATION);
    // The page has the focus first, so that going to the field is a real change of focus.
    kittest::focus(page.drawing());
    app.run_pending();
    PageWinCheckFocus(page.view());
    kittest::focus(location);
    app.run_pending();
    PageWinSyncFocus(location);
    EXPECT_TRUE(kittest::menu_item(page.win, CMD_PAGE_SELECT_ALL).enabled);
    for (long tag : {32026L, 1134L, 1140L, 1141L, 1106L, 1015L})
        EXPECT_FALSE(kittest::menu_item(page.win, tag).enabled) << tag;
    kittest::focus(page.drawing());
    app.run_pending();
    PageWinCheckFocus(page.view());
    for (long tag : {1138L, 1140L, 1106L, 1015L}) EXPECT_TRUE(kittest::menu_item(page.win, tag).enabled) << tag;
    EXPECT_FALSE(kittest::menu_item(page.win, 32026L).enabled) << "the page has no undo record";
}

// No PageWinCheckFocus is called here: the focus event by itself has to enable the menus of a
// window that was opened without the focus.
TEST_F(PageWinTest, AWindowOpenedBeforeThePageHadTheFocusGetsItsEditMenusWithTheFocus) {
    Page page = Open();
    kittest::focus(page.drawing());
    app.run_pending();
    for (long tag : {1106L, 1015L, 1140L}) EXPECT_TRUE(kittest::menu_item(page.win, tag).enabled) << tag;
}

// At h 100, three clicks select the paragraph and four the whole page. At h 10 each step comes one
// click sooner: two for the paragraph, three for everything.
TEST_F(PageWinTest, QuickClicksCountAndSelect) {
    enum Kind { PARAGRAPH, ALL };
    struct Case {
        int clicks;
        short h;
        Kind kind;
    } cases[] = {{3, 100, PARAGRAPH}, {4, 100, ALL}, {2, 10, PARAGRAPH}, {3, 10, ALL}};
    for (const Case& c : cases) {
        // Each case opens its own page, so its click count starts at zero.
        Page page = Open();
        Paras(page.view());
        for (int i = 0; i < c.clicks; ++i) Click(page.drawing(), 40, c.h);
        const Selection& s = page.view()->selection;
        EXPECT_FALSE(Collapsed(page.view())) << c.clicks << " at " << c.h;
        if (c.kind == ALL) {
            // From before everything.
            EXPECT_EQ(s.start.vpara, nullptr);
        } else {
            ASSERT_NE(s.start.vpara, nullptr);
            EXPECT_EQ(s.start.vpara, s.end.vpara);
            EXPECT_EQ(s.start.offset, 0);
            EXPECT_EQ(s.end.offset, s.end.vpara->elem->length);
        }
    }
}

// The count sits in the view's flags just above the lowest bit, which is why it is shifted down by
// one before each comparison. It goes up at the press, reaches 7, and the eighth press brings it
// back to 0.
TEST_F(PageWinTest, ClickCountWrapsAndEndsAfterTheClickWindow) {
    Page page = Open();
    PageView* view = page.view();
    for (int i = 0; i < 7; ++i) Click(page.drawing(), 40, 100);
    EXPECT_EQ((view->flags & VIEW_CLICK_COUNT) >> 1, 7);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_DOWN, 40, 100));
    EXPECT_EQ((view->flags & VIEW_CLICK_COUNT) >> 1, 0);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_UP, 40, 100));
    Click(page.drawing(), 40, 100);
    EXPECT_EQ((view->flags & VIEW_CLICK_COUNT) >> 1, 1);
    // Ten milliseconds past the click window the timer has fired: the count is cleared, the
    // timer's id is 0, and the next press is a first click again.
    app.advance(PAGE_CLICK_MS + 10);
    EXPECT_EQ((view->flags & VIEW_CLICK_COUNT) >> 1, 0);
    EXPECT_EQ(view->clickTimer, 0);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_DOWN, 40, 100));
    EXPECT_EQ((view->flags & VIEW_CLICK_COUNT) >> 1, 1);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_UP, 40, 100));
}

// The pointer may wander a little during a click. A press at 100 released at 105 is still a click,
// while one released at 106 is a drag.
TEST_F(PageWinTest, ReleaseFivePixelsAwayClicksSixDrags) {
    struct Case {
        short dh;
        bool click;
    } cases[] = {{5, true}, {6, false}};
    for (const Case& c : cases) {
        Page page = Open();
        PageView* view = page.view();
        kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_DOWN, 40, 100));
        kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_UP, 40, short(100 + c.dh)));
        // A click restarts the click window; a drag ends the count.
        EXPECT_EQ(view->clickTimer != 0, c.click) << c.dh;
        EXPECT_EQ((view->flags & VIEW_CLICK_COUNT) >> 1, c.click ? 1 : 0) << c.dh;
    }
}

TEST_F(PageWinTest, SelectionDroppedSixAwayInsideCollapsesAtTheDropPoint) {
    Page page = Open();
    PageView* view = page.view();
    Selection& s = view->selection;
    // The cleared positions also drop the collapsed flag, so the two x values below span a real
    // selection from 50 to 200. The press at 100 and the drop at 106 both fall within it.
    s.start = TextPos{};
    s.end = TextPos{};
    s.start.y = s.end.y = 30;
    s.start.lineAscent = s.end.lineAscent = 12;
    s.start.lineDescent = s.end.lineDescent = 4;
    s.start.x = 50;
    s.end.x = 200;
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_DOWN, 35, 100));
    EXPECT_TRUE(view->flags & VIEW_DRAGGING);
    // Six pixels are too far for a click, so this is a true drop, but one inside the text being
    // dragged. Nothing can move there, and the selection gives way to a caret.
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_UP, 35, 106));
    EXPECT_FALSE(view->flags & VIEW_DRAGGING);
    EXPECT_TRUE(Collapsed(view));
    // Where a click at the drop point puts the caret.
    TextPos there{};
    // Mouse points are relative to the window and text positions to the page, so the scroll
    // origins are added before the lookup.
    there.y = 35 + view->yOrigin;
    there.x = 106 + view->xOrigin;
    ViewPointToPosition(view, &there, true);
    EXPECT_EQ(view->caret.vpara, there.vpara);
    EXPECT_EQ(view->caret.offset, there.offset);
    EXPECT_EQ(view->caret.x, there.x);
    EXPECT_EQ(view->caret.y, there.y);
}

TEST_F(PageWinTest, ControlClickOnALinkDoesNotArmIt) {
    Page page = Open();
    PageView* view = page.view();
    // The link covers h 80 to 160 and v 30 to 46, so the clicks at 40, 100 land on it.
    ViewAddHotspot(view, "/tmp/other.htm", "other.htm", nullptr, nullptr, 0, 80, 160, 30, 46);
    // Open and changed: shown without a request.
    Doc* other = LoadedDoc("/tmp/other.htm", "<title>Other</title><p>x</p>", DOC_EDITABLE | DOC_MODIFIED);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_DOWN, 40, 100, MOUSE_LEFT, false, true));
    EXPECT_EQ(view->armedLink, nullptr);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_UP, 40, 100, MOUSE_LEFT, false, true));
    EXPECT_EQ(page.view()->doc, page.doc);
    // The control click has started the click window. Letting it run out makes the next press a
    // first click, not the second of a pair.
    app.advance(PAGE_CLICK_MS + 10);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_DOWN, 40, 100));
    ASSERT_NE(view->armedLink, nullptr);
    EXPECT_STREQ(view->statusText, "Follow Link.../tmp/other.htm");
    EXPECT_EQ(kittest::cursor(page.drawing()), 1400);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_UP, 40, 100));
    app.run_pending();
    // The window now has a new view for the linked page, and the old view is kept behind it as
    // history.
    EXPECT_EQ(page.view()->doc, other);
    EXPECT_EQ(page.view()->historyBack, view);
}

// The pointer is a text beam only where typing is possible. A locked page and a read only page
// both show the arrow, and a link has a shape of its own.
TEST_F(PageWinTest, PointerShapes) {
    Page page = Open();
    PageView* view = page.view();
    PageWinUpdateCursor(view);
    EXPECT_EQ(kittest::cursor(page.drawing()), CURSOR_IBEAM);
    page.doc->flags |= DOC_LOCKED;
    PageWinUpdateCursor(view);
    EXPECT_EQ(kittest::cursor(page.drawing()), CURSOR_ARROW);
    page.doc->flags &= uint16_t(~DOC_LOCKED);
    ViewAddHotspot(view, "/tmp/other.htm", "other.htm", nullptr, nullptr, 0, 80, 160, 30, 46);
    // Mouse moves choose the shape by themselves; only the flag changes need the explicit update.
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_MOVE, 40, 100));
    EXPECT_EQ(kittest::cursor(page.drawing()), CURSOR_LINK);
    kittest::send(page.drawing(), kittest::mouse_event(E_MOUSE_MOVE, 100, 300));
    EXPECT_EQ(kittest::cursor(page.drawing()), CURSOR_IBEAM);
    page.doc->flags &= uint16_t(~DOC_EDITABLE);
    PageWinUpdateCursor(view);
    EXPECT_EQ(kittest::cursor(page.drawing()), CURSOR_ARROW);
}

TEST_F(PageWinTest, KeysOfThePage) {
    Page page = Open();
    kittest::focus(page.drawing());
    app.run_pending();
    // The counter may already hold beeps from earlier on, so the checks look at the difference.
    long beeps = kittest::beeps();
    kittest::send(page.drawing(), kittest::char_event(7, false, true));
    EXPECT_EQ(kittest::beeps(), beeps + 1) << "a control key no command takes beeps";
    kittest::send(page.drawing(), kittest::char_event(K_FIND));
    app.run_pending();
    EXPECT_TRUE(app.boxes().texts(KIT_BOX_NOTE).empty());
    WINDOW find = page.view()->tools->findDialog;
    EXPECT_TRUE(find) << "the find key opens Find / Replace";
    // This dialog is not in opened, so it is destroyed here.
    if (find) xvt_vobj_destroy(find);
    // The dialog may have taken the focus, and the next key is meant for the page.
    kittest::focus(page.drawing());
    app.run_pending();
    kittest::send(page.drawing(), kittest::char_event(K_TAB, true));
    app.run_pending();
    EXPECT_EQ(kittest::focused(), xvt_win_get_ctl(page.win, PAGE_CTL_LOCATION));
    // Webize asks for the place, starting at the page's folder.
    std::string start;
    kittest::focus(page.drawing());
    app.run_pending();
    // The answer is arranged before the key is sent, because the prompt opens and closes within
    // that send; start is checked right after it. For "/tmp/page.htm" the prompt begins at
    // "/tmp/".
    testsupport::AnswerNextPrompt(app, "", "Cancel", &start);
    kittest::send(page.drawing(), kittest::char_event(23, true, true));
    EXPECT_EQ(start, "/tmp/");
}

TEST_F(PageWinTest, EnterInTheLocationFieldLoadsItsText) {
    Page page = Open();
    // Open and changed: shown without a request.
    Doc* other = LoadedDoc("/tmp/other.htm", "<title>Other</title><p>x</p>", DOC_EDITABLE | DOC_MODIFIED);
    WINDOW location = xvt_win_get_ctl(page.win, PAGE_CTL_LOCATION);
    kittest::focus(location);
    app.run_pending();
    xvt_vobj_set_title(location, "/tmp/other.htm");
    // The key goes to the page window, which has to see that the location field has the focus and
    // load what the field holds.
    kittest::send(page.win, kittest::char_event(K_ENTER));
    app.run_pending();
    EXPECT_EQ(page.view()->doc, other);
    xvt_vobj_set_title(location, "");
    long beeps = kittest::beeps();
    // An empty field loads nothing and beeps once.
    PageWinGoFieldURL(page.win);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
}

// A wider window breaks the lines anew but keeps the VPara records, so the selection's pointers
// must be the same ones as before and not merely equal in meaning.
TEST_F(PageWinTest, WidthChangeRelaysOutKeepingTheSelection) {
    Page page = Open();
    PageView* view = page.view();
    // The layout comes before the selection, which points into the VParas it makes.
    ViewLayout(view);
    SelSelectAll(view);
    Selection before = view->selection;
    RCT outer;
    xvt_vobj_get_outer_rect(page.win, &outer);
    outer.right = short(outer.right + 80);
    xvt_vobj_move(page.win, &outer);
    app.run_pending();
    EXPECT_EQ(view->docWidth, view->clientWidth);
    EXPECT_FALSE(Collapsed(view));
    EXPECT_EQ(view->selection.start.vpara, before.start.vpara);
    EXPECT_EQ(view->selection.end.vpara, before.end.vpara);
}

TEST_F(PageWinTest, WheelNotchScrollsThreeLines) {
    Page page = Open();
    PageView* view = page.view();
    // Two short paragraphs leave nothing to scroll, so the height is raised by hand.
    view->docHeight = 2000;
    kittest::wheel(page.drawing(), PNT{40, 40}, -120);
    app.run_pending();
    // One notch of -120 moves down three lines of 13 pixels each.
    EXPECT_EQ(view->yOrigin, 39);
}

TEST_F(PageWinTest, DoubleClickOnThePageIconOpensASecondWindow) {
    // Changed and open: its second window shows it without a request.
    Page page = Open("/tmp/page.htm", DOC_EDITABLE | DOC_MODIFIED);
    size_t before = 0;
    WINDOW* wins = WinGetPageWins(nullptr);
    (void)wins;
    int count = 0;
    WinGetPageWins(&count);
    before = size_t(count);
    // The point v 60, h 20 lies within the icon's box. A double click arrives as press, release,
    // double click, release, and all four are sent, as the first press must not spoil the second.
    kittest::send(page.win, kittest::mouse_event(E_MOUSE_DOWN, 60, 20));
    kittest::send(page.win, kittest::mouse_event(E_MOUSE_UP, 60, 20));
    kittest::send(page.win, kittest::mouse_event(E_MOUSE_DBL, 60, 20));
    kittest::send(page.win, kittest::mouse_event(E_MOUSE_UP, 60, 20));
    app.run_pending();
    WINDOW* all = WinGetPageWins(&count);
    ASSERT_EQ(size_t(count), before + 1);
    // The new window is the last in the list. It did not come from Open, so it is handed to
    // TearDown here.
    opened.push_back(all[count - 1]);
    EXPECT_EQ(PageWinViewOf(all[count - 1])->doc, page.doc);
}

// The timer handler pumps events, and one of them closes its own window. After the pump the
// handler must not touch the window or its view again.
TEST_F(PageWinTest, WindowClosedWhileItsTimerPumpsEventsIsNotUsedAfter) {
    Page page = Open();
    Click(page.drawing(), 40, 100);
    ASSERT_NE(page.view()->clickTimer, 0);
    // The close waits in the queue; the timer's pump runs it.
    kittest::close_box(page.win);
    app.advance(PAGE_CLICK_MS + 10);
    EXPECT_FALSE(kittest::valid(page.win));
}

TEST_F(PageWinTest, DemonstrationPicture) {
    Page page = Open();
    PageWinSetStatus(page.view(), "Follow Link...http://example.org/");
    xvt_dwin_invalidate_rect(page.win, nullptr);
    app.run_pending();
    QImage image = kittest::grab_frame(page.win);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save("page_window.png"));
    // The result of this second save is not checked, so a machine without that folder still
    // passes.
    image.save("/work/briefs/shots/page_window.png");
}

// Test definitions of window 101: label texts whose widths differ, and a
// 24-pixel title field.
const WIN_DEF EQUAL_LABELS[] = {
    {WIN_DOC, {0, 0, 420, 600}, "Page", 101, 0, MENU_BAR_PAGE},
    {CTL_EDIT, {90, 70, 114, 596}, nullptr, 1, 0, 0},
    {CTL_TEXT, {86, 22, 106, 66}, "Abcdef", 2, 0, 0},
    {CTL_TEXT, {46, 8, 66, 66}, "Ghijkl", 4, 0, 0},
    {CTL_LISTEDIT, {50, 70, 282, 596}, nullptr, 5, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};
// Here the title's label is the wider one, while in the table above it is meant to be no wider
// than the location's. The last row, WIN_NONE, ends the list.
const WIN_DEF WIDE_TITLE[] = {
    {WIN_DOC, {0, 0, 420, 600}, "Page", 101, 0, MENU_BAR_PAGE},
    {CTL_EDIT, {90, 70, 114, 596}, nullptr, 1, 0, 0},
    {CTL_TEXT, {86, 22, 106, 66}, "A long title:", 2, 0, 0},
    {CTL_TEXT, {46, 8, 66, 66}, "Loc:", 4, 0, 0},
    {CTL_LISTEDIT, {50, 70, 282, 596}, nullptr, 5, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};

// The fields start right of the widest label: its text width, plus 4, plus 52 when the location's
// label decides or 55 when the title's does.
TEST_F(PageWinTest, FrameColumnsAndRows) {
    struct Case {
        const WIN_DEF* def;
        const char* label;
        int extra;
    } cases[] = {{EQUAL_LABELS, "Ghijkl", 52}, {WIDE_TITLE, "A long title:", 55}};
    for (const Case& c : cases) {
        const KitWinRes windows[] = {{101, c.def}};
        // The definition is registered before Open, which builds window 101 from it.
        KitResRegisterWindows(windows, 1);
        Page page = Open();
        ASSERT_TRUE(page.win);
        WINDOW title = xvt_win_get_ctl(page.win, PAGE_CTL_TITLE);
        RCT r;
        xvt_vobj_get_outer_rect(title, &r);
        int width = xvt_dwin_get_text_width(page.win, c.label, -1) + 4;
        EXPECT_EQ(r.left, width + c.extra) << c.label;
        int fieldHeight = r.bottom - r.top;
        // A field lower than 32 is centred in a row of 32. A taller one would make the row grow,
        // and the sums below would not hold.
        ASSERT_LT(fieldHeight, 32);
        int offset = (32 - fieldHeight) / 2;
        // With a field 24 high the offset is 4: the location starts at 54, the title at 54 + 32 +
        // 8 = 94, and the drawing child at 94 + 24 + 7 = 125.
        EXPECT_EQ(r.top, 50 + offset + 32 + 8);
        RCT location;
        xvt_vobj_get_outer_rect(xvt_win_get_ctl(page.win, PAGE_CTL_LOCATION), &location);
        EXPECT_EQ(location.top, 50 + offset);
        EXPECT_EQ(location.left, r.left);
        RCT drawing;
        xvt_vobj_get_outer_rect(page.drawing(), &drawing);
        EXPECT_EQ(drawing.top, r.bottom + 7);
    }
}

TEST_F(PageWinTest, TooSmallAFrameIsEnlargedAndTheChildrenStay) {
    Page page = Open();
    WINDOW title = xvt_win_get_ctl(page.win, PAGE_CTL_TITLE);
    RCT before;
    xvt_vobj_get_outer_rect(title, &before);
    RCT rct{0, 0, 60, 60};
    // A frame of 60 by 60 has no room for the header, so the call returns 0 and places no
    // children. It enlarges the window instead, and a later layout can then succeed.
    EXPECT_EQ(PageWinLayoutFrame(page.win, &rct), 0);
    RCT after;
    xvt_vobj_get_outer_rect(title, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    RCT client;
    xvt_vobj_get_client_rect(page.win, &client);
    // The enlarged window leaves at least 32 + 48 = 80 pixels below the title field.
    EXPECT_GE(client.bottom - client.top, before.bottom + 32 + 48);
}

}  // namespace
