/*
 * Checks the Win32-style window calls against windows made through the XVT kit. Windows come from
 * Make, which also runs the pending events, so a test starts from settled windows and then
 * compares what each call returns with the kit's visibility, active window, pixels and pending
 * region. Kit rectangles are written top, left, bottom, right, while RECT and QRegion put x first,
 * so the same numbers mean different sides.
 */
#include <gtest/gtest.h>

#include "kit/test_driver.h"
#include "kit/wincalls.h"
#include "kit/xvt.h"

namespace {

WINDOW Make(kittest::App& app, WIN_TYPE kind, WINDOW parent, RCT r) {
    WINDOW win = xvt_win_create(kind, &r, "w", 0, parent, 0, 0, kittest::ignore_events, 0);
    app.run_pending();
    return win;
}

// A point of a window's client area in screen coordinates.
POINT OnScreen(kittest::App& app, WINDOW win, short v, short h) {
    PNT p{v, h};
    xvt_vobj_translate_points(win, app.screen(), &p, 1);
    // PNT holds v before h and POINT holds x before y, so the two swap places.
    return POINT{p.h, p.v};
}

}  // namespace

TEST(PlatWindow, ShowingHidingAndBringingForward) {
    kittest::App app;
    WINDOW a = Make(app, WIN_DOC, app.task(), {10, 10, 150, 200});
    WINDOW b = Make(app, WIN_DOC, app.task(), {40, 40, 180, 230});
    WINDOW child = Make(app, WIN_PLAIN, a, {10, 10, 50, 50});
    xvt_vobj_raise(b);
    app.run_pending();
    ASSERT_EQ(kittest::active(), b);

    // ShowWindow returns whether the window was visible before the call, so the second hide gives
    // false, and so does the SW_SHOWNA that shows it again.
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(xvt_vobj_is_visible(child));
    EXPECT_FALSE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(ShowWindow(child, SW_SHOWNA));
    EXPECT_TRUE(xvt_vobj_is_visible(child));
    EXPECT_EQ(kittest::active(), b);  // shown where it lies
    // a was visible already, hence true; the change of the active window is read after the pending
    // events have run.
    EXPECT_TRUE(ShowWindow(a, SW_SHOWNORMAL));
    app.run_pending();
    EXPECT_EQ(kittest::active(), a);  // brought forward
    EXPECT_FALSE(ShowWindow(NULL_WIN, SW_SHOW));
}

TEST(PlatWindow, ChildrenAndTheWindowUnderAPoint) {
    kittest::App app;
    WINDOW doc = Make(app, WIN_DOC, app.task(), {10, 10, 210, 310});
    WINDOW child = Make(app, WIN_PLAIN, doc, {20, 20, 120, 220});
    WINDOW grandchild = Make(app, WIN_PLAIN, child, {10, 10, 40, 60});
    xvt_vobj_raise(doc);
    app.run_pending();

    struct Case {
        HWND parent, win;
        bool child;
    };
    // Descent counts at any depth, a window is not its own child, and a null handle on either side
    // gives false.
    const Case cases[] = {
        {doc, child, true},       {doc, grandchild, true}, {child, grandchild, true}, {child, doc, false},
        {doc, doc, false},        {grandchild, child, false}, {NULL_WIN, doc, false}, {doc, NULL_WIN, false},
    };
    for (const Case& c : cases) EXPECT_EQ(bool(IsChild(c.parent, c.win)), c.child);

    EXPECT_EQ(WindowFromPoint(OnScreen(app, grandchild, 5, 5)), grandchild);
    // Still inside child but past grandchild, which covers only v 10 to 40 and h 10 to 60 of it.
    EXPECT_EQ(WindowFromPoint(OnScreen(app, child, 80, 150)), child);
    EXPECT_EQ(WindowFromPoint(OnScreen(app, doc, 190, 290)), doc);
}

TEST(PlatWindow, ScrollingMovesPixelsAndUpdatingPaintsTheRestAtOnce) {
    kittest::App app;
    WINDOW win = Make(app, WIN_DOC, app.task(), {10, 10, 110, 210});
    xvt_vobj_raise(win);
    app.run_pending();
    CBRUSH black{PAT_SOLID, COLOR_BLACK};
    xvt_dwin_set_cbrush(win, &black);
    RCT band{50, 0, 60, 200};
    xvt_dwin_draw_rect(win, &band);
    // Drops the updates of creation, so that the list read below holds only the one from
    // UpdateWindow.
    app.clear_events();

    ScrollWindow(win, 0, -20, nullptr, nullptr);
    EXPECT_EQ(kittest::pixel(win, 100, 35), 0x000000u);  // the band, 20 pixels up
    EXPECT_EQ(kittest::pixel(win, 100, 55), 0xFFFFFFu);
    // The client is 100 high and 200 wide; moving it up by 20 uncovers rows 80 to 99 over the full
    // width.
    EXPECT_EQ(kittest::pending(win), QRegion(0, 80, 200, 20));
    UpdateWindow(win);
    std::vector<RCT> updates = app.updates(win);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].top, 80);
    EXPECT_EQ(updates[0].bottom, 100);
    EXPECT_TRUE(kittest::pending(win).isEmpty());

    // Only the part given, within the clip, moves.
    RECT part{0, 0, 100, 100}, clip{0, 0, 50, 100};
    ScrollWindow(win, 10, 0, &part, &clip);
    // Within the clip, 50 wide and 100 high, a move of 10 to the right uncovers the leftmost 10
    // columns.
    EXPECT_EQ(kittest::pending(win), QRegion(0, 0, 10, 100));
}
