/*
 * Exercises the kit's windows through the public calls and the kittest driver: creation, event
 * order, destruction, moving, visibility, stacking, titles, close requests and translation of
 * points. A test builds its own App, creates windows under the task window, lets run_pending
 * deliver what is queued, and then looks at the events and rectangles. Event handlers written as
 * lambdas capture nothing, so they report through function statics; tests that count or collect in
 * them clear them first. Rectangles are written top, left, bottom, right and points v before h.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/support/rects.h"

namespace {

using kitrects::Client;
using kitrects::Corners;
using kitrects::Outer;

// The first entry is the window and the next its control; WIN_NONE ends the list. The window's
// rectangle is 200 high and 300 wide.
const WIN_DEF kPageDef[] = {
    {WIN_DOC, {10, 20, 210, 320}, "Page", 101, 0, 1012},
    {CTL_BUTTON, {1, 2, 3, 4}, "OK", 1, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};
const KitWinRes kWindows[] = {{101, kPageDef}};

// Copies the list in order without one type. Tests drop E_FOCUS this way, so that their expected
// order does not depend on where focus events fall.
std::vector<EVENT_TYPE> Without(std::vector<EVENT_TYPE> types, EVENT_TYPE dropped) {
    std::vector<EVENT_TYPE> out;
    for (EVENT_TYPE t : types)
        if (t != dropped) out.push_back(t);
    return out;
}

}  // namespace

TEST(KitWindows, WindowFromDefinitionGetsCreateSizeAndUpdateInOrder) {
    // The lookup by id 101 below finds the definition only while this table is registered.
    KitResRegisterWindows(kWindows, 1);
    kittest::App app;
    WIN_DEF* def = xvt_res_get_win_def(101);
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def[0].text, "Page");
    EXPECT_STREQ(def[1].text, "OK");
    EXPECT_EQ(def[2].kind, WIN_NONE);
    def[0].menu_bar = 1291;  // an editable copy: the table stays as it was
    WINDOW win = xvt_win_create_def(def, app.task(), 0, kittest::ignore_events, 7);
    // Freed before the pending events run, so the window must manage without the definition from
    // here on.
    xvt_res_free_win_def(def);
    EXPECT_EQ(kPageDef[0].menu_bar, 1012);
    ASSERT_NE(win, NULL_WIN);
    app.run_pending();

    EXPECT_EQ(Without(app.event_types(win), E_FOCUS), (std::vector<EVENT_TYPE>{E_CREATE, E_SIZE, E_UPDATE}));
    EXPECT_EQ(xvt_vobj_get_data(win), 7);
    EXPECT_EQ(xvt_vobj_get_parent(win), app.task());
    EXPECT_EQ(xvt_vobj_get_type(win), WIN_DOC);
    EXPECT_EQ(kittest::find_by_res(101), win);
    RCT c = Client(win);
    // Client rectangles start at zero: 210 - 10 gives the height 200 and 320 - 20 the width 300.
    EXPECT_EQ(Corners(c), (std::vector<int>{0, 0, 200, 300}));
    // The frame lies around the client area: frame width and title bar.
    RCT o = Outer(win);
    long fw = xvt_vobj_get_attr(NULL_WIN, ATTR_FRAME_WIDTH), fh = xvt_vobj_get_attr(NULL_WIN, ATTR_FRAME_HEIGHT);
    long title = xvt_vobj_get_attr(NULL_WIN, ATTR_TITLE_HEIGHT);
    // The definition's rectangle names the client area, so the frame grows outwards from it; the
    // title bar adds to the top edge alone.
    EXPECT_EQ((std::vector<long>{o.top, o.left, o.bottom, o.right}),
              (std::vector<long>{10 - title - fh, 20 - fw, 210 + fh, 320 + fw}));
    RCT update = app.updates(win).at(0);
    EXPECT_EQ(Corners(update), (std::vector<int>{0, 0, 200, 300}));
    // The registration is not tied to the App, so it is taken back here, after which the same id
    // finds nothing.
    KitResClearWindows();
    EXPECT_EQ(xvt_res_get_win_def(101), nullptr);
}

TEST(KitWindows, CreateSeesAppDataAndTheHandleBeforeTheCallReturns) {
    static WINDOW seen;
    static long data_seen;
    auto handler = [](WINDOW win, EVENT* ev) -> long {
        if (ev->type == E_CREATE) {
            // This runs inside xvt_win_create, before win below has its value, so the handle can
            // only come from the handler's own argument.
            seen = win;
            data_seen = xvt_vobj_get_data(win);
        }
        return 0;
    };
    kittest::App app;
    RCT r{0, 0, 50, 60};
    WINDOW win = xvt_win_create(WIN_PLAIN, &r, "child", 0, app.task(), 0, 0, handler, 42);
    // No events are run in between: the handler must have been called by the create call itself.
    EXPECT_EQ(seen, win);
    EXPECT_EQ(data_seen, 42);
}

TEST(KitWindows, DestroyGoesToChildrenFirstAndEndsTheHandleAtOnce) {
    static std::vector<std::pair<WINDOW, long>> destroyed;
    auto handler = [](WINDOW win, EVENT* ev) -> long {
        // The data is read during the event, which shows that handle and data still work at that
        // moment.
        if (ev->type == E_DESTROY) destroyed.push_back({win, xvt_vobj_get_data(win)});
        return 0;
    };
    destroyed.clear();
    kittest::App app;
    RCT r{0, 0, 100, 100}, inner{5, 5, 20, 20};
    WINDOW top = xvt_win_create(WIN_DOC, &r, "top", 0, app.task(), 0, 0, handler, 1);
    WINDOW child = xvt_win_create(WIN_PLAIN, &inner, nullptr, 0, top, 0, 0, handler, 2);
    WINDOW grandchild = xvt_win_create(WIN_PLAIN, &inner, nullptr, 0, child, 0, 0, handler, 3);
    // One call takes down the whole tree, deepest window first, so a parent's handler runs when
    // its children are already gone.
    xvt_vobj_destroy(top);
    // App data is still readable inside E_DESTROY.
    EXPECT_EQ(destroyed, (std::vector<std::pair<WINDOW, long>>{{grandchild, 3}, {child, 2}, {top, 1}}));
    for (WINDOW w : {top, child, grandchild}) EXPECT_FALSE(xvt_vobj_is_valid(w));
    // The handles die within the destroy call; the objects behind them are counted only after the
    // pending work has run.
    app.run_pending();
    EXPECT_EQ(kittest::live_objects(), 0u);
    // A new window never gets an old handle.
    WINDOW again = xvt_win_create(WIN_DOC, &r, "again", 0, app.task(), 0, 0, handler, 4);
    EXPECT_NE(again, top);
    EXPECT_NE(again, child);
    EXPECT_NE(again, grandchild);
}

TEST(KitWindows, WindowDestroyedFromItsOwnHandlerGetsNoFurtherEvent) {
    static int after_destroy;
    static bool gone;
    auto handler = [](WINDOW win, EVENT* ev) -> long {
        // Counted before the event type is looked at. The press that destroys the window still
        // finds gone false, so only calls after it are counted.
        if (gone) ++after_destroy;
        if (ev->type == E_MOUSE_DOWN) {
            xvt_vobj_destroy(win);
            gone = true;
            // The handle is dead at once, inside the handler too.
            EXPECT_FALSE(xvt_vobj_is_valid(win));
            // Calls on the dead handle must pass quietly; an event caused by them would raise the
            // count.
            xvt_dwin_invalidate_rect(win, nullptr);
            xvt_vobj_set_data(win, 5);
        }
        return 0;
    };
    after_destroy = 0;
    gone = false;
    kittest::App app;
    RCT r{0, 0, 100, 100};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "self", 0, app.task(), 0, 0, handler, 0);
    app.run_pending();
    // The press comes through Qt: the widget lives on until the loop has run.
    kittest::mouse(win, E_MOUSE_DOWN, PNT{10, 10});
    EXPECT_TRUE(gone);
    kittest::mouse(win, E_MOUSE_UP, PNT{10, 10});
    // Input through the widget, an event sent directly and a timer are all tried on the dead
    // handle. Advancing by 100 would cover ten timer intervals of 10.
    kittest::send(win, kittest::char_event('a'));
    xvt_timer_create(win, 10);
    app.advance(100);
    EXPECT_EQ(after_destroy, 0);
    EXPECT_FALSE(kittest::valid(win));
    EXPECT_EQ(kittest::live_objects(), 0u);
}

// Calls the move from the test and again from within the size handler, to show that the event is
// sent inside xvt_vobj_move and that the nested call works.
TEST(KitWindows, MoveSendsSizeBeforeReturningAndAllowsReentry) {
    static std::vector<std::pair<short, short>> sizes;
    auto handler = [](WINDOW win, EVENT* ev) -> long {
        if (ev->type != E_SIZE) return 0;
        // Recorded before the nested move, so the outer size comes first in the list. The pair is
        // width, then height.
        sizes.push_back({ev->v.size.width, ev->v.size.height});
        // Too small: grow it from inside the size event, as a minimum size does.
        if (ev->v.size.width < 100) {
            // The new width is 100, which no longer passes the test above, so the nesting ends
            // after one level.
            RCT r{10, 10, 110, 110};
            xvt_vobj_move(win, &r);
        }
        return 0;
    };
    sizes.clear();
    kittest::App app;
    RCT r{0, 0, 200, 300};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "w", 0, app.task(), 0, 0, handler, 0);
    // Forgets any size sent at creation, so that only the moves count.
    sizes.clear();
    // Again 200 high and 300 wide, at another place.
    RCT same{30, 30, 230, 330};
    xvt_vobj_move(win, &same);  // moved, not resized: no event
    EXPECT_TRUE(sizes.empty());
    RCT small{0, 0, 40, 50};
    xvt_vobj_move(win, &small);
    // The small rectangle is 50 wide and 40 high; the handler then makes it 100 by 100. Both
    // arrive without running pending events.
    EXPECT_EQ(sizes, (std::vector<std::pair<short, short>>{{50, 40}, {100, 100}}));
    EXPECT_EQ(Client(win).right, 100);
}

// A window created invisible gets only E_CREATE, even after the pending events have run; size and
// first paint wait until it is shown.
TEST(KitWindows, InvisibleWindowGetsItsSizeWhenShown) {
    kittest::App app;
    RCT r{0, 0, 80, 90};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "hidden", 0, app.task(), WSF_INVISIBLE, 0, kittest::ignore_events, 0);
    app.run_pending();
    EXPECT_EQ(app.event_types(win), (std::vector<EVENT_TYPE>{E_CREATE}));
    EXPECT_FALSE(xvt_vobj_is_visible(win));
    xvt_vobj_set_visible(win, TRUE);
    app.run_pending();
    EXPECT_EQ(Without(app.event_types(win), E_FOCUS), (std::vector<EVENT_TYPE>{E_CREATE, E_SIZE, E_UPDATE}));
    EXPECT_TRUE(xvt_vobj_is_visible(win));
}

TEST(KitWindows, ChildWindowsWithScrollBarsKeepThemOutOfTheClientArea) {
    kittest::App app;
    RCT r{0, 0, 200, 300}, inner{10, 20, 110, 220};
    WINDOW top = xvt_win_create(WIN_DOC, &r, "top", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    WINDOW child = xvt_win_create(WIN_PLAIN, &inner, nullptr, 0, top, WSF_VSCROLL | WSF_HSCROLL, 0,
                                  kittest::ignore_events, 0);
    long bar = xvt_vobj_get_attr(NULL_WIN, ATTR_VSCROLL_WIDTH);
    RCT o = Outer(child), c = Client(child);
    // The rectangle given at creation is the outer one here, in the parent's coordinates and with
    // the scroll bars inside it.
    EXPECT_EQ((std::vector<long>{o.top, o.left, o.bottom, o.right}), (std::vector<long>{10, 20, 110, 220}));
    // The outer area is 100 high and 200 wide, and each bar takes its thickness off one side. The
    // horizontal bar is expected to be as thick as the vertical one.
    EXPECT_EQ((std::vector<long>{c.bottom, c.right}), (std::vector<long>{100 - bar, 200 - bar}));
    // Points translate through the screen.
    PNT p{5, 6};
    // The child's client starts at v 10, h 20 in top, so v 5, h 6 becomes v 15, h 26.
    xvt_vobj_translate_points(child, top, &p, 1);
    EXPECT_EQ((std::vector<int>{p.v, p.h}), (std::vector<int>{15, 26}));
    PNT s{5, 6};
    xvt_vobj_translate_points(child, app.screen(), &s, 1);
    // Going to the screen and back must give the starting point again.
    xvt_vobj_translate_points(app.screen(), child, &s, 1);
    EXPECT_EQ((std::vector<int>{s.v, s.h}), (std::vector<int>{5, 6}));
}

TEST(KitWindows, TheWindowUnderAScreenPointFollowsTheStackingOrder) {
    kittest::App app;
    RCT a_rect{0, 0, 100, 100}, b_rect{50, 50, 150, 150}, inner{10, 10, 30, 30};
    WINDOW a = xvt_win_create(WIN_DOC, &a_rect, "a", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    WINDOW b = xvt_win_create(WIN_DOC, &b_rect, "b", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    WINDOW a_child = xvt_win_create(WIN_PLAIN, &inner, nullptr, 0, a, 0, 0, kittest::ignore_events, 0);
    app.run_pending();
    // Takes a point in a window's own client coordinates and asks which window lies on top there,
    // since xvt_win_get_at_point works in screen coordinates.
    auto at = [&](WINDOW win, short v, short h) {
        PNT p{v, h};
        xvt_vobj_translate_points(win, app.screen(), &p, 1);
        return xvt_win_get_at_point(p);
    };
    // The point is v 60, h 60 in a and v 10, h 10 in b, which starts at 50, 50: it lies in both,
    // so stacking decides.
    EXPECT_EQ(at(a, 60, 60), b);  // b lies over a
    EXPECT_EQ(at(a, 20, 20), a_child);
    EXPECT_EQ(at(a, 5, 5), a);
    xvt_vobj_raise(a);
    app.run_pending();
    EXPECT_EQ(kittest::active(), a);
    EXPECT_EQ(at(a, 60, 60), a);
    PNT inside{20, 20};
    xvt_vobj_translate_points(a, app.screen(), &inside, 1);
    // The point is also covered by a_child, yet it counts as lying in a. It is outside b, which
    // starts at 50.
    EXPECT_TRUE(xvt_win_is_at_point(a, inside));
    EXPECT_FALSE(xvt_win_is_at_point(b, inside));
}

TEST(KitWindows, ProbeAndToolWindowsStayOutOfTheMdiArea) {
    kittest::App app;
    // Three by three pixels, starting at negative coordinates.
    RCT probe_rect{-2, -2, 1, 1};
    WINDOW probe = xvt_win_create(WIN_DOC, &probe_rect, "Junk", 0,
                                  reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW)), 0x810,
                                  0, kittest::ignore_events, 0);
    ASSERT_NE(probe, NULL_WIN);
    // The request to show it has no visible effect: the window stays hidden, is not activated and
    // gets nothing beyond E_CREATE.
    xvt_vobj_set_visible(probe, TRUE);
    app.run_pending();
    EXPECT_FALSE(xvt_vobj_is_visible(probe));
    EXPECT_EQ(kittest::active(), NULL_WIN);
    EXPECT_EQ(app.event_types(probe), (std::vector<EVENT_TYPE>{E_CREATE}));
    // Fonts still map on it, and it draws.
    FONT_OBJ f = xvt_font_create();
    xvt_font_map(f, probe);
    int leading, ascent, descent;
    xvt_font_get_metrics(f, &leading, &ascent, &descent);
    EXPECT_GT(ascent, 0);
    xvt_font_destroy(f);

    // The attribute is global and is read when a window is created, so it is set for this one call
    // and put back at once; left on, it would reach later windows too.
    xvt_vobj_set_attr(NULL_WIN, ATTR_TOOL_WINDOW, 1);
    RCT tool_rect{100, 200, 248, 274};
    WINDOW tool = xvt_win_create(WIN_DOC, &tool_rect, "Palette", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    xvt_vobj_set_attr(NULL_WIN, ATTR_TOOL_WINDOW, 0);
    app.run_pending();
    EXPECT_EQ(kittest::active(), NULL_WIN);
    RCT c = Client(tool);
    // 248 - 100 gives the height 148 and 274 - 200 the width 74.
    EXPECT_EQ((std::vector<int>{c.bottom, c.right}), (std::vector<int>{148, 74}));
    PNT p{10, 10};
    xvt_vobj_translate_points(tool, app.screen(), &p, 1);
    // The tool window's rectangle is taken in screen coordinates, not the task window's: 100 + 10
    // and 200 + 10.
    EXPECT_EQ((std::vector<int>{p.v, p.h}), (std::vector<int>{110, 210}));
}

TEST(KitWindows, TitlesAreKeptAsTheProgramsBytesAndCutToTheBuffer) {
    kittest::App app;
    RCT r{0, 0, 50, 50};
    // Bytes above 0x7F must come back unchanged. The title has six bytes, so it fits the buffer of
    // eight with its final zero.
    WINDOW win = xvt_win_create(WIN_DOC, &r, "Caf\xe9 \x80", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    char buf[8];
    EXPECT_STREQ(xvt_vobj_get_title(win, buf, sizeof buf), "Caf\xe9 \x80");
    xvt_vobj_set_title(win, "Retry the page");
    // A size of 6 leaves room for five characters and the final zero. Only the copy is cut; the
    // lookup below still finds the whole title.
    EXPECT_STREQ(xvt_vobj_get_title(win, buf, 6), "Retry");
    EXPECT_EQ(kittest::find_by_title("Retry the page"), win);
    xvt_vobj_set_enabled(win, FALSE);
    EXPECT_FALSE(xvt_vobj_is_enabled(win));
}

TEST(KitWindows, CloseBoxOnlyAsksTheProgram) {
    static int closes;
    auto handler = [](WINDOW, EVENT* ev) -> long {
        if (ev->type == E_CLOSE) ++closes;
        return 0;
    };
    closes = 0;
    // The App gets the same handler for the task window, so both close requests end up in one
    // count.
    kittest::App app(handler);
    RCT r{0, 0, 50, 50};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "w", 0, app.task(), 0, 0, handler, 0);
    kittest::close_box(win);
    kittest::close_box(app.task());
    app.run_pending();
    EXPECT_EQ(closes, 2);
    // The handler does nothing but count, so both windows must still be there: closing is left to
    // the program.
    EXPECT_TRUE(xvt_vobj_is_valid(win));
    EXPECT_TRUE(xvt_vobj_is_visible(win));
    EXPECT_TRUE(xvt_vobj_is_visible(app.task()));
}

TEST(KitWindows, TaskWindowClientIsTheMdiAreaAndMovesToAScreenRectangle) {
    kittest::App app;
    RCT c = Client(app.task());
    EXPECT_GT(c.right, 0);
    EXPECT_GT(c.bottom, 0);
    // 300 high and 400 wide. The checks below show that it places the client area, not the outer
    // frame, as the client's origin lands at v 40, h 30 on the screen.
    RCT target{40, 30, 340, 430};
    xvt_vobj_move(app.task(), &target);
    app.run_pending();
    c = Client(app.task());
    EXPECT_EQ((std::vector<int>{c.bottom, c.right}), (std::vector<int>{300, 400}));
    PNT origin{0, 0};
    xvt_vobj_translate_points(app.task(), app.screen(), &origin, 1);
    EXPECT_EQ((std::vector<int>{origin.v, origin.h}), (std::vector<int>{40, 30}));
    EXPECT_EQ(xvt_vobj_get_parent(app.task()), app.screen());
}

TEST(KitWindows, AHiddenWindowsClientLiesWhereItWillShow) {
    kittest::App app;
    RCT r{40, 30, 140, 230};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "hidden", 0, app.task(), WSF_INVISIBLE, 0, kittest::ignore_events, 0);
    // Gives the client's origin in the task window's coordinates. It is asked before any pending
    // events have run, when the window has not been shown yet.
    auto origin = [&] {
        PNT p{0, 0};
        xvt_vobj_translate_points(win, app.task(), &p, 1);
        return std::vector<int>{p.v, p.h};
    };
    EXPECT_EQ(origin(), (std::vector<int>{40, 30}));
    RCT moved{60, 50, 160, 250};
    xvt_vobj_move(win, &moved);
    // The move counts at once although the window is hidden, and showing it later must not shift
    // it.
    EXPECT_EQ(origin(), (std::vector<int>{60, 50}));
    xvt_vobj_set_visible(win, TRUE);
    app.run_pending();
    EXPECT_EQ(origin(), (std::vector<int>{60, 50}));
}
