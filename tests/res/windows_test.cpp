/*
 * Opens two window resources and checks what a user would see: caption, menu bar, controls and how
 * these are laid out. Open turns a resource id into a raised window with its pending events run,
 * and CheckControls compares its controls with a table. Each test then adds the layout rules of
 * its own window, comparing edges rather than exact positions where it can.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "tests/res/tables.h"
#include "tests/support/rects.h"

namespace {

using kitrects::Client;
using kitrects::Corners;
using kitrects::Outer;

WINDOW Open(kittest::App& app, long id) {
    WIN_DEF* def = xvt_res_get_win_def(id);
    // An id without a definition gives NULL_WIN, which the tests assert against before they use
    // the window.
    if (!def) return NULL_WIN;
    WINDOW win = xvt_win_create_def(def, app.task(), 0, kittest::ignore_events, 0);
    // The definition is released here once the window has been created from it, so callers own
    // only the window.
    xvt_res_free_win_def(def);
    xvt_vobj_raise(win);
    app.run_pending();
    return win;
}

struct Control {
    long id;
    WIN_TYPE type;
    std::string text;
};

// The ASSERT on a missing control leaves only this helper: the controls after it go unchecked, but
// the calling test carries on.
void CheckControls(WINDOW win, const std::vector<Control>& controls) {
    RCT client = Client(win);
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        WINDOW ctl = xvt_win_get_ctl(win, c.id);
        ASSERT_NE(ctl, NULL_WIN);
        EXPECT_EQ(xvt_vobj_get_type(ctl), c.type);
        EXPECT_EQ(kittest::text(ctl), c.text);
        EXPECT_TRUE(xvt_vobj_is_visible(ctl));
        RCT r = Outer(ctl);
        // Touching the client area's edge is allowed, crossing it is not; the corners are printed
        // on failure as top, left, bottom, right.
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
            << Corners(r)[0] << "," << Corners(r)[1] << "," << Corners(r)[2] << "," << Corners(r)[3];
    }
}

}  // namespace

TEST(ResWindows, PageWindowOpensWithItsRowsAndMenuBar) {
    restest::Tables tables;
    kittest::App app;
    WINDOW win = Open(app, 101);
    ASSERT_NE(win, NULL_WIN);
    EXPECT_EQ(kittest::text(win), "Page");
    EXPECT_EQ(xvt_vobj_get_type(win), WIN_DOC);
    // Top, left, bottom, right: the client area is 420 high and 600 wide.
    EXPECT_EQ(Corners(Client(win)), (std::vector<int>{0, 0, 420, 600}));
    EXPECT_EQ(kittest::menu_bar(win), MENU_BAR_PAGE);
    EXPECT_EQ(kittest::shown_menu_owner(), win);
    CheckControls(win, {{1, CTL_EDIT, ""},
                        {2, CTL_TEXT, "Title:"},
                        {4, CTL_TEXT, "Location:"},
                        {5, CTL_LISTEDIT, ""}});
    // The toolbar and the Sitebox button are the window's own to make.
    EXPECT_EQ(xvt_win_get_ctl(win, 3), NULL_WIN);
    EXPECT_EQ(xvt_win_get_ctl(win, 6), NULL_WIN);
    // Each label stands left of its field, the Location row above the Title row.
    RCT title = Outer(xvt_win_get_ctl(win, 1)), location = Outer(xvt_win_get_ctl(win, 5));
    EXPECT_LE(Outer(xvt_win_get_ctl(win, 2)).right, title.left);
    EXPECT_LE(Outer(xvt_win_get_ctl(win, 4)).right, location.left);
    EXPECT_LT(location.top, title.top);
    EXPECT_EQ(title.bottom - title.top, 24);
}

TEST(ResWindows, AboutWindowHoldsItsTextAndOKBelowItsPicture) {
    restest::Tables tables;
    kittest::App app;
    WINDOW win = Open(app, 310);
    ASSERT_NE(win, NULL_WIN);
    EXPECT_EQ(kittest::text(win), "About Pelicarte");
    EXPECT_EQ(kittest::menu_bar(win), 0);
    CheckControls(win, {{6, CTL_TEXT, ""}, {7, CTL_BUTTON, "OK"}});
    // The build's text fits in control 6.
    WINDOW text = xvt_win_get_ctl(win, 6);
    // This has to come after CheckControls, which expects control 6 to be still empty as the
    // resource made it.
    xvt_vobj_set_title(text, "b11  Fri Jun  9 09:45:02 1995");
    EXPECT_EQ(kittest::text(text), "b11  Fri Jun  9 09:45:02 1995");
    RCT label = Outer(text);
    EXPECT_GE(label.right - label.left, xvt_dwin_get_text_width(win, "b11  Fri Jun  9 09:45:02 1995", -1));
    // The picture is drawn centred along the top: it fits across, above control 6.
    IMAGE picture = xvt_res_get_image(1300);
    ASSERT_NE(picture, nullptr);
    short width, height;
    xvt_image_get_dimensions(picture, &width, &height);
    xvt_image_destroy(picture);
    // The client area starts at 0, so its right edge is also its width. Likewise label.top is the
    // height free above the label, and the last check puts the OK button under it.
    EXPECT_LE(width, Client(win).right);
    EXPECT_LE(height, label.top);
    EXPECT_LE(label.bottom, Outer(xvt_win_get_ctl(win, 7)).top);
}
