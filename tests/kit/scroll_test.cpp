/*
 * Drives scroll bars with simulated user actions and compares the scroll events that reach the
 * window with expected lists. MakeScrolled builds a window with both bars at 50 and then empties
 * the app's record; a test acts through the kittest helpers, and Scrolls reduces the record to
 * type, action and position. A user action only reports: the position stays put until the window's
 * handler sets it, so the choice of handler decides what later events carry. Wheel turns go the
 * same way, as line steps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

// Follows every line action by one, as a view scrolling its page would, and
// ignores the others.
long FollowLines(WINDOW win, EVENT* ev) {
    // Horizontal events leave here, and below only SC_LINE_DOWN sets a position. Steps up and all
    // horizontal steps therefore keep reporting the same position in the expected lists.
    if (ev->type != E_VSCROLL) return 0;
    long pos = xvt_sbar_get_pos(win, VSCROLL);
    if (ev->v.scroll.what == SC_LINE_DOWN) xvt_sbar_set_pos(win, VSCROLL, pos + 1);
    return 0;
}

// The part of a scroll event the tests compare. Equality is needed by EXPECT_EQ on whole vectors,
// so a missing, extra or misplaced event fails as well as a wrong one.
struct Scroll {
    EVENT_TYPE type;
    SCROLL_CONTROL what;
    short pos;
    bool operator==(const Scroll& o) const { return type == o.type && what == o.what && pos == o.pos; }
};

// Lets gtest print a readable list on a mismatch. It has to stay in the namespace of Scroll, where
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Scroll& s) {
    return os << "{" << s.type << " " << s.what << " " << s.pos << "}";
}

// Keeps the order of arrival and drops events of other windows and other types, so creation, focus
// or control events never disturb a comparison.
std::vector<Scroll> Scrolls(const kittest::App& app, WINDOW win) {
    std::vector<Scroll> out;
    for (const kittest::Event& e : app.events())
        if (e.win == win && (e.ev.type == E_VSCROLL || e.ev.type == E_HSCROLL))
            out.push_back(Scroll{e.ev.type, e.ev.v.scroll.what, e.ev.v.scroll.pos});
    return out;
}

// A document window at line 50 of 100, with both bars, following line steps.
WINDOW MakeScrolled(kittest::App& app, EVENT_HANDLER handler = FollowLines) {
    RCT r{0, 0, 200, 200};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "w", 0, app.task(), WSF_VSCROLL | WSF_HSCROLL, 0, handler, 0);
    // Both bars get the same values, so an event sent to the wrong bar shows up by its type, not
    // by its position.
    for (SCROLL_TYPE t : {VSCROLL, HSCROLL}) {
        xvt_sbar_set_range(win, t, 0, 100);
        xvt_sbar_set_proportion(win, t, 10);
        xvt_sbar_set_pos(win, t, 50);
    }
    xvt_vobj_raise(win);
    // Pending events are delivered before the record is emptied; the other way round, events from
    // creating and raising the window would turn up in the test's list.
    app.run_pending();
    app.clear_events();
    return win;
}

// times events like first, the position moving by pos_step from one to the next.
std::vector<Scroll> Repeat(int times, Scroll first, short pos_step = 0) {
    // For example, three times {E_VSCROLL, SC_LINE_DOWN, 50} with a step of 1 gives positions 50,
    // 51 and 52; with the default step of 0 it gives 50 three times.
    std::vector<Scroll> out;
    for (int i = 0; i < times; ++i)
        out.push_back(Scroll{first.type, first.what, static_cast<short>(first.pos + i * pos_step)});
    return out;
}

// Closes its window on the first scroll event.
long CloseOnScroll(WINDOW win, EVENT* ev) {
    // The window goes away while its own event is still being handled, so the sender must not
    // count on it once the handler returns.
    if (ev->type == E_VSCROLL || ev->type == E_HSCROLL) xvt_vobj_destroy(win);
    return 0;
}

}  // namespace

TEST(KitScrollBars, ValuesAreKeptAsSetAndSettingThemSendsNothing) {
    kittest::App app;
    RCT r{0, 0, 200, 200};
    // Built by hand because MakeScrolled empties the record after setting its bars, which would
    // hide events that the setters send.
    WINDOW win = xvt_win_create(WIN_DOC, &r, "w", 0, app.task(), WSF_VSCROLL | WSF_HSCROLL, 0, FollowLines, 0);
    app.run_pending();
    app.clear_events();
    xvt_sbar_set_range(win, VSCROLL, 0, 1000);
    xvt_sbar_set_proportion(win, VSCROLL, 1500);  // above the extent: kept as given
    xvt_sbar_set_pos(win, VSCROLL, 250);
    xvt_sbar_set_range(win, HSCROLL, -10, 90);
    xvt_sbar_set_proportion(win, HSCROLL, 20);
    xvt_sbar_set_pos(win, HSCROLL, 70);
    long min, max;
    xvt_sbar_get_range(win, VSCROLL, &min, &max);
    EXPECT_EQ((std::vector<long>{min, max, xvt_sbar_get_proportion(win, VSCROLL), xvt_sbar_get_pos(win, VSCROLL)}),
              (std::vector<long>{0, 1000, 1500, 250}));
    xvt_sbar_get_range(win, HSCROLL, &min, &max);
    EXPECT_EQ((std::vector<long>{min, max, xvt_sbar_get_proportion(win, HSCROLL), xvt_sbar_get_pos(win, HSCROLL)}),
              (std::vector<long>{-10, 90, 20, 70}));
    app.run_pending();
    // Pending events have been run first, so an event that was queued rather than sent at once
    // would be caught too.
    EXPECT_TRUE(Scrolls(app, win).empty());
}

TEST(KitScrollBars, UserActionsArriveAsScrollEventsAndTheThumbMovesOnlyWhenSet) {
    kittest::App app;
    WINDOW win = MakeScrolled(app);
    // The event carries 50, the position before the handler reacts; the handler then sets 51,
    // which the next vertical events report.
    kittest::scroll_action(win, VSCROLL, QAbstractSlider::SliderSingleStepAdd);
    kittest::scroll_action(win, VSCROLL, QAbstractSlider::SliderSingleStepSub);
    kittest::scroll_action(win, VSCROLL, QAbstractSlider::SliderPageStepAdd);
    kittest::scroll_action(win, HSCROLL, QAbstractSlider::SliderPageStepSub);
    // The handler moved the thumb once (line down); nothing else moved it.
    EXPECT_EQ(xvt_sbar_get_pos(win, VSCROLL), 51);
    EXPECT_EQ(xvt_sbar_get_pos(win, HSCROLL), 50);
    EXPECT_EQ(kittest::scroll_thumb(win, VSCROLL), 51);
    EXPECT_EQ(kittest::scroll_thumb(win, HSCROLL), 50);
    kittest::scroll_drag(win, VSCROLL, 70);
    EXPECT_EQ(kittest::scroll_thumb(win, VSCROLL), 70);  // the thumb follows a drag
    kittest::scroll_drag(win, VSCROLL, 80);
    // Letting go sends SC_THUMB with the last dragged position, 80. FollowLines ignores it, so the
    // thumb has nothing to hold it there.
    kittest::scroll_release(win, VSCROLL);
    EXPECT_EQ(Scrolls(app, win), (std::vector<Scroll>{
                                      {E_VSCROLL, SC_LINE_DOWN, 50},
                                      {E_VSCROLL, SC_LINE_UP, 51},
                                      {E_VSCROLL, SC_PAGE_DOWN, 51},
                                      {E_HSCROLL, SC_PAGE_UP, 50},
                                      {E_VSCROLL, SC_THUMBTRACK, 70},
                                      {E_VSCROLL, SC_THUMBTRACK, 80},
                                      {E_VSCROLL, SC_THUMB, 80},
                                  }));
    // The dragged thumb went back: the handler set no position.
    EXPECT_EQ(xvt_sbar_get_pos(win, VSCROLL), 51);
    EXPECT_EQ(kittest::scroll_thumb(win, VSCROLL), 51);
    app.clear_events();
    kittest::send(win, kittest::scroll_event(VSCROLL, SC_THUMB, 5));  // straight to the handler
    EXPECT_EQ(Scrolls(app, win), (std::vector<Scroll>{{E_VSCROLL, SC_THUMB, 5}}));
}

// A notch is 120 units and gives three steps, so one step takes 40. Negative turns step down or
// right, positive ones up or left.
TEST(KitScrollBars, TheWheelGivesThreeLineStepsANotch) {
    kittest::App app;
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    struct Turn {
        int delta;
        Qt::KeyboardModifiers mods;
        Qt::Orientation orientation;
    };
    struct Case {
        const char* what;
        std::vector<Turn> turns;
        std::vector<Scroll> got;
    };
    // Part steps add up within one direction: two turns of -60 give one step with 20 left over,
    // then two more from 80. After -30, a turn of 30 starts again from nothing, and 10 more
    // reaches 40 for one step up; a plain sum would be 10 and give none.
    const Case cases[] = {
        // The handler follows the steps down, so each reads the new position.
        {"a notch towards the user", {{-120, none, Qt::Vertical}}, Repeat(3, {E_VSCROLL, SC_LINE_DOWN, 50}, 1)},
        {"a notch away", {{120, none, Qt::Vertical}}, Repeat(3, {E_VSCROLL, SC_LINE_UP, 50})},
        {"two notches at once", {{240, none, Qt::Vertical}}, Repeat(6, {E_VSCROLL, SC_LINE_UP, 50})},
        {"with Shift", {{-120, shift, Qt::Vertical}}, Repeat(3, {E_HSCROLL, SC_LINE_DOWN, 50})},
        {"Shift on a platform that turned it", {{120, shift, Qt::Horizontal}}, Repeat(3, {E_HSCROLL, SC_LINE_UP, 50})},
        {"a tilting wheel", {{-120, none, Qt::Horizontal}}, Repeat(3, {E_HSCROLL, SC_LINE_DOWN, 50})},
        {"a notch in halves", {{-60, none, Qt::Vertical}, {-60, none, Qt::Vertical}},
         Repeat(3, {E_VSCROLL, SC_LINE_DOWN, 50}, 1)},
        {"less than a step", {{-39, none, Qt::Vertical}}, {}},
        // A part step turned back is forgotten: only the last 40 count.
        {"a part step turned back", {{-30, none, Qt::Vertical}, {30, none, Qt::Vertical}, {10, none, Qt::Vertical}},
         {{E_VSCROLL, SC_LINE_UP, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so neither a moved position nor a leftover part step reaches
        // the next one.
        WINDOW win = MakeScrolled(app);
        for (const Turn& t : c.turns) kittest::wheel(win, PNT{100, 90}, t.delta, t.mods, t.orientation);
        EXPECT_EQ(Scrolls(app, win), c.got);
        // Nothing but the handler moves the bars.
        EXPECT_EQ(kittest::scroll_thumb(win, HSCROLL), 50);
        xvt_vobj_destroy(win);
    }
}

TEST(KitScrollBars, TheWheelOverABarStepsThatBar) {
    kittest::App app;
    WINDOW win = MakeScrolled(app);
    // The three steps down are followed by the handler from 50 to 53; the three steps up on the
    // horizontal bar are not followed, so that one stays at 50.
    kittest::scroll_wheel(win, VSCROLL, -120);
    kittest::scroll_wheel(win, HSCROLL, 120);
    std::vector<Scroll> want = Repeat(3, {E_VSCROLL, SC_LINE_DOWN, 50}, 1);
    for (const Scroll& s : Repeat(3, {E_HSCROLL, SC_LINE_UP, 50})) want.push_back(s);
    EXPECT_EQ(Scrolls(app, win), want);
    // The thumb shows the program's position, not a drag of Qt's own.
    EXPECT_EQ(kittest::scroll_thumb(win, VSCROLL), 53);
    EXPECT_EQ(kittest::scroll_thumb(win, HSCROLL), 50);
}

TEST(KitScrollBars, TheWheelPassesOverChildrenThatDoNotScroll) {
    kittest::App app;
    WINDOW win = MakeScrolled(app);
    WIN_DEF edit{CTL_EDIT, {10, 10, 34, 100}, "field", 1, 0, 0};
    WIN_DEF list{CTL_LIST, {40, 10, 100, 100}, nullptr, 2, 0, 0};
    WIN_DEF bar{CTL_VSCROLL, {10, 150, 100, 167}, nullptr, 3, 0, 0};
    ASSERT_NE(xvt_ctl_create_def(&edit, win, 0), NULL_WIN);
    WINDOW rows = xvt_ctl_create_def(&list, win, 0);
    // Thirty rows are far more than the list's height of 60 can show, so it has something of its
    // own to scroll.
    for (int i = 0; i < 30; ++i) xvt_list_add(rows, -1, "row");
    WINDOW sbar = xvt_ctl_create_def(&bar, win, 0);
    xvt_sbar_set_range(sbar, VSCROLL, 0, 10);
    WIN_DEF text{CTL_TEXTEDIT, {110, 10, 190, 140}, "a\nb", 4, 0, 0};
    ASSERT_NE(xvt_tx_create_def(&text, win, 0), nullptr);
    app.run_pending();
    struct Case {
        const char* what;
        PNT where;
        size_t window_steps;
    };
    // Points are given vertical first, like the rectangles: {70, 50} lies in the list, which spans
    // 40 to 100 down and 10 to 100 across.
    const Case cases[] = {
        {"the client area", {105, 120}, 3},
        {"an edit field", {20, 50}, 3},
        {"a text edit", {150, 70}, 3},
        {"a list box, which scrolls itself", {70, 50}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is shared by the cases, so each count has to start from an empty record.
        app.clear_events();
        kittest::wheel(win, c.where, -120);
        EXPECT_EQ(Scrolls(app, win).size(), c.window_steps);
    }
    // A scroll-bar control steps as it does for its arrows: to its window.
    app.clear_events();
    kittest::wheel(win, PNT{50, 158}, -120);
    // The steps must come as E_CONTROL events naming control 3, and none as the window's own
    // E_VSCROLL, or a program would scroll the wrong thing.
    size_t controls = 0;
    for (const kittest::Event& e : app.events())
        if (e.win == win && e.ev.type == E_CONTROL && e.ev.v.ctl.id == 3 && e.ev.v.ctl.ci.v.scroll.what == SC_LINE_DOWN)
            ++controls;
    EXPECT_EQ(controls, 3u);
    EXPECT_TRUE(Scrolls(app, win).empty());
}

TEST(KitScrollBars, AWindowClosedByAWheelStepHearsNoMore) {
    kittest::App app;
    WINDOW win = MakeScrolled(app, CloseOnScroll);
    // One notch is worth three steps, but the first closes the window, so the other two must be
    // dropped and a single event remains.
    kittest::wheel(win, PNT{100, 90}, -120);
    EXPECT_FALSE(kittest::valid(win));
    EXPECT_EQ(Scrolls(app, win).size(), 1u);
    // Runs whatever was still queued for the closed window, which must do no harm.
    app.run_pending();
}
