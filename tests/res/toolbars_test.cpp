/*
 * Builds two toolbar resources as real controls in a window and measures where they land. A test
 * lists the buttons it expects in order, and CheckRow creates the bar, then walks the list,
 * working out each button's place from those before it. The page test goes on with the bar it gets
 * back, checking its height and drawn pictures.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/res/tables.h"
#include "tests/support/rects.h"

namespace {

using kitrects::Corners;
using kitrects::Outer;

long PassToControls(WINDOW win, EVENT* ev) {
    xvtcm_process_event(win, ev);
    return 0;
}

struct Button {
    long id, picture;
    bool after_separator;
};

// Makes the toolbar of the text in a window, and checks that its buttons run
// across in order, a separator's gap before those that follow one.
WINDOW CheckRow(kittest::App& app, long text_id, const std::vector<Button>& buttons) {
    // The order is top, left, bottom, right, so the window is 600 - 10 = 590 wide, the width
    // expected of the bar below.
    RCT r{10, 10, 300, 600};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "toolbar", 0, app.task(), 0, 0, PassToControls, 0);
    const char* text = xvt_res_get_toolbar_text(text_id);
    EXPECT_NE(text, nullptr);
    WINDOW bar = xvtcm_create_toolbar(win, 3, text);
    app.run_pending();
    EXPECT_NE(bar, NULL_WIN);
    // A fatal ASSERT needs a void function, so the failure is recorded above and the caller gets
    // NULL_WIN.
    if (!bar) return NULL_WIN;
    EXPECT_EQ(Corners(Outer(bar)), (std::vector<int>{0, 0, 48, 590}));  // as wide as the window
    short left = KIT_PICBUTTON_ROW_LEFT;
    size_t count = 0;
    // Counting the bar's picture buttons catches extra ones, which the walk over the expected ids
    // would miss.
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.parent == bar && o.type == CTL_PICBUTTON) ++count;
    EXPECT_EQ(count, buttons.size());
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.id);
        // In the page toolbar, button 41 follows five buttons and one gap, so its left edge is
        // KIT_PICBUTTON_ROW_LEFT + 5 * KIT_PICBUTTON_SIZE + 8.
        if (b.after_separator) left += 8;
        WINDOW button = toolbar_get_ctl_window(bar, b.id);
        EXPECT_NE(button, NULL_WIN);
        if (!button) continue;
        EXPECT_EQ(kittest::text(button), "#" + std::to_string(b.picture));
        EXPECT_EQ(Corners(Outer(button)),
                  (std::vector<int>{KIT_PICBUTTON_ROW_TOP, left, KIT_PICBUTTON_ROW_TOP + KIT_PICBUTTON_SIZE,
                                    left + KIT_PICBUTTON_SIZE}));
        left += KIT_PICBUTTON_SIZE;
    }
    return bar;
}

}  // namespace

TEST(ResToolbars, PageToolbarRunsInItsGroupsWithItsPictures) {
    restest::Tables tables;
    kittest::App app;
    const std::vector<Button> buttons = {
        {1, 410, false},  {2, 420, false},  {3, 430, false},  {17, 428, false}, {18, 426, false},
        {41, 434, true},  {42, 436, false}, {43, 440, true},  {20, 520, false}, {21, 530, false},
        {22, 540, false},
    };
    WINDOW bar = CheckRow(app, PAGE_TOOLBAR, buttons);
    ASSERT_NE(bar, NULL_WIN);
    KIT_TOOLBAR_METRICS m;
    ASSERT_TRUE(xvtcm_get_toolbar_metrics(bar, &m));
    EXPECT_EQ(m.height, 48);
    // Every button shows its picture, not the bare face.
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.id);
        QImage face = kittest::grab(toolbar_get_ctl_window(bar, b.id));
        std::set<QRgb> colours;
        // The outer two pixels on each side are skipped, so colours found only at the button's
        // edge do not count towards the three.
        for (int y = 2; y < face.height() - 2; ++y)
            for (int x = 2; x < face.width() - 2; ++x) colours.insert(face.pixel(x, y));
        EXPECT_GE(colours.size(), 3u);
    }
}

TEST(ResToolbars, SiteboxToolbarRunsInItsGroups) {
    restest::Tables tables;
    kittest::App app;
    CheckRow(app, Sitebox_toolbar,
             {{1, 700, false}, {2, 710, false}, {3, 720, false}, {4, 730, true}, {5, 740, false}, {22, 540, true}});
}
