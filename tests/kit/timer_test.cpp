/*
 * Runs timers on a simulated clock that the tests move by hand, and checks which ticks arrive, at
 * what time and in what order. The handlers leave their findings in globals or statics, which a
 * test clears before the part it wants to measure. Creating windows and timers comes first, then
 * run_pending to settle events, then advance to let time pass.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "plat/tick.h"

namespace {

std::vector<std::pair<long, uint32_t>> g_ticks;  // timer id, clock at the tick
long g_tick_timer;

// Both windows of the first test use this handler. The comparison with the task window keeps the
// document window's E_CREATE from starting a second 50 timer.
long RecordTicks(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE && win == reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW)))
        g_tick_timer = xvt_timer_create(win, 50);
    if (ev->type == E_TIMER) g_ticks.push_back({ev->v.timer.id, GetTickCount()});
    return 0;
}

}  // namespace

TEST(KitTimers, TimersFireOnTheVirtualClockInDeadlineOrder) {
    g_ticks.clear();
    kittest::App app(RecordTicks);
    uint32_t t0 = app.now();
    ASSERT_NE(g_tick_timer, 0);
    RCT r{0, 0, 50, 50};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "w", 0, app.task(), 0, 0, RecordTicks, 0);
    long click = xvt_timer_create(win, 120);
    app.run_pending();
    EXPECT_TRUE(g_ticks.empty());  // no time passes while events are processed
    app.advance(240);
    std::vector<std::pair<long, uint32_t>> want = {
        {g_tick_timer, t0 + 50},  {g_tick_timer, t0 + 100}, {click, t0 + 120},
        {g_tick_timer, t0 + 150}, {g_tick_timer, t0 + 200}, {click, t0 + 240},
    };
    EXPECT_EQ(g_ticks, want);
    EXPECT_EQ(app.now(), t0 + 240);
    // Destroying the window destroys its timers.
    g_ticks.clear();
    xvt_vobj_destroy(win);
    app.advance(240);
    for (auto [id, when] : g_ticks) EXPECT_EQ(id, g_tick_timer);
    // The clock goes from t0 + 240 to t0 + 480, so the task timer ticks at 250, 300, 350, 400 and
    // 450.
    EXPECT_EQ(g_ticks.size(), 5u);
}

TEST(KitTimers, ATimerMayDestroyItselfAndPumpEventsInsideItsTick) {
    static long self;
    static int fired;
    static std::vector<EVENT_TYPE> nested;
    static WINDOW other;
    // Captures nothing, so that it converts to a plain handler function; what it shares with the
    // test has to be static.
    auto handler = [](WINDOW win, EVENT* ev) -> long {
        if (ev->type == E_TIMER && ev->v.timer.id == self) {
            ++fired;
            xvt_timer_destroy(self);
            xvt_dwin_invalidate_rect(other, nullptr);
            // Pending updates go out inside the tick.
            xvt_app_process_pending_events();
        }
        if (ev->type == E_UPDATE && win == other) nested.push_back(E_UPDATE);
        return 0;
    };
    fired = 0;
    nested.clear();
    kittest::App app;
    RCT r{0, 0, 50, 50};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "w", 0, app.task(), 0, 0, handler, 0);
    other = xvt_win_create(WIN_DOC, &r, "other", 0, app.task(), 0, 0, handler, 0);
    app.run_pending();
    // Drops the updates caused by creating the windows, so that only the one from inside the tick
    // is counted.
    nested.clear();
    self = xvt_timer_create(win, 10);
    app.advance(100);
    // 100 has room for ten ticks of 10; destroying the timer in its first leaves one.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(nested, (std::vector<EVENT_TYPE>{E_UPDATE}));
    EXPECT_EQ(xvt_timer_create(NULL_WIN, 10), 0);
    long a = xvt_timer_create(win, 10), b = xvt_timer_create(win, 10);
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(a, self);
}
