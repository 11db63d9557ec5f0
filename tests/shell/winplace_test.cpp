#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "res/resources.h"
#include "shell/services.h"
#include "shell/winplace.h"
#include "tests/shell/prefshome.h"

namespace {

// Window and dialog definitions of the tests' own.
constexpr long WIDE_WINDOW = 7101;   // 300 x 60
constexpr long SMALL_WINDOW = 7102;  // 100 x 50
constexpr long PALETTE_WINDOW = 7103;
constexpr long KIND0_DIALOG = 7201;     // 200 x 100, centred
constexpr long KIND2_DIALOG = 7202;     // 200 x 100, placement kind 2
constexpr long HUGE_DIALOG = 7203;      // 800 x 600, centred
constexpr long FIXED_DIALOG = 7204;     // 200 x 100 at 40, 30 as defined
constexpr long EDIT_STYLE = 309;
constexpr long IMAGE_DIALOG = 124;
constexpr long CHOOSER = 140;

const WIN_DEF WIDE_DEF[] = {{WIN_DOC, {0, 0, 60, 300}, "Wide", WIDE_WINDOW, 0, 0}, {WIN_NONE, {}, nullptr, 0, 0, 0}};
const WIN_DEF SMALL_DEF[] = {{WIN_DOC, {0, 0, 50, 100}, "Small", SMALL_WINDOW, 0, 0},
                             {WIN_NONE, {}, nullptr, 0, 0, 0}};
const WIN_DEF PALETTE_DEF[] = {{WIN_DOC, {0, 0, 10, 10}, "Palette", PALETTE_WINDOW, 0, 0},
                               {WIN_NONE, {}, nullptr, 0, 0, 0}};
const WIN_DEF PAGE_DEF[] = {{WIN_DOC, {0, 0, 60, 300}, "Page", 101, 0, MENU_BAR_PAGE}, {WIN_NONE, {}, nullptr, 0, 0, 0}};

WIN_DEF Dialog(long id, RCT rct, long placement) {
    WIN_DEF def{WIN_MODAL, rct, "Dialog", id, 0, 0};
    def.placement = placement;
    return def;
}
const WIN_DEF END = {WIN_NONE, {}, nullptr, 0, 0, 0};
const WIN_DEF KIND0_DEF[] = {Dialog(KIND0_DIALOG, {20, 10, 120, 210}, 0), END};
const WIN_DEF KIND2_DEF[] = {Dialog(KIND2_DIALOG, {0, 0, 100, 200}, 2), END};
const WIN_DEF HUGE_DEF[] = {Dialog(HUGE_DIALOG, {0, 0, 600, 800}, 0), END};
const WIN_DEF FIXED_DEF[] = {Dialog(FIXED_DIALOG, {30, 40, 130, 240}, 1), END};
const WIN_DEF EDIT_STYLE_DEF[] = {Dialog(EDIT_STYLE, {0, 0, 100, 100}, 0), END};
const WIN_DEF IMAGE_DEF[] = {Dialog(IMAGE_DIALOG, {30, 40, 330, 240}, 0), END};
const WIN_DEF CHOOSER_DEF[] = {Dialog(CHOOSER, {0, 0, 100, 200}, 0), END};

void RegisterDefinitions() {
    static const KitWinRes windows[] = {
        {WIDE_WINDOW, WIDE_DEF}, {SMALL_WINDOW, SMALL_DEF}, {PALETTE_WINDOW, PALETTE_DEF}, {101, PAGE_DEF}};
    static const KitWinRes dialogs[] = {{KIND0_DIALOG, KIND0_DEF}, {KIND2_DIALOG, KIND2_DEF},
                                        {HUGE_DIALOG, HUGE_DEF},   {FIXED_DIALOG, FIXED_DEF},
                                        {EDIT_STYLE, EDIT_STYLE_DEF}, {IMAGE_DIALOG, IMAGE_DEF},
                                        {CHOOSER, CHOOSER_DEF}};
    KitResRegisterWindows(windows, std::size(windows));
    KitResRegisterDialogs(dialogs, std::size(dialogs));
}

// A window's client area in its parent's client coordinates, as left, top, right, bottom.
std::vector<int> Place(WINDOW win) {
    RCT c;
    xvt_vobj_get_client_rect(win, &c);
    PNT o{0, 0};
    xvt_vobj_translate_points(win, xvt_vobj_get_parent(win), &o, 1);
    return {o.h, o.v, o.h + c.right, o.v + c.bottom};
}

// Where a window of its own lies on the screen: its client area's left, top,
// width and height.  One placed at a screen edge has its frame there (the
// platform keeps a frame on the screen), so its edge is the frame's.
std::vector<int> OnScreen(WINDOW win, WINDOW screen) {
    RCT c, frame;
    xvt_vobj_get_client_rect(win, &c);
    xvt_vobj_get_outer_rect(win, &frame);
    PNT o{0, 0};
    xvt_vobj_translate_points(win, screen, &o, 1);
    return {frame.left == 0 ? 0 : o.h, frame.top == 0 ? 0 : o.v, c.right, c.bottom};
}

// The task window's MDI area: 600 x 450 at the screen's (20, 10).
void SizeTaskWindow(kittest::App& app) {
    RCT client{10, 20, 460, 620};
    xvt_vobj_move(app.task(), &client);
    app.run_pending();
}

long PageWindowHandler(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE) WinRegisterPageWin(win);
    if (ev->type == E_DESTROY) WinUnregisterPageWin(win);
    return 0;
}

}  // namespace

TEST(WindowPlacement, WindowsCascadeAndWrapAtTheAreasEdges) {
    shelltest::PrefsHome home;
    RegisterDefinitions();
    kittest::App app;
    SizeTaskWindow(app);
    // Fixed metrics: steps of 24, a 4-pixel frame and a 20-pixel title bar;
    // the area's limit lies 17 pixels (its scroll bars) inside its edges.
    struct Expected {
        int window;  // counted from 1
        std::vector<int> place;
    };
    const Expected expected[] = {
        // The first keeps its frame and title bar inside the area, its far edges where they were.
        {1, {4, 24, 300, 60}},
        {2, {24, 24, 324, 84}},
        {3, {48, 48, 348, 108}},
        {12, {264, 264, 564, 324}},
        // Past the right edge: back to the left, still stepping down.
        {13, {4, 288, 300, 348}},
        {14, {24, 312, 324, 372}},
        {16, {72, 360, 372, 420}},
        // Past the bottom: back to the top, its bottom edge where it was.
        {17, {96, 24, 396, 60}},
        {18, {120, 24, 420, 84}},
    };
    std::vector<WINDOW> wins;
    for (int i = 0; i < 18; ++i) {
        WINDOW win = WinCreate(WIDE_WINDOW, app.task(), 0, kittest::ignore_events, 0);
        ASSERT_NE(win, NULL_WIN);
        wins.push_back(win);
    }
    app.run_pending();
    for (const Expected& e : expected) EXPECT_EQ(Place(wins[e.window - 1]), e.place) << "window " << e.window;
    for (WINDOW win : wins) EXPECT_TRUE(xvt_vobj_is_visible(win));
}

TEST(WindowPlacement, AWindowNearAnotherOpensOverItAndShortMenusChangeTheMenuBar) {
    shelltest::PrefsHome home;
    ResRegisterAll();
    RegisterDefinitions();
    kittest::App app;
    SizeTaskWindow(app);
    WINDOW first = WinCreate(WIDE_WINDOW, app.task(), 0, kittest::ignore_events, 0);
    WINDOW second = WinCreate(WIDE_WINDOW, app.task(), 0, kittest::ignore_events, 0);
    WINDOW near = WinCreateFromRes(SMALL_WINDOW, app.task(), 0, kittest::ignore_events, 0, second);
    EXPECT_EQ(Place(near), (std::vector<int>{24, 4, 124, 54}));
    // The cascade did not move on for it.
    WINDOW third = WinCreate(WIDE_WINDOW, app.task(), 0, kittest::ignore_events, 0);
    EXPECT_EQ(Place(third), (std::vector<int>{48, 48, 348, 108}));
    EXPECT_NE(first, NULL_WIN);

    WINDOW full = WinCreate(101, app.task(), 0, kittest::ignore_events, 0);
    EXPECT_EQ(kittest::menu_bar(full), MENU_BAR_PAGE);
    PrefMenuType = 1;
    WINDOW brief = WinCreate(101, app.task(), 0, kittest::ignore_events, 0);
    EXPECT_EQ(kittest::menu_bar(brief), MENU_BAR_PAGE_SHORT);
}

TEST(WindowPlacement, TheTwentySecondWindowIsRefused) {
    shelltest::PrefsHome home;
    RegisterDefinitions();
    kittest::App app;
    SizeTaskWindow(app);
    std::vector<WINDOW> wins;
    for (int i = 0; i < 21; ++i) {
        WINDOW win = WinCreate(SMALL_WINDOW, app.task(), 0, PageWindowHandler, 0);
        ASSERT_NE(win, NULL_WIN) << "window " << i + 1;
        wins.push_back(win);
    }
    EXPECT_EQ(WinCount(), 21);
    EXPECT_TRUE(app.boxes().boxes().empty());
    size_t objects = kittest::live_objects();
    EXPECT_EQ(WinCreate(SMALL_WINDOW, app.task(), 0, PageWindowHandler, 0), NULL_WIN);
    EXPECT_EQ(kittest::live_objects(), objects);
    EXPECT_EQ(app.boxes().texts(KIT_BOX_NOTE), (std::vector<std::string>{"Too many windows already open."}));
    // With one closed there is room again.
    xvt_vobj_destroy(wins.back());
    EXPECT_EQ(WinCount(), 20);
    EXPECT_NE(WinCreate(SMALL_WINDOW, app.task(), 0, PageWindowHandler, 0), NULL_WIN);
}

TEST(WindowPlacement, DialogsOpenByTheirPlacementKind) {
    struct Case {
        long id;
        WIN_TYPE kind;
        bool shortMenus;
        std::vector<int> place;  // left, top, width, height on the screen
    };
    const Case cases[] = {
        {EDIT_STYLE, WIN_MODAL, false, {67, 114, 506, 308}},
        {KIND0_DIALOG, WIN_MODAL, false, {220, 126, 200, 100}},
        {KIND2_DIALOG, WIN_MODAL, false, {113, 64, 200, 100}},
        {HUGE_DIALOG, WIN_MODAL, false, {0, 0, 800, 600}},
        {FIXED_DIALOG, WIN_MODAL, false, {40, 30, 200, 100}},
        {IMAGE_DIALOG, WIN_MODAL, true, {220, 106, 200, 160}},
        {IMAGE_DIALOG, WIN_MODELESS, true, {220, 106, 200, 160}},
        {IMAGE_DIALOG, WIN_MODELESS, false, {40, 30, 200, 300}},
        {CHOOSER, WIN_MODELESS, false, {220, 126, 200, 100}},
        {KIND0_DIALOG, WIN_MODELESS, false, {10, 20, 200, 100}},
    };
    shelltest::PrefsHome home;
    RegisterDefinitions();
    kittest::App app;
    for (const Case& c : cases) {
        PrefMenuType = c.shortMenus;
        std::vector<int> place;
        if (c.kind == WIN_MODAL) {
            app.script().dialog([&](WINDOW dlg) {
                place = OnScreen(dlg, app.screen());
                xvt_vobj_destroy(dlg);
            });
            EXPECT_NE(WinCreateDialog(WIN_MODAL, c.id, 0, kittest::ignore_events, 0), NULL_WIN);
        } else {
            WINDOW dlg = WinCreateDialog(WIN_MODELESS, c.id, 0, kittest::ignore_events, 0);
            ASSERT_NE(dlg, NULL_WIN);
            place = OnScreen(dlg, app.screen());
            xvt_vobj_destroy(dlg);
        }
        EXPECT_EQ(place, c.place) << c.id << (c.kind == WIN_MODAL ? " modal" : " modeless");
    }
}

TEST(WindowPlacement, APopupOpensLeftOfItsWindowOrRightWhenThereIsNoRoom) {
    struct Case {
        RCT parent;  // in the MDI area, whose origin is the screen's (20, 10)
        std::vector<int> popup;
    };
    const Case cases[] = {
        {{100, 200, 300, 400}, {141, 160, 74, 148}},  // room on the left
        {{100, 20, 300, 220}, {240, 160, 74, 148}},   // none: on the right
        {{100, 20, 300, 600}, {0, 160, 74, 148}},     // none on either side
        {{-100, 200, 100, 400}, {141, 0, 74, 148}},
    };
    shelltest::PrefsHome home;
    RegisterDefinitions();
    kittest::App app;
    SizeTaskWindow(app);
    for (const Case& c : cases) {
        WINDOW parent = xvt_win_create(WIN_DOC, &c.parent, "Page", 0, app.task(), 0, 0, kittest::ignore_events, 0);
        WINDOW popup = WinCreatePopup(parent, PALETTE_WINDOW, 0, kittest::ignore_events, 7);
        ASSERT_NE(popup, NULL_WIN);
        EXPECT_EQ(OnScreen(popup, app.screen()), c.popup) << c.parent.left;
        EXPECT_EQ(xvt_vobj_get_data(popup), 7);
        EXPECT_EQ(xvt_vobj_get_attr(NULL_WIN, ATTR_TOOL_WINDOW), 0);
        xvt_vobj_destroy(popup);
        xvt_vobj_destroy(parent);
    }
}

TEST(WindowPlacement, AMinimumSizeIsMeasuredOnceAndKeepsTheFramesCorner) {
    static int sizes;
    static bool armed;
    auto handler = [](WINDOW win, EVENT* ev) -> long {
        if (ev->type != E_SIZE || !armed) return 0;
        // The first size event comes from the measuring move: a minimum asked
        // there is ignored.
        if (++sizes == 1) WinEnsureMinSize(win, 400, 300);
        return 0;
    };
    sizes = 0;
    armed = false;
    shelltest::PrefsHome home;
    kittest::App app;
    SizeTaskWindow(app);
    auto outer = [](WINDOW win) {
        RCT r;
        xvt_vobj_get_outer_rect(win, &r);
        return std::vector<int>{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    RCT at{40, 30, 90, 130};
    WINDOW first = xvt_win_create(WIN_DOC, &at, "First", 0, app.task(), 0, 0, handler, 0);
    std::vector<int> before = outer(first);
    armed = true;
    WinEnsureMinSize(first, 300, 200);
    EXPECT_EQ(sizes, 2);
    EXPECT_EQ(outer(first), (std::vector<int>{before[0], before[1], 300, 200}));

    // Measured now: the next window moves once, straight to its place.
    WINDOW second = xvt_win_create(WIN_DOC, &at, "Second", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    auto sizeEvents = [&] {
        int n = 0;
        for (EVENT_TYPE type : app.event_types(second)) n += type == E_SIZE;
        return n;
    };
    app.clear_events();
    WinEnsureMinSize(second, 300, 200);
    EXPECT_EQ(sizeEvents(), 1);
    EXPECT_EQ(outer(second), (std::vector<int>{before[0], before[1], 300, 200}));
    // Large enough already: it stays as it is.
    app.clear_events();
    WinEnsureMinSize(second, 100, 100);
    EXPECT_EQ(sizeEvents(), 0);
    EXPECT_EQ(outer(second), (std::vector<int>{before[0], before[1], 300, 200}));
}
