#include <gtest/gtest.h>

#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/support/rects.h"

namespace {

using kitrects::Corners;

constexpr COLOR kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlue = 0x0000FF, kGreen = 0x00FF00;

// Paints every update with the colour in its app data, over the whole window:
// only the invalid region may take it.
long PaintWithData(WINDOW win, EVENT* ev) {
    if (ev->type == E_UPDATE) xvt_dwin_clear(win, static_cast<COLOR>(xvt_vobj_get_data(win)));
    return 0;
}

WINDOW Canvas(kittest::App& app, short width, short height, COLOR paint) {
    RCT r{0, 0, height, width};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "canvas", 0, app.task(), 0, 0, PaintWithData, paint);
    app.run_pending();
    app.clear_events();
    return win;
}

}  // namespace

TEST(KitUpdates, InvalidRectanglesComeAsOneUpdateClippedToTheirRegion) {
    kittest::App app;
    WINDOW win = Canvas(app, 100, 80, kWhite);
    xvt_vobj_set_data(win, kRed);
    RCT a{10, 10, 20, 20}, b{50, 60, 60, 70};
    xvt_dwin_invalidate_rect(win, &a);
    xvt_dwin_invalidate_rect(win, &b);
    EXPECT_EQ(kittest::pending(win), QRegion(10, 10, 10, 10) + QRegion(60, 50, 10, 10));
    EXPECT_TRUE(app.updates(win).empty());  // nothing before events are processed
    xvt_dwin_update(win);
    ASSERT_EQ(app.updates(win).size(), 1u);
    RCT got = app.updates(win)[0];
    EXPECT_EQ(Corners(got), (std::vector<int>{10, 10, 60, 70}));
    EXPECT_EQ(kittest::pixel(win, 15, 15), kRed);
    EXPECT_EQ(kittest::pixel(win, 65, 55), kRed);
    EXPECT_EQ(kittest::pixel(win, 40, 40), kWhite);  // inside the bounding rectangle, outside the region
    EXPECT_TRUE(kittest::pending(win).isEmpty());
    xvt_dwin_update(win);  // nothing pending: nothing sent
    app.run_pending();
    EXPECT_EQ(app.updates(win).size(), 1u);
    // Posted: the update comes once events are processed.
    xvt_dwin_invalidate_rect(win, nullptr);
    app.run_pending();
    EXPECT_EQ(app.updates(win).size(), 2u);
    EXPECT_EQ(kittest::pixel(win, 40, 40), kRed);
}

TEST(KitUpdates, DrawingOutsideAnUpdateLandsInTheBackingImageAtOnce) {
    static WINDOW drawn;
    auto handler = [](WINDOW, EVENT* ev) -> long {
        if (ev->type == E_CHAR) {
            CBRUSH brush{PAT_SOLID, kBlue};
            xvt_dwin_set_cbrush(drawn, &brush);
            RCT r{5, 5, 15, 25};
            xvt_dwin_draw_rect(drawn, &r);
        }
        return 0;
    };
    kittest::App app;
    drawn = Canvas(app, 100, 80, kWhite);
    xvt_win_set_handler(drawn, handler);
    kittest::send(drawn, kittest::char_event('x'));
    EXPECT_EQ(kittest::pixel(drawn, 10, 10), kBlue);
    EXPECT_EQ(kittest::pixel(drawn, 24, 14), 0u);  // the black pen's outline
    EXPECT_EQ(kittest::pixel(drawn, 25, 10), kWhite);
    EXPECT_TRUE(app.updates(drawn).empty());
}

TEST(KitUpdates, ScrollRectShiftsPixelsAndInvalidatesTheStrip) {
    kittest::App app;
    WINDOW win = Canvas(app, 100, 100, kWhite);
    RCT mark{20, 30, 30, 40};
    CBRUSH brush{PAT_SOLID, kGreen};
    CPEN none{1, PAT_HOLLOW, P_SOLID, 0};
    xvt_dwin_set_cbrush(win, &brush);
    xvt_dwin_set_cpen(win, &none);
    xvt_dwin_draw_rect(win, &mark);
    RCT pending_part{0, 0, 5, 100};
    xvt_dwin_invalidate_rect(win, &pending_part);

    RCT area{0, 0, 100, 100};
    xvt_dwin_scroll_rect(win, &area, 0, 10);  // down by 10
    EXPECT_EQ(kittest::pixel(win, 35, 35), kGreen);
    EXPECT_EQ(kittest::pixel(win, 35, 22), kWhite);
    // The pending strip moved with the pixels; the uncovered top is invalid.
    EXPECT_EQ(kittest::pending(win), QRegion(0, 0, 100, 15));
    app.run_pending();
    app.clear_events();

    // Cut to the rectangle: nothing outside it moves.
    RCT left_half{0, 0, 100, 50};
    xvt_dwin_scroll_rect(win, &left_half, 15, 0);
    EXPECT_EQ(kittest::pixel(win, 45, 35), kGreen);   // 30..40 moved to 45..49, cut at 50
    EXPECT_EQ(kittest::pixel(win, 49, 35), kGreen);
    EXPECT_EQ(kittest::pixel(win, 52, 35), kWhite);
    EXPECT_EQ(kittest::pending(win), QRegion(0, 0, 15, 100));
    app.run_pending();
    ASSERT_EQ(app.updates(win).size(), 1u);
    EXPECT_EQ(app.updates(win)[0].right, 15);
}

// Each way the pixels move reads every row and column before it is written
// over: up and to the left as much as down and to the right.
TEST(KitUpdates, ScrollRectMovesEveryPixelOnceInEachDirection) {
    struct Case {
        int dx, dy;
    } cases[] = {{0, -7}, {0, 7}, {-9, 0}, {9, 0}, {6, 5}, {-5, -4}, {5, -6}, {-6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "by " << c.dx << ", " << c.dy);
        kittest::App app;
        WINDOW win = Canvas(app, 60, 50, kWhite);
        CPEN none{1, PAT_HOLLOW, P_SOLID, 0};
        xvt_dwin_set_cpen(win, &none);
        // Stripes a pixel wide each way, so that a row or column read after
        // it was written over shows.
        for (short i = 0; i < 20; ++i) {
            CBRUSH brush{PAT_SOLID, i % 2 ? kRed : kBlue};
            xvt_dwin_set_cbrush(win, &brush);
            RCT row{short(15 + i), 15, short(16 + i), 45};
            xvt_dwin_draw_rect(win, &row);
        }
        CBRUSH green{PAT_SOLID, kGreen};
        xvt_dwin_set_cbrush(win, &green);
        for (short x = 15; x < 45; x += 2) {
            RCT column{15, x, 35, short(x + 1)};
            xvt_dwin_draw_rect(win, &column);
        }
        std::vector<COLOR> before;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) before.push_back(kittest::pixel(win, x, y));
        RCT area{0, 0, 50, 60};
        xvt_dwin_scroll_rect(win, &area, c.dx, c.dy);
        int wrong = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) {
                int fx = x - c.dx, fy = y - c.dy;
                if (fx < 0 || fx >= 60 || fy < 0 || fy >= 50) continue;  // uncovered: repainted later
                wrong += kittest::pixel(win, x, y) != before[size_t(fy * 60 + fx)];
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(KitUpdates, ResizeKeepsThePixelsAndInvalidatesOnlyTheNewPart) {
    kittest::App app;
    WINDOW win = Canvas(app, 60, 40, kRed);
    xvt_vobj_set_data(win, kBlue);
    RCT bigger{0, 0, 50, 80};
    xvt_vobj_move(win, &bigger);
    EXPECT_EQ(kittest::pending(win), QRegion(0, 0, 80, 50) - QRegion(0, 0, 60, 40));
    app.run_pending();
    EXPECT_EQ(kittest::pixel(win, 10, 10), kRed);
    EXPECT_EQ(kittest::pixel(win, 70, 10), kBlue);
    EXPECT_EQ(kittest::pixel(win, 10, 45), kBlue);
}

TEST(KitUpdates, HiddenWindowsKeepTheirRegionUntilShown) {
    kittest::App app;
    WINDOW win = Canvas(app, 50, 50, kRed);
    xvt_vobj_set_visible(win, FALSE);
    xvt_dwin_invalidate_rect(win, nullptr);
    app.run_pending();
    EXPECT_TRUE(app.updates(win).empty());
    xvt_vobj_set_visible(win, TRUE);
    app.run_pending();
    EXPECT_EQ(app.updates(win).size(), 1u);
}
