/*
 * Drives the window registry and the services built on it with live page windows and hand-made
 * Sitebox windows, under one fixture that builds the program's state and takes it down again. A
 * typical test opens pages from HTML, calls a registry service, then reads back window handles,
 * view and document flags, or the events and drawing the test application recorded. Much of that
 * state is global, so the order of set-up and teardown matters, and a test that changes a global
 * such as the hot list window puts it back. Queued work takes effect only when the pending events
 * are run, which is why many checks follow such a call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/lhtml/parser.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "res/menus.h"
#include "res/resources.h"
#include "res/toolbars.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/shell/prefshome.h"
#include "tests/support/htmldump.h"
#include "tests/support/oncetask.h"
#include "tests/support/questions.h"
#include "tests/support/tempfolder.h"
#include "tests/support/chooserdriver.h"
#include "view/services.h"

namespace {

long TestSiteboxHandler(WINDOW win, EVENT* ev) {
    // Registration hangs on the window's own create and destroy events, so a test that destroys
    // the window also takes it out of the registry without a further call.
    if (ev->type == E_CREATE) WinRegisterSiteboxWin(win);
    if (ev->type == E_DESTROY) WinUnregisterSiteboxWin(win);
    return 0;
}

// A page window on a Doc of the HTML, as the program opens one.
struct Page {
    Doc* doc = nullptr;
    PageView* view = nullptr;
    WINDOW win = NULL_WIN;
};

// Takes the HTML through the parser into a Doc and then into a window. The parsed form is needed
// only until the Doc is filled, so it is freed at once. A failed open is reported with EXPECT
// because ASSERT can't be used in a function that returns a value.
Page OpenPage(kittest::App& app, const char* url, const std::string& html = "<P>text") {
    Page page;
    HtmlDoc* parsed = HtmlParseBytes(html, url);
    page.doc = DocCreate(url, nullptr, nullptr, nullptr);
    DocFromHtmlDoc(page.doc, parsed);
    HtmlDocFree(parsed);
    // The document is filled by hand, with no load behind it, so it is marked as loaded before the
    // window opens on it.
    page.doc->flags |= DOC_LOADED;
    page.win = PageWinOpen(page.doc);
    EXPECT_NE(page.win, NULL_WIN);
    page.view = PageWinViewOf(page.win);
    app.run_pending();
    return page;
}

// The page windows destroyed since the events were last cleared, in order.
std::vector<WINDOW> Destroyed(const kittest::App& app, const std::vector<WINDOW>& among) {
    std::vector<WINDOW> out;
    // Events of windows outside the given set, such as controls and tool windows, are passed over,
    // so a test can compare the exact order of the windows it cares about.
    for (const kittest::Event& e : app.events())
        if (e.ev.type == E_DESTROY && std::find(among.begin(), among.end(), e.win) != among.end())
            out.push_back(e.win);
    return out;
}

// A hand-made Sitebox window record of the Sitebox.
SiteboxWin SiteboxWinRecord(Sitebox* sitebox) {
    SiteboxWin record{};
    record.tag = SITEBOX_WIN_TAG;
    record.sitebox = sitebox;
    return record;
}

// A Sitebox window over the record, registered as its handler makes it.
void OpenSiteboxWin(kittest::App& app, SiteboxWin& record) {
    // A rectangle is top, left, bottom, right, so this one is 500 wide and 400 high.
    RCT rct{20, 20, 420, 520};
    // The record's address travels as the window's data, and the handle is stored back in the
    // record for the tests to compare with.
    record.window = xvt_win_create(WIN_DOC, &rct, "sitebox", 0, app.task(), 0, 0, TestSiteboxHandler,
                                   reinterpret_cast<long>(&record));
    app.run_pending();
}

// The program's state around one test: a home, the resources, the registry
// and the documents at their start.
class Registry : public ::testing::Test {
protected:
    // The resources are registered before the application is made, and the documents, styles and
    // registry are reset once it exists, so nothing left by an earlier test is seen.
    void SetUp() override {
        ResRegisterAll();
        app_ = std::make_unique<kittest::App>();
        DocReset();
        StyleInit(nullptr);
        WinInitRegistry();
    }
    void TearDown() override {
        // The windows go first, while the registry they unregister from and the documents and
        // styles their views point at still exist. The application goes last, since destroying
        // windows needs it.
        WinDestroyAll();
        WinFreeRegistry();
        DocReset();
        StyleFreeAll();
        app_.reset();
    }
    kittest::App& app() { return *app_; }

    // As a member it is built before SetUp and destroyed after TearDown, so the preferences home
    // is in place for the application's whole life.
    shelltest::PrefsHome home_;
    std::unique_ptr<kittest::App> app_;
};

TEST_F(Registry, WindowsAreListedInTheOrderTheyRegistered) {
    EXPECT_EQ(WinFirstWindow(), NULL_WIN);
    Page a = OpenPage(app(), "http://h/a.html");
    Page b = OpenPage(app(), "http://h/b.html");
    Page c = OpenPage(app(), "http://h/c.html");
    // A record with no Sitebox is enough here: only the window's place in the registry is looked
    // at.
    SiteboxWin record = SiteboxWinRecord(nullptr);
    OpenSiteboxWin(app(), record);
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<WINDOW>(wins, wins + count), (std::vector<WINDOW>{a.win, b.win, c.win}));
    // The total takes in both kinds, 3 page windows and 1 Sitebox window, while the page list
    // above leaves the Sitebox window out.
    EXPECT_EQ(WinCount(), 4);
    EXPECT_EQ(WinFirstWindow(), a.win);
    EXPECT_EQ(WinOnlySiteboxWin(), record.window);
    EXPECT_TRUE(WinIsRegistered(record.window));

    // Removal closes the gap and keeps the order.
    xvt_vobj_destroy(b.win);
    app().run_pending();
    // The list is fetched again after the removal, because the earlier pointer and count describe
    // the list as it was with three windows.
    wins = WinGetPageWins(&count);
    EXPECT_EQ(std::vector<WINDOW>(wins, wins + count), (std::vector<WINDOW>{a.win, c.win}));
    EXPECT_FALSE(WinIsRegistered(b.win));
    EXPECT_EQ(WinCount(), 3);

    // The page windows go first, then the Sitebox windows.
    app().clear_events();
    WinDestroyAll();
    // The handle of b is in the set but not in the result: it was destroyed before the events were
    // cleared.
    EXPECT_EQ(Destroyed(app(), {a.win, b.win, c.win, record.window}),
              (std::vector<WINDOW>{a.win, c.win, record.window}));
    EXPECT_EQ(WinCount(), 0);
    EXPECT_EQ(WinFirstWindow(), NULL_WIN);
    EXPECT_EQ(WinOnlySiteboxWin(), NULL_WIN);
}

TEST_F(Registry, ManyWindowsGrowTheListPastItsSteps) {
    std::vector<WINDOW> opened;
    for (int i = 0; i < 20; ++i) opened.push_back(OpenPage(app(), ("http://h/" + std::to_string(i)).c_str()).win);
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    // Comparing whole vectors checks the count as well as the order, so an entry lost or moved
    // while the list grew would show.
    EXPECT_EQ(std::vector<WINDOW>(wins, wins + count), opened);
}

TEST_F(Registry, CloseAllClosesInOrderAndStopsAtAModifiedPage) {
    Page a = OpenPage(app(), "http://h/a.html");
    Page b = OpenPage(app(), "http://h/b.html");
    Page c = OpenPage(app(), "http://h/c.html");
    b.doc->flags |= DOC_MODIFIED;
    app().clear_events();
    // Asked to save the changed page, the user cancels: the rest stay open.
    testsupport::AnswerNextQuestion(app(), "Cancel");
    // The result is 0 when the closing was stopped and 1 when every window went.
    EXPECT_EQ(WinCloseAll(), 0);
    EXPECT_EQ(Destroyed(app(), {a.win, b.win, c.win}), (std::vector<WINDOW>{a.win}));
    EXPECT_TRUE(WinIsRegistered(b.win));
    EXPECT_TRUE(WinIsRegistered(c.win));

    // The complement is computed as an int, so it is cast back to the 16 bits of the flags.
    b.doc->flags &= uint16_t(~DOC_MODIFIED);
    EXPECT_EQ(WinCloseAll(), 1);
    // The events were not cleared between the two calls, so a, closed by the first, still stands
    // ahead of b and c.
    EXPECT_EQ(Destroyed(app(), {a.win, b.win, c.win}), (std::vector<WINDOW>{a.win, b.win, c.win}));
    EXPECT_EQ(WinCount(), 0);
    EXPECT_TRUE(kittest::busy_shown() || kittest::busy_cursors() > 0);
}

TEST_F(Registry, AClosedWindowTakesItsWholeHistoryAndToolsWithIt) {
    Page page = OpenPage(app(), "http://h/first.html");
    // A second entry of the history, on a page of its own.
    Doc* second = DocCreate("http://h/second.html", nullptr, nullptr, nullptr);
    PageView* later = PageWinCreateView(second);
    // Both history entries share one set of tools, as views of the same window do, so the closing
    // has to release that set once and not once for each view.
    later->tools = page.view->tools;
    later->historyBack = page.view;
    page.view->historyForward = later;
    RCT rct{10, 10, 60, 110};
    page.view->tools->findDialog = xvt_win_create(WIN_DOC, &rct, "Find", 0, app().task(), 0, 0,
                                                  kittest::ignore_events, reinterpret_cast<long>(page.view));
    // The handle is copied out because the tools that hold it go with the window.
    WINDOW find = page.view->tools->findDialog;
    size_t before = kittest::live_objects();
    xvt_vobj_destroy(page.win);
    app().run_pending();
    EXPECT_FALSE(kittest::valid(find));
    EXPECT_LT(kittest::live_objects(), before);
    // A document with no views left shows that the view on it was released, both the one in the
    // window and the one reachable only through the history.
    EXPECT_EQ(page.doc->views, nullptr);
    EXPECT_EQ(second->views, nullptr);
}

TEST_F(Registry, TheMenuSwitchChangesEveryBarAndTheSiteboxButton) {
    Page a = OpenPage(app(), "http://h/a.html");
    Page b = OpenPage(app(), "http://h/b.html");
    // Control 6 is the button whose visibility follows the menu set.
    WINDOW buttonA = xvtcm_get_ctl_window(a.win, 6), buttonB = xvtcm_get_ctl_window(b.win, 6);
    ASSERT_NE(buttonA, NULL_WIN);
    // Every cache slot is filled with 2, a value the switch doesn't write, so a slot that still
    // holds 2 afterwards was left alone.
    for (int i = 0; i < 7; ++i) a.view->tools->menuCache[i] = 2;
    a.view->tools->toolFlags |= TOOLS_FIELD_PALETTE;
    WinSwitchMenuSet(1);
    for (const Page& p : {a, b}) {
        EXPECT_FALSE(kittest::menu_item(p.win, CMD_NEW_SITEBOX).exists) << "New Sitebox is in the full bar only";
        EXPECT_TRUE(kittest::menu_item(p.win, CMD_NEW_PAGE).exists);
        // The selection is marked as changed so that the next tick works out the state of the new
        // bar's items.
        EXPECT_TRUE(p.view->state & VIEW_STATE_SEL_CHANGED);
    }
    // List, heading, term and block marks none, Remove and Exit Format "none", Copy URL kept.
    EXPECT_EQ(std::vector<int>(a.view->tools->menuCache, a.view->tools->menuCache + 7),
              (std::vector<int>{0, 0, 0, -1, -1, 2, 0}));
    EXPECT_FALSE(a.view->tools->toolFlags & TOOLS_FIELD_PALETTE);
    EXPECT_FALSE(xvt_vobj_is_visible(buttonA));
    EXPECT_FALSE(xvt_vobj_is_visible(buttonB));
    EXPECT_FALSE(kittest::menu_item(app().task(), CMD_NEW_SITEBOX).exists);

    WinSwitchMenuSet(0);
    EXPECT_TRUE(kittest::menu_item(a.win, CMD_NEW_SITEBOX).exists);
    EXPECT_TRUE(xvt_vobj_is_visible(buttonA));
    EXPECT_TRUE(xvt_vobj_is_visible(buttonB));

    // A page window made under short menus starts with its button hidden.
    PrefMenuType = 1;
    Page c = OpenPage(app(), "http://h/c.html");
    EXPECT_FALSE(xvt_vobj_is_visible(xvtcm_get_ctl_window(c.win, 6)));
}

// An image cache entry holding a decoded picture of the size.
ImageCacheEntry* DecodedEntry(const std::string& url, short width, short height) {
    // The entry is given a picture and the loaded flag directly, with no fetch. No document or
    // view refers to it, so trimming treats it as unshown.
    ImageCacheEntry* entry = ImageNewEntry(url.c_str(), nullptr, nullptr);
    entry->image = xvt_image_create(IMAGE_RGB, width, height);
    entry->width = width;
    entry->height = height;
    entry->flags |= IMAGE_LOADED;
    return entry;
}

// Trimming passes until the entry's picture goes; the pass it went at, or 0
// when it stayed through limit passes.
int PassesUntilDropped(ImageCacheEntry* entry, int limit) {
    // Passes are counted from 1, so a picture dropped by the very first trim gives 1 and 0 is left
    // free to mean that it stayed.
    for (int pass = 1; pass <= limit; ++pass) {
        WinTrimImageMemory();
        if (!(entry->flags & IMAGE_LOADED)) return pass;
    }
    return 0;
}

TEST_F(Registry, UnshownPicturesAreDroppedByAgeAndSize) {
    struct Case {
        short width, height;
        int droppedAt;
    };
    // The figures fit a rule of age times area passing 1000. 10 x 10 is 100 pixels: pass 10 gives
    // exactly 1000 and keeps it, pass 11 gives 1100 and drops it. 40 x 30 is 1200, over at once,
    // and a single pixel lasts until pass 1001.
    const Case cases[] = {{10, 10, 11}, {40, 30, 1}, {1, 1, 1001}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case has a URL of its own, so no case finds the entry an earlier one left in the
        // cache.
        ImageCacheEntry* entry = DecodedEntry("http://h/trim" + std::to_string(n++) + ".gif", c.width, c.height);
        EXPECT_EQ(PassesUntilDropped(entry, 2000), c.droppedAt) << c.width << " x " << c.height;
        EXPECT_TRUE(entry->flags & IMAGE_GIVEN_UP);
    }
}

TEST_F(Registry, APurgeDropsEvenAHugePictureAtTheNextTrim) {
    ImageCacheEntry* entry = DecodedEntry("http://h/huge.gif", 3000, 3000);
    ImageAgeAll();
    // The trim returns 1 for the pass that drops the picture and 0 for the next, which finds
    // nothing left to drop.
    EXPECT_EQ(WinTrimImageMemory(), 1);
    EXPECT_FALSE(entry->flags & IMAGE_LOADED);
    EXPECT_EQ(WinTrimImageMemory(), 0);
}

TEST_F(Registry, ShownPicturesNeverAge) {
    Page page = OpenPage(app(), "http://h/shown.html");
    ImageCacheEntry* inline_ = DecodedEntry("http://h/inline.gif", 40, 30);
    ImageCacheEntry* background = DecodedEntry("http://h/back.gif", 40, 30);
    page.doc->bgImage = background;
    // An image object deep in the paragraph tree.
    auto* top = static_cast<VPara*>(myalloc(sizeof(VPara)));
    auto* child = static_cast<VPara*>(myalloc(sizeof(VPara)));
    *top = VPara{};
    *child = VPara{};
    // The picture hangs on the child and not on the top paragraph, so a search that doesn't go
    // down the tree would miss it.
    top->firstChild = child;
    child->parent = top;
    child->objects = static_cast<EmbeddedObj*>(myalloc(sizeof(EmbeddedObj)));
    *child->objects = EmbeddedObj{};
    child->objects->kind = OBJ_IMAGE;
    child->objects->image = inline_;
    child->objectCount = child->objectCapacity = 1;
    // The view's own tree is freed before it is replaced, since nothing else would point at it.
    // The new one then belongs to the view and goes when the window closes.
    ViewFreeVParaList(page.view->root, false);
    page.view->root = top;
    // Unshown, a 40 x 30 picture is dropped by the first pass, so surviving even one pass shows
    // that being on a page protects it. The five passes also show that no age builds up meanwhile.
    for (int pass = 0; pass < 5; ++pass) EXPECT_EQ(WinTrimImageMemory(), 0);
    EXPECT_TRUE(inline_->flags & IMAGE_LOADED);
    EXPECT_TRUE(background->flags & IMAGE_LOADED);
    EXPECT_EQ(inline_->age, 0);

    // Once its window is gone, the picture goes at the closing's own trim.
    xvt_vobj_destroy(page.win);
    app().run_pending();
    EXPECT_FALSE(inline_->flags & IMAGE_LOADED);
    EXPECT_FALSE(background->flags & IMAGE_LOADED);
}

using testsupport::RunInPass;

TEST_F(Registry, ACloseDuringAPassWaitsForTheNextTick) {
    Page page = OpenPage(app(), "http://h/deferred.html");
    // Within a pass the close only marks the view and leaves the window registered. The
    // destruction is left to WinRunDeferredCloses, called once the pass is over.
    RunInPass([&] { PageWinClose(page.win); });
    EXPECT_TRUE(WinIsRegistered(page.win));
    EXPECT_TRUE(page.view->state & VIEW_STATE_DEFERRED_CLOSE);
    WinRunDeferredCloses();
    app().run_pending();
    EXPECT_FALSE(WinIsRegistered(page.win));
    TaskReset();
}

TEST_F(Registry, ADeferredSiteboxCloseRunsTheWindowsOwnClose) {
    Sitebox* sitebox = SiteboxNew("/tmp/deferred-box");
    SiteboxWin& record = *SiteboxWinNew(sitebox);
    OpenSiteboxWin(app(), record);
    // The handle is kept aside so that nothing after the close has to read the record.
    WINDOW win = record.window;
    // The deferred Save As asks where: the chooser is cancelled.
    testsupport::CancelNextChooser(app());
    sitebox->flags |= SITEBOX_SAVE_DEFERRED | SITEBOX_SAVE_AS_DEFERRED;
    WinRunDeferredCloses();
    // Both flags are cleared although the user cancelled, so the question isn't put again at the
    // next tick, and a cancelled save leaves the window open.
    EXPECT_FALSE(sitebox->flags & (SITEBOX_SAVE_DEFERRED | SITEBOX_SAVE_AS_DEFERRED));
    EXPECT_TRUE(WinIsRegistered(win));
    sitebox->flags |= SITEBOX_CLOSE_DEFERRED;
    WinRunDeferredCloses();
    app().run_pending();
    EXPECT_FALSE(sitebox->flags & SITEBOX_CLOSE_DEFERRED);
    EXPECT_FALSE(WinIsRegistered(win));
    // The Sitebox outlives its window and only loses its link to it, so it is freed separately
    // below.
    EXPECT_EQ(sitebox->window, nullptr);
    SiteboxFreeAll();
}

TEST_F(Registry, TheBusyAnimationRunsThroughFramesOneToThirteen) {
    for (int slot = 0; slot < 14; ++slot) EXPECT_NE(WinThrobberImage(slot), nullptr) << slot;
    Page page = OpenPage(app(), "http://h/busy.html");
    // Idle, the Stop button is disabled and the animation off.
    WinStepThrobber(page.view);
    // An animation that is off is marked by -1, which no frame number can equal, and a step on an
    // idle page leaves it so.
    EXPECT_EQ(page.view->tools->busy, -1);
    PageWinSetBusy(page.view, true);
    std::vector<int> frames;
    for (int i = 0; i < 28; ++i) {
        WinStepThrobber(page.view);
        frames.push_back(page.view->tools->busy);
    }
    std::vector<int> expected;
    // The remainder runs from 0 to 12, so adding 1 gives 1 to 13: step 0 gives frame 1, step 12
    // frame 13 and step 13 frame 1 again. The 28 steps make two rounds and end on frame 2. Slot 0
    // has an image but takes no part in the cycle.
    for (int i = 0; i < 28; ++i) expected.push_back(i % 13 + 1);
    EXPECT_EQ(frames, expected);

}

TEST_F(Registry, TheFrameStandsAtTheToolbarsEndWhenThereIsRoom) {
    Page page = OpenPage(app(), "http://h/busy.html");
    PageWinSetBusy(page.view, true);
    WINDOW toolbar = xvtcm_get_ctl_window(page.win, 3);
    WINDOW stop = toolbar_get_ctl_window(toolbar, 22);
    ASSERT_NE(stop, NULL_WIN);
    struct Case {
        int width;
        WINDOW drawnIn;
    };
    // 358 + 32 + 8 = 398 must be below the width.
    const Case cases[] = {{480, toolbar}, {399, toolbar}, {398, stop}, {200, stop}};
    for (const Case& c : cases) {
        // The width is set in the view itself, without resizing the window, so each case meets the
        // limit exactly: 399 leaves room and 398 does not.
        page.view->clientWidth = c.width;
        // Drawing is recorded with no single window named, because the frame may land in the
        // toolbar or in the Stop button. The window of each call is then checked below.
        app().record_draws(NULL_WIN);
        app().clear_draws();
        WinStepThrobber(page.view);
        bool drawn = false;
        for (const kittest::DrawCall& call : app().draws())
            if (call.call == "draw_image" && call.win == c.drawnIn) drawn = true;
        EXPECT_TRUE(drawn) << "width " << c.width;
    }
}

TEST_F(Registry, TheTickShowsTheStatusAndFollowsASelectionChange) {
    Page page = OpenPage(app(), "http://h/tick.html");
    EditNoteSelChange(page.view);
    WinTickWindows();
    // The tick uses up the mark that noting the selection change left, so the same change isn't
    // handled twice.
    EXPECT_FALSE(page.view->state & VIEW_STATE_SEL_CHANGED);
    WinSetStatusText(page.view, "Reading");
    EXPECT_STREQ(page.view->statusText, "Reading");
}

TEST_F(Registry, FindAtPointPrefersTheGivenRecordThenPageThenSiteboxWindows) {
    Page a = OpenPage(app(), "http://h/a.html");
    Page b = OpenPage(app(), "http://h/b.html");
    SiteboxWin record = SiteboxWinRecord(nullptr);
    OpenSiteboxWin(app(), record);
    // A point inside b's drawing window, on the screen.
    auto ScreenPoint = [&](WINDOW win) {
        // The point is taken 100 pixels into the window and translated to the screen, so it is
        // right wherever the window was placed.
        PNT p{100, 100};
        xvt_vobj_translate_points(win, app().screen(), &p, 1);
        return p;
    };
    // Every window lies over the same place; the one on top holds the point.
    xvt_vobj_raise(b.win);
    app().run_pending();
    PNT inB = ScreenPoint(b.view->viewWindow);
    EXPECT_EQ(WinFindAtPoint(b.view, inB), b.view);
    EXPECT_EQ(WinFindAtPoint(a.view, inB), b.view) << "a does not hold the point: the first page window that does";
    EXPECT_EQ(WinFindAtPoint(nullptr, inB), b.view);
    xvt_vobj_raise(record.window);
    app().run_pending();
    PNT inBox = ScreenPoint(record.window);
    // The result can be a page's view or a Sitebox window's record, so it is compared by address.
    // The view given as a hint doesn't win when its window isn't the one at the point.
    EXPECT_EQ(WinFindAtPoint(a.view, inBox), &record);
    PNT far{-500, -500};
    EXPECT_EQ(WinFindAtPoint(a.view, far), nullptr);
}

TEST_F(Registry, EachReleaseFreesOneTrap) {
    Page a = OpenPage(app(), "http://h/a.html");
    Page b = OpenPage(app(), "http://h/b.html");
    a.view->state |= VIEW_STATE_VIEW_TRAP | VIEW_STATE_FRAME_TRAP;
    b.view->state |= VIEW_STATE_FRAME_TRAP;
    // Only one trap is really held, on a's drawing window. The frame traps exist as flags alone.
    xvt_win_trap_pointer(a.view->viewWindow);
    WinReleasePointer();
    EXPECT_EQ(kittest::trap_owner(), NULL_WIN);
    // Three flags take three releases: a's view trap goes first, then a's frame trap, then b's, so
    // a window's traps are used up before the next window is looked at.
    EXPECT_EQ(a.view->state & (VIEW_STATE_VIEW_TRAP | VIEW_STATE_FRAME_TRAP), VIEW_STATE_FRAME_TRAP);
    EXPECT_TRUE(b.view->state & VIEW_STATE_FRAME_TRAP);
    WinReleasePointer();
    EXPECT_FALSE(a.view->state & VIEW_STATE_FRAME_TRAP);
    EXPECT_TRUE(b.view->state & VIEW_STATE_FRAME_TRAP);
    WinReleasePointer();
    EXPECT_FALSE(b.view->state & VIEW_STATE_FRAME_TRAP);
}

TEST_F(Registry, TheTextColourContrastsWithTheBackground) {
    struct Case {
        COLOR back, fore, text;
    };
    const Case cases[] = {
        {0xFFFFFF, 0x000080, 0x000080},  // different colours: kept
        {0xFFFFFF, 0xFFFFFF, 0x000000},  // white on white: black
        {0x800000, 0x800000, 0x000000},  // red at 128 counts as light
        {0x7F7F7F, 0x7F7F7F, 0xFFFFFF},  // every part below 128: white
        {0x000000, 0x000000, 0xFFFFFF},
    };
    // The colours are globals that outlast the fixture, so they are saved here and put back at the
    // end.
    const COLOR oldBack = SysBackColor, oldText = SysTextColor;
    RCT rct{10, 10, 60, 110};
    for (const Case& c : cases) {
        // The text colour is worked out once for each start of the registry. Starting it again
        // lets every case be worked out anew. Without this the later cases would see the first
        // one's answer.
        WinInitRegistry();
        SysBackColor = c.back;
        WINDOW win = xvt_win_create(WIN_DOC, &rct, "w", 0, app().task(), 0, 0, kittest::ignore_events, 0);
        xvt_dwin_set_fore_color(win, c.fore);
        WinInitColors(win);
        EXPECT_EQ(SysTextColor, c.text) << std::hex << c.back << " " << c.fore;
        // Once for the program: a second window changes nothing.
        xvt_dwin_set_fore_color(win, 0x123456);
        WinInitColors(win);
        EXPECT_EQ(SysTextColor, c.text);
        xvt_vobj_destroy(win);
    }
    SysBackColor = oldBack;
    SysTextColor = oldText;
}

TEST_F(Registry, ToolDialogsShowHideAndFollowTheView) {
    Page page = OpenPage(app(), "http://h/tools.html");
    PageWinTools* tools = page.view->tools;
    RCT rct{10, 10, 60, 110};
    auto Dialog = [&](const char* title) {
        return xvt_win_create(WIN_DOC, &rct, title, 0, app().task(), 0, 0, kittest::ignore_events,
                              reinterpret_cast<long>(page.view));
    };
    tools->findDialog = Dialog("find");
    tools->fieldPalette = Dialog("palette");
    tools->sourceWindow = Dialog("source");
    tools->imageMapEditor = Dialog("map");
    tools->checkLinkDialog = Dialog("check");
    // Hiding returns 0 and clears the shown flag, but it covers only part of the tools: the
    // palette and the source window stay on the screen.
    EXPECT_EQ(WinShowPageTools(tools, false), 0);
    EXPECT_FALSE(xvt_vobj_is_visible(tools->findDialog));
    EXPECT_TRUE(xvt_vobj_is_visible(tools->fieldPalette)) << "not part of the shown set";
    EXPECT_TRUE(xvt_vobj_is_visible(tools->sourceWindow));
    EXPECT_FALSE(tools->toolFlags & TOOLS_SHOWN);
    WinShowViewTools(page.view);
    EXPECT_TRUE(xvt_vobj_is_visible(tools->findDialog));
    EXPECT_TRUE(tools->toolFlags & TOOLS_SHOWN);
    WinHideActiveTools();
    EXPECT_FALSE(xvt_vobj_is_visible(tools->findDialog));

    PageView* other = PageWinCreateView(page.doc);
    // Changing the view clears these fields, so the handles are copied first to check that the
    // windows themselves are gone.
    WINDOW source = tools->sourceWindow, check = tools->checkLinkDialog;
    WinRetargetPageTools(tools, other);
    EXPECT_FALSE(kittest::valid(source));
    EXPECT_FALSE(kittest::valid(check));
    EXPECT_EQ(tools->sourceWindow, NULL_WIN);
    // The tools fare differently: the source and link check windows are destroyed, the find dialog
    // is pointed at the new view, and the image map editor stays with the old one.
    EXPECT_EQ(xvt_vobj_get_data(tools->findDialog), reinterpret_cast<long>(other));
    EXPECT_EQ(xvt_vobj_get_data(tools->imageMapEditor), reinterpret_cast<long>(page.view));
    // This view was never put into a window, so no closing would free it.
    PageWinFreeView(other, false);
}

TEST_F(Registry, HotlistLinesAreAddedAndRemovedWithTheSelection) {
    RCT rct{10, 10, 200, 200};
    WINDOW win = xvt_win_create(WIN_DOC, &rct, "Hot List", 0, app().task(), 0, 0, kittest::ignore_events, 0);
    WIN_DEF listDef{CTL_LIST, {0, 0, 150, 150}, nullptr, HOTLIST_LIST, 0, 0};
    WINDOW list = xvt_ctl_create_def(&listDef, win, 0);
    // The list control already exists at this point, so it staying empty shows that HotlistWindow
    // decides whether a line is added.
    WinHotlistAddLine(0, "closed");  // no window open: nothing
    EXPECT_TRUE(kittest::rows(list).empty());
    HotlistWindow = win;
    WinHotlistAddLine(0, "one");
    WinHotlistAddLine(1, "three");
    // Adding at row 1 pushes "three" down to row 2, and the selection goes to the line just added.
    WinHotlistAddLine(1, "two");
    EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(kittest::selected_rows(list), (std::vector<int>{1}));
    WinHotlistRemoveLine(1);
    // The selection keeps its row number, not its text: row 1 held "two" and now holds "three".
    // When row 1 is then removed as the last line, the selection falls back to row 0.
    EXPECT_EQ(kittest::selected_rows(list), (std::vector<int>{1}));
    WinHotlistRemoveLine(1);
    EXPECT_EQ(kittest::selected_rows(list), (std::vector<int>{0})) << "the last removed: the one before";
    WinHotlistRemoveLine(0);
    EXPECT_TRUE(kittest::rows(list).empty());
    // The global is cleared so that no later call takes the handle of this test's window for an
    // open hot list.
    HotlistWindow = NULL_WIN;
}

TEST_F(Registry, AChangedDocIsLaidOutAgainInOtherWindowsAndItsLinksRepainted) {
    Page target = OpenPage(app(), "http://h/target.html");
    Page linking = OpenPage(app(), "http://h/links.html");
    // Three link areas: above the visible part, in it, below it.
    linking.view->yOrigin = 100;
    // The areas and their strings are allocated with the program's own functions because the view
    // takes them over and they go with it.
    auto* spots = static_cast<Hotspot*>(myalloc(3 * sizeof(Hotspot)));
    const int32_t tops[] = {20, 150, 500};
    for (int i = 0; i < 3; ++i) {
        spots[i] = Hotspot{};
        spots[i].top = tops[i];
        spots[i].bottom = tops[i] + 16;
        spots[i].left = 10;
        spots[i].right = 90;
        spots[i].url = StrDup("http://h/target.html");
        spots[i].href = StrDup("target.html");
    }
    linking.view->hotspots = spots;
    linking.view->hotspotCount = linking.view->hotspotCapacity = 3;
    // Painting left over from opening the windows is finished first, so that what is pending later
    // comes from the refresh alone.
    app().run_pending();
    app().record_draws(target.view->viewWindow);
    app().clear_draws();
    WinRefreshDocViews(target.doc, target.win);
    QRegion pending = kittest::pending(linking.view->viewWindow);
    // Only the middle area needs painting: its top, 150, less the scroll origin, 100, is 50, its
    // width is 90 - 10 = 80 and its height 16. The first area would lie at -80, above the window.
    EXPECT_EQ(pending, QRegion(10, 50, 80, 16));
    EXPECT_TRUE(app().draws().empty()) << "spared";

    // Not spared, the page is laid out and painted again.
    WinRefreshDocViews(target.doc, NULL_WIN);
    // No events are run before this check, so the page was painted within the call itself and not
    // left pending, unlike the links.
    EXPECT_FALSE(app().draws().empty());
}

TEST_F(Registry, AGoneSheetGivesWayToTheDefaultInEveryView) {
    Page page = OpenPage(app(), "http://h/styled.html");
    StyleSheet* sheet = StyleCopyAndAppend("gone", StyleDefault, NULL_WIN);
    page.view->styleSheet = sheet;
    WinReplaceStyleSheet(sheet);
    // The view must not keep pointing at a sheet that is going away, so it falls back to the
    // default, which is always there to use.
    EXPECT_EQ(page.view->styleSheet, StyleDefault);
}

TEST_F(Registry, ARefreshingPageIsDueOnceAMinuteCountedFromTheReload) {
    const std::string html = "<HTML><HEAD><REFRESH SECONDS=60></HEAD><BODY>tick</BODY></HTML>";
    // A local page: each reload is answered at once, so none is still in
    // progress when the next one is due.
    testsupport::TempFolder folder;
    const std::string path = folder / "refresh.html";
    folder.Write("refresh.html", html);
    Page page = OpenPage(app(), path.c_str(), html);
    ASSERT_EQ(page.doc->refreshSeconds, 60);
    // As the page load sets it when the page arrives.
    const int64_t start = app().now() / 1000;
    // The clock counts milliseconds and the reload time is in seconds, hence the division by 1000
    // above.
    page.doc->nextReload = start + 60;
    // The seconds, counted from the start, at which a reload was made.
    std::vector<int64_t> reloads;
    int64_t elapsed = 0;
    auto Seconds = [&](int seconds) {
        // Time moves one second at a step with a check after each, so the second at which a reload
        // was made is known exactly.
        for (int i = 0; i < seconds; ++i) {
            app().advance(1000);
            ++elapsed;
            // A reload shows itself by setting a new due time, so a changed value means that one
            // was made. Its tasks and events are run at once, which completes it before the next
            // second.
            int64_t before = page.doc->nextReload;
            WinReloadDueDocs();
            if (page.doc->nextReload != before) {
                reloads.push_back(elapsed);
                RunTasks();
                app().run_pending();
            }
        }
    };
    // The test is strictly later than the due time. The first is due at 60 and made at 61, which
    // sets 121. The next is made at 122, which sets 182, and the third at 183.
    Seconds(183);
    // Due once the time has passed, and the next one counted from the reload.
    EXPECT_EQ(reloads, (std::vector<int64_t>{61, 122, 183}));
    EXPECT_EQ(page.doc->nextReload, start + 183 + 60);

    // Changes of the user's own wait, however long, and go once it is clean.
    struct Hold {
        uint16_t flags, flags2;
    };
    for (Hold hold : {Hold{DOC_MODIFIED, 0}, Hold{DOC_LOCKED, 0}, Hold{0, DOC2_TITLE_EDITING}}) {
        page.doc->flags |= hold.flags;
        page.doc->flags2 |= hold.flags2;
        reloads.clear();
        // 130 seconds is more than two full periods, so an unheld page would have been reloaded at
        // least once.
        Seconds(130);
        EXPECT_TRUE(reloads.empty()) << std::hex << hold.flags << " " << hold.flags2;
        page.doc->flags &= uint16_t(~hold.flags);
        page.doc->flags2 &= uint16_t(~hold.flags2);
        // The due time passed during the hold, so the first check after it is lifted reloads the
        // page at once and doesn't start a new minute.
        Seconds(1);
        EXPECT_EQ(reloads, (std::vector<int64_t>{elapsed}));
    }
    // A page without a timed reload is left alone.
    page.doc->nextReload = 0;
    reloads.clear();
    // A due time of 0 stands for no timed reload, not for one long overdue, so two minutes pass
    // without any.
    Seconds(120);
    EXPECT_TRUE(reloads.empty());
}

TEST_F(Registry, RaisingAMissingWindowBeeps) {
    Page a = OpenPage(app(), "http://h/a.html");
    long beeps = kittest::beeps();
    // Windows are numbered from 0 here. With one page open, 0 finds it in silence and 1 is past
    // the end, which beeps once.
    WinRaisePageWin(0);
    EXPECT_EQ(kittest::beeps(), beeps);
    WinRaisePageWin(1);
    EXPECT_EQ(kittest::beeps(), beeps + 1);
    WinSetPageWinTitle(a.win, "A title");
    EXPECT_EQ(kittest::text(a.win), "A title");
}

}  // namespace
