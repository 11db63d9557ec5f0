#include <gtest/gtest.h>

#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

// Follows every line action by one, as a view scrolling its page would, and
// ignores the others.
long FollowLines(WINDOW win, EVENT* ev) {
    if (ev->type != E_VSCROLL) return 0;
    long pos = xvt_sbar_get_pos(win, VSCROLL);
    if (ev->v.scroll.what == SC_LINE_DOWN) xvt_sbar_set_pos(win, VSCROLL, pos + 1);
    return 0;
}

struct Scroll {
    EVENT_TYPE type;
    SCROLL_CONTROL what;
    short pos;
    bool operator==(const Scroll& o) const { return type == o.type && what == o.what && pos == o.pos; }
};

std::ostream& operator<<(std::ostream& os, const Scroll& s) {
    return os << "{" << s.type << " " << s.what << " " << s.pos << "}";
}

std::vector<Scroll> Scrolls(const kittest::App& app, WINDOW win) {
    std::vector<Scroll> out;
    for (const kittest::Event& e : app.events())
        if (e.win == win && (e.ev.type == E_VSCROLL || e.ev.type == E_HSCROLL))
            out.push_back(Scroll{e.ev.type, e.ev.v.scroll.what, e.ev.v.scroll.pos});
    return out;
}

}  // namespace

TEST(KitScrollBars, ValuesAreKeptAsSetAndSettingThemSendsNothing) {
    kittest::App app;
    RCT r{0, 0, 200, 200};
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
    EXPECT_TRUE(Scrolls(app, win).empty());
}

TEST(KitScrollBars, UserActionsArriveAsScrollEventsAndTheThumbMovesOnlyWhenSet) {
    kittest::App app;
    RCT r{0, 0, 200, 200};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "w", 0, app.task(), WSF_VSCROLL | WSF_HSCROLL, 0, FollowLines, 0);
    for (SCROLL_TYPE t : {VSCROLL, HSCROLL}) {
        xvt_sbar_set_range(win, t, 0, 100);
        xvt_sbar_set_proportion(win, t, 10);
        xvt_sbar_set_pos(win, t, 50);
    }
    app.run_pending();
    app.clear_events();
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
