/*
 * Builds toolbars from property text and checks the layout of their buttons, the reading of broken
 * texts, the clicks they report, the chaining of handlers and the colours drawn. Each test makes
 * an App, a page window and a toolbar with id 3 in it, and the buttons are looked up by the id
 * their text gives them. A click travels from the button through the toolbar's handler to
 * WindowHandler, which stores it in g_users. That list, g_hooked and the saved handlers are
 * globals, so a test that reads them has to reset or set them first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/kit/solidpng.h"
#include "tests/support/rects.h"

namespace {

using kitrects::Corners;
using kitrects::Outer;

// The page window's toolbar text.
const char kPageToolbar[] =
    "AUTOSIZE HEIGHT=48 "
    "PICBUTN=1,410,\"Cut\" FONTSIZE=12 POS=\"AUTO\" SIZE=\"37x37\" STATE=PUSH "
    "PICBUTN=2,420,\"Copy\" FONTSIZE=12 POS=\"AUTO\" SIZE=\"37x37\" STATE=PUSH "
    "SEPARATOR= "
    "PICBUTN=41,434,\"Search Server\" FONTSIZE=12 POS=\"AUTO\" SIZE=\"37x37\" STATE=PUSH "
    "SEPARATOR= "
    "PICBUTN=22,540,\"Stop Communications\" FONTSIZE=12 POS=\"AUTO\" SIZE=\"37x37\" STATE=PUSH";

// A red 20 x 20 picture for button 1.
const std::vector<unsigned char>& RedPicture() {
    // Static, so that the data pointer put into a picture resource stays valid after the call.
    static const std::vector<unsigned char> bytes = kitpicture::SolidPng(20, 20, qRgb(255, 0, 0));
    return bytes;
}

struct Users {
    std::vector<std::pair<long, long>> got;  // id, value
};
Users g_users;

// The kit sees each event first, and what it reports as handled is not recorded. For a click on a
// toolbar button the pair is the toolbar's id and the button's id.
long WindowHandler(WINDOW win, EVENT* ev) {
    if (xvtcm_process_event(win, ev)) return 0;
    if (ev->type == E_USER) g_users.got.push_back({ev->v.user.id, ev->v.user.l});
    return 0;
}

// The program's hooks: each keeps the handler it replaced and passes on
// what it does not take.
EVENT_HANDLER g_old_toolbar = nullptr;
EVENT_HANDLER g_old_button = nullptr;
std::vector<EVENT_TYPE> g_hooked;

// Records the type before passing the event on, so g_hooked shows what reached the toolbar,
// whatever the old handler does with it. g_old_toolbar must be set before this hook is installed.
long ToolbarHook(WINDOW win, EVENT* ev) {
    g_hooked.push_back(ev->type);
    return g_old_toolbar(win, ev);
}

long ButtonHook(WINDOW win, EVENT* ev) {
    if (ev->type == E_CHAR) return 0;  // taken
    return g_old_button(win, ev);
}

// Left 10 and right 500 give a client width of 490, which the toolbar has to fill. The events of
// creation are processed before the window is returned.
WINDOW PageWindow(kittest::App& app) {
    RCT r{10, 10, 300, 500};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "Page", 0, app.task(), 0, 0, WindowHandler, 0);
    app.run_pending();
    return win;
}

}  // namespace

TEST(KitToolbars, PropertyTextLaysButtonsOutAcrossTheTop) {
    kittest::App app;
    WINDOW win = PageWindow(app);
    WINDOW bar = xvtcm_create_toolbar(win, 3, kPageToolbar);
    ASSERT_NE(bar, NULL_WIN);
    EXPECT_EQ(xvtcm_get_ctl_window(win, 3), bar);
    EXPECT_EQ(xvt_vobj_get_type(bar), CTL_TOOLBAR);
    EXPECT_EQ(Corners(Outer(bar)), (std::vector<int>{0, 0, 48, 490}));  // the window's client width
    struct Case {
        long id;
        std::string title;
        std::vector<int> rect;
    };
    // Rectangles are top, left, bottom, right. Buttons of 37 stand edge to edge from 6: 6 to 43,
    // then 43 to 80. A separator adds 8, so the next starts at 88 and ends at 125, and the last
    // starts at 133. The text of a button is # and the second number of its entry, not the quoted
    // title.
    const Case cases[] = {
        {1, "#410", {3, 6, 40, 43}},
        {2, "#420", {3, 43, 40, 80}},
        {41, "#434", {3, 88, 40, 125}},  // after a separator
        {22, "#540", {3, 133, 40, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        WINDOW b = toolbar_get_ctl_window(bar, c.id);
        ASSERT_NE(b, NULL_WIN);
        EXPECT_EQ(xvt_vobj_get_type(b), CTL_PICBUTTON);
        EXPECT_EQ(kittest::text(b), c.title);
        EXPECT_EQ(Corners(Outer(b)), c.rect);
        RCT client;
        xvt_vobj_get_client_rect(b, &client);
        EXPECT_EQ(Corners(client), (std::vector<int>{0, 0, 35, 35}));
    }
    // Ids without a button are tolerated, and so are calls on none.
    EXPECT_EQ(toolbar_get_ctl_window(bar, 40), NULL_WIN);
    EXPECT_EQ(toolbar_get_ctl_window(NULL_WIN, 1), NULL_WIN);
    xvtcm_picbutton_set_state(toolbar_get_ctl_window(bar, 5), PB_LATCHED);
    EXPECT_EQ(xvtcm_picbutton_get_state(NULL_WIN), PB_UP);
    KIT_TOOLBAR_METRICS m;
    ASSERT_TRUE(xvtcm_get_toolbar_metrics(bar, &m));
    // These agree with the first button's rectangle: 6 from the left, 3 from the top, 37 each way,
    // in a bar 48 high.
    EXPECT_EQ((std::vector<int>{m.left, m.top, m.button_width, m.button_height, m.height}),
              (std::vector<int>{6, 3, 37, 37, 48}));
    // The toolbar follows its window's width.
    RCT wider{10, 10, 300, 620};
    // Only the right edge changes: 620 - 10 gives the new width of 610.
    xvt_vobj_move(win, &wider);
    EXPECT_EQ(Corners(Outer(bar)), (std::vector<int>{0, 0, 48, 610}));
    // Toolbar texts are resources too.
    const KitStringRes texts[] = {{101, kPageToolbar}};
    KitResRegisterToolbars(texts, 1);
    EXPECT_STREQ(xvt_res_get_toolbar_text(101), kPageToolbar);
    EXPECT_EQ(xvt_res_get_toolbar_text(102), nullptr);
    // The registration belongs to no App, so it is cleared here and text 101 does not carry over
    // to another test.
    KitResClearToolbars();
}

TEST(KitToolbars, MalformedPropertyTextsArePassedOver) {
    kittest::App app;
    WINDOW win = PageWindow(app);
    struct Case {
        const char* text;
        std::vector<long> ids;
    };
    // An id that is no number, or a second number too large for 32 bits, costs that button only; a
    // missing title does not. An open quote swallows what follows up to the next quote, so button
    // 2 disappears into the title of button 1. Bad values for SIZE, POS, FONTSIZE or HEIGHT leave
    // button 3 in place, and a semicolon inside quotes does not end the title.
    const Case cases[] = {
        {"", {}},
        {"PICBUTN=", {}},
        {"PICBUTN=x,410,\"Cut\" PICBUTN=2,420", {2}},
        {"PICBUTN=1,99999999999,\"Big\"", {}},
        {"PICBUTN=1,410,\"unterminated SEPARATOR= PICBUTN=2,420,\"x\"", {1}},
        {"SIZE=\"0x0\" PICBUTN=3,430,\"a\" SIZE=\"axb\" POS=\"1,\" FONTSIZE=-4 HEIGHT=q", {3}},
        {";;;PICBUTN=4,440,\"a;b\";;", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WINDOW bar = xvtcm_create_toolbar(win, 3, c.text);
        ASSERT_NE(bar, NULL_WIN);
        std::vector<long> ids;
        for (const kittest::ObjectInfo& o : kittest::objects())
            if (o.parent == bar) ids.push_back(o.ctl_id);
        EXPECT_EQ(ids, c.ids);
        // The bar goes before the next case creates another with the same id 3.
        xvt_vobj_destroy(bar);
    }
}

TEST(KitToolbars, ButtonClicksReachTheWindowAsUserEvents) {
    g_users = Users();
    kittest::App app;
    WINDOW win = PageWindow(app);
    WINDOW bar = xvtcm_create_toolbar(win, 3, kPageToolbar);
    WINDOW cut = toolbar_get_ctl_window(bar, 1);
    // A button placed directly in the window, outside any toolbar. Its click arrives with its own
    // id in both places, {6, 6}, where the toolbar's button gives {3, 1}.
    WINDOW toggle = xvtcm_create_picbutton(win, 6, 1200, nullptr);
    ASSERT_NE(toggle, NULL_WIN);
    EXPECT_EQ(kittest::text(toggle), "#1200");
    EXPECT_EQ(Outer(toggle).bottom - Outer(toggle).top, 37);
    app.run_pending();

    kittest::click(cut);
    kittest::click(toggle);
    EXPECT_EQ(g_users.got, (std::vector<std::pair<long, long>>{{3, 1}, {6, 6}}));
    // Released outside: nothing.  Pressed, the button shows down and holds the pointer.
    g_users = Users();
    kittest::mouse(cut, E_MOUSE_DOWN, PNT{10, 10});
    EXPECT_EQ(xvtcm_picbutton_get_state(cut), PB_DOWN);
    EXPECT_EQ(kittest::trap_owner(), cut);
    // 60 lies beyond the 37 pixels of the button. Dragging there with the left button held shows
    // it up again, and only the release gives the pointer back.
    kittest::mouse(cut, E_MOUSE_MOVE, PNT{10, 60}, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
    EXPECT_EQ(xvtcm_picbutton_get_state(cut), PB_UP);
    kittest::mouse(cut, E_MOUSE_UP, PNT{10, 60});
    EXPECT_EQ(kittest::trap_owner(), NULL_WIN);
    EXPECT_TRUE(g_users.got.empty());
    // A disabled button does not react; a latched one does.
    for (int state : {PB_DISABLED, PB_DISABLED_LATCHED, PB_LATCHED}) {
        SCOPED_TRACE(state);
        g_users = Users();
        xvtcm_picbutton_set_state(cut, state);
        kittest::click(cut);
        // The click must leave the state as it was set, also for the latched button, which does
        // report it.
        EXPECT_EQ(xvtcm_picbutton_get_state(cut), state);
        EXPECT_EQ(g_users.got.size(), state == PB_LATCHED ? 1u : 0u);
    }
    // Buttons take no keyboard focus.
    WIN_DEF def{CTL_EDIT, {60, 10, 84, 150}, "", 1, 0, 0};
    WINDOW edit = xvt_ctl_create_def(&def, win, 0);
    kittest::focus(edit);
    kittest::click(cut);
    EXPECT_EQ(kittest::focused(), edit);
}

TEST(KitToolbars, HandlersCanBeReplacedAndChained) {
    g_users = Users();
    g_hooked.clear();
    kittest::App app;
    WINDOW win = PageWindow(app);
    WINDOW bar = xvtcm_create_toolbar(win, 3, kPageToolbar);
    WINDOW copy = toolbar_get_ctl_window(bar, 2);
    // The old handlers have to be saved before the hooks go in, because the hooks call them
    // without a test for null.
    g_old_toolbar = xvt_win_get_handler(bar);
    g_old_button = xvt_win_get_handler(copy);
    xvt_win_set_handler(bar, ToolbarHook);
    xvt_win_set_handler(copy, ButtonHook);
    EXPECT_EQ(xvt_win_get_handler(bar), ToolbarHook);
    kittest::click(copy);
    // The button's click goes through the toolbar's hook on its way to the window.
    EXPECT_EQ(g_hooked, (std::vector<EVENT_TYPE>{E_USER}));
    EXPECT_EQ(g_users.got, (std::vector<std::pair<long, long>>{{3, 2}}));
    kittest::send(copy, kittest::char_event('x'));
    // The data word is the program's own.
    xvtcm_picbutton_set_data(copy, 3);
    EXPECT_EQ(xvtcm_picbutton_get_data(copy), 3);
    // Setting 3 through the button call leaves the window's general data at 0, so the two words
    // are stored apart.
    EXPECT_EQ(xvt_vobj_get_data(copy), 0);
}

TEST(KitToolbars, ButtonsShowTheirPictureOnTheFaceOfTheirState) {
    // 410 is the second number of button 1 in kPageToolbar, which ties this picture to that
    // button.
    const KitPictureRes pictures[] = {{410, RedPicture().data(), RedPicture().size(), 0, 0}};
    KitResRegisterPictures(pictures, 1);
    kittest::App app;
    WINDOW win = PageWindow(app);
    // The cases below use three of the six entries: the first for PB_UP, the third for PB_LATCHED
    // and the fifth for PB_DISABLED. 200 is 0xC8, so the latched face reads back as 0x00C800.
    const COLOR faces[6] = {KitRgb(224, 224, 224), KitRgb(200, 0, 0), KitRgb(0, 200, 0),
                            0, KitRgb(0, 0, 200), KitRgb(0, 100, 100)};
    xvtcm_set_button_colors(faces);
    WINDOW bar = xvtcm_create_toolbar(win, 3, kPageToolbar);
    app.run_pending();
    WINDOW cut = toolbar_get_ctl_window(bar, 1);
    EXPECT_EQ(kittest::pixel(bar, 2, 2), 0xC0C0C0u);  // the light grey toolbar
    struct Case {
        int state;
        uint32_t face;
        uint32_t middle;  // the picture, pale when disabled
    };
    const Case cases[] = {
        {PB_UP, 0xE0E0E0, 0xFF0000},
        {PB_LATCHED, 0x00C800, 0xFF0000},
        {PB_DISABLED, 0x0000C8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        xvtcm_picbutton_set_state(cut, c.state);
        app.run_pending();
        // Column 3 lies beside the 20 pixel picture and shows the face; (17, 17) lies on the
        // picture.
        EXPECT_EQ(kittest::pixel(cut, 3, 30), c.face);
        uint32_t middle = kittest::pixel(cut, 17, 17);
        // A middle of 0 in the table stands for no exact colour: the pixel only has to differ from
        // the full red.
        if (c.middle) EXPECT_EQ(middle, c.middle);
        else EXPECT_NE(middle, 0xFF0000u);
    }
    const COLOR grey[6] = {COLOR_LTGRAY, COLOR_LTGRAY, COLOR_LTGRAY, COLOR_LTGRAY, COLOR_LTGRAY, COLOR_LTGRAY};
    // The colours are set without naming a window, so they are put to grey here rather than left
    // for whatever toolbar is drawn next.
    xvtcm_set_button_colors(grey);
    KitResClearPictures();
}
