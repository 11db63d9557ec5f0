/*
 * Registers small menu and accelerator tables and checks how the kit shows bars, keeps item states
 * and turns choices and keys into E_COMMAND events. A Fixture puts the tables in place before each
 * App is made, since the task window has its bar from the start, and being declared first it
 * removes them only after the App is gone. Child() then makes and activates windows with a chosen
 * bar, and Commands() reads from the event log which window got which tag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

// A flat list that becomes a tree through the first number, the depth. A line belongs to the
// nearest earlier line one level up, so 1198 at depth 2 lies under Preferences, which lies under
// Tools. Titles that open a menu, and the separator, have tag 0.
const KIT_MENU_LINE kTaskBar[] = {
    {0, 0, "&File"},
    {1, 1219, "&New Page       Ctrl+N"},
    {1, 0, nullptr, MI_SEPARATOR},
    {1, 1187, "E&xit"},
    {0, 0, "&Tools"},
    {1, 0, "&Preferences"},
    {2, 1198, "&General..."},
    {2, 1199, "Ext&ensions/MIME...", MI_DISABLED},
};

// The two style items start in opposite states, 1161 unmarked and 1169 marked, so a mark that
// changes by itself shows in either direction. Item 1300 carries no disabled flag of its own; only
// the menu above it does.
const KIT_MENU_LINE kPageBar[] = {
    {0, 0, "&File"},
    {1, 1069, "&New Page       Ctrl+N"},
    {1, 1082, "&Close"},
    {0, 0, "&Format"},
    {1, 0, "&Type Style"},
    {2, 1161, "&Bold        Shift+Ctrl+B", MI_CHECKABLE},
    {2, 1169, "&Italic      Shift+Ctrl+I", MI_CHECKABLE | MI_CHECKED},
    {1, 1157, "Show &Border"},
    {0, 0, "&Greyed", MI_DISABLED},
    {1, 1300, "&Unreachable"},
};

// Shares no tag with the other two bars, so a lookup of 32028 while one of those is shown must
// find nothing.
const KIT_MENU_LINE kSourceBar[] = {
    {0, 0, "&Edit"},
    {1, 32027, "Cu&t    Ctrl+X", MI_DISABLED},
    {1, 32028, "&Copy   Ctrl+C"},
};

// The line arrays have no end mark, so each entry carries its length. Bar 1000 is the one the task
// window takes. The tests use 4711 as an id and a tag that do not exist, so keep it out of these
// tables.
const KitMenuRes kMenus[] = {
    {1000, kTaskBar, std::size(kTaskBar)},
    {1012, kPageBar, std::size(kPageBar)},
    {1119, kSourceBar, std::size(kSourceBar)},
};

// An accelerator table with a key listed twice (the first wins).
const KIT_ACCEL kKeys[] = {
    {'Z', ACCEL_CTRL, 32026},          {K_BS, ACCEL_ALT, 32026},
    {'X', ACCEL_CTRL, 32027},          {K_DEL, ACCEL_SHIFT, 32027},
    {K_INS, ACCEL_CTRL, 32028},        {K_INS, ACCEL_SHIFT, 32029},
    {K_DEL, ACCEL_CTRL, 32030},        {K_F(1), ACCEL_ALT, 32462},
    {K_F(1), ACCEL_CTRL, 32457},       {'N', ACCEL_CTRL | ACCEL_SHIFT, 1009},
    {'N', ACCEL_CTRL, 1069},           {'N', ACCEL_CTRL, 1008},
    {K_ENTER, ACCEL_SHIFT, 1110},      {'B', ACCEL_CTRL | ACCEL_SHIFT, 1161},
    {'1', ACCEL_CTRL, 1025},           {'W', ACCEL_CTRL, 1076},
    {'B', ACCEL_CTRL, 1113},
};
// Fixture registers this array with a literal count of 1, which has to change if another table is
// added.
const KitAccelRes kAccels[] = {{KIT_ACCEL_TABLE, kKeys, std::size(kKeys)}};

// Ties the registered resources to one test, so the next test starts without them. Declare it
// before the App.
struct Fixture {
    Fixture() {
        KitResRegisterMenus(kMenus, std::size(kMenus));
        KitResRegisterAccelerators(kAccels, 1);
    }
    ~Fixture() {
        KitResClearMenus();
        KitResClearAccelerators();
    }
};

// A menu_bar of 0 makes a child without a bar of its own. Two children overlap unless their left
// values are at least 200 apart, which does not matter to the menu checks.
WINDOW Child(kittest::App& app, long menu_bar, short left) {
    RCT r{10, left, 200, static_cast<short>(left + 200)};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "child", menu_bar, app.task(), 0, 0, kittest::ignore_events, 0);
    // Makes the new child the active one, so the bar shown always belongs to the latest call until
    // a test raises another window.
    xvt_vobj_raise(win);
    app.run_pending();
    return win;
}

// Keeps the receiving window beside each tag, in order of arrival, so a command sent to the wrong
// window fails as clearly as a wrong tag.
std::vector<std::pair<WINDOW, long>> Commands(const kittest::App& app) {
    std::vector<std::pair<WINDOW, long>> out;
    for (const kittest::Event& e : app.events())
        if (e.ev.type == E_COMMAND) out.push_back({e.win, e.ev.v.cmd.tag});
    return out;
}

}  // namespace

TEST(KitMenus, EachMdiChildShowsItsOwnBarAndTheTaskBarShowsWithoutOne) {
    Fixture fixture;
    kittest::App app;
    EXPECT_EQ(kittest::menu_bar(app.task()), 1000);
    EXPECT_EQ(kittest::shown_menu_owner(), app.task());
    WINDOW page = Child(app, 1012, 0);
    EXPECT_EQ(kittest::menu_bar(page), 1012);
    EXPECT_EQ(kittest::shown_menu_owner(), page);
    WINDOW source = Child(app, 1119, 220);
    EXPECT_EQ(kittest::shown_menu_owner(), source);
    WINDOW bare = Child(app, 0, 100);  // a child without a bar shows the task window's
    EXPECT_EQ(kittest::menu_bar(bare), 0);
    EXPECT_EQ(kittest::shown_menu_owner(), app.task());
    // Activation alone switches the bar; page has kept its own while other windows were in front.
    xvt_vobj_raise(page);
    app.run_pending();
    EXPECT_EQ(kittest::shown_menu_owner(), page);
    // Texts show as they are written.
    EXPECT_EQ(kittest::shown_menu_text(1069), "&New Page       Ctrl+N");
    EXPECT_EQ(kittest::shown_menu_text(32028), "");  // not in the bar shown
    xvt_vobj_destroy(page);
    app.run_pending();
    // Only the destroyed window is ruled out. Which of the remaining windows becomes active is
    // left open.
    EXPECT_NE(kittest::shown_menu_owner(), page);
    // A bar that cannot be loaded leaves the window as it was.
    xvt_menu_set_tree(source, xvt_res_get_menu(4711));
    // No menu has the id 4711, so the tree passed was null, and source must still have bar 1119.
    EXPECT_EQ(kittest::menu_bar(source), 1119);
}

TEST(KitMenus, ChoosingAnItemSendsItsCommandToTheBarsWindow) {
    Fixture fixture;
    kittest::App app;
    WINDOW page = Child(app, 1012, 0);
    app.clear_events();
    struct Case {
        long tag;
        bool chosen;
    };
    // The order matters: the commands expected after the loop are the rows marked true, from top
    // to bottom.
    const Case cases[] = {
        {1069, true},   // a top item
        {1161, true},   // in a submenu
        {1082, true},
        {1300, false},  // under a greyed menu
        {1187, false},  // in the task window's bar, not shown now
        {4711, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The result says whether the item could be chosen, and the command list below confirms
        // that refused choices sent nothing.
        EXPECT_EQ(kittest::choose(c.tag), c.chosen);
    }
    EXPECT_EQ(Commands(app), (std::vector<std::pair<WINDOW, long>>{{page, 1069}, {page, 1161}, {page, 1082}}));
    // Choosing a checkable item leaves its mark to the program.
    EXPECT_FALSE(kittest::menu_item(page, 1161).checked);
    EXPECT_TRUE(kittest::menu_item(page, 1169).checked);
    // 1161 was chosen in the loop and is still unmarked; 1169 is marked and must stay so. A
    // program that wants the mark to change calls xvt_menu_set_item_checked itself.
    kittest::choose(1169);
    EXPECT_TRUE(kittest::menu_item(page, 1169).checked);
}

TEST(KitMenus, ItemsAreEnabledCheckedAndRetitledWhereverTheBarIs) {
    Fixture fixture;
    kittest::App app;
    WINDOW page = Child(app, 1012, 0);
    // Both windows take their bar from the same resource, so the later steps can show that each
    // keeps its own item states.
    WINDOW other = Child(app, 1012, 220);  // now the bar shown is other's
    // The same changes are made to the hidden bar and to the shown one, and both must read back
    // the same way at once.
    for (WINDOW win : {page, other}) {
        SCOPED_TRACE(win == page ? "hidden bar" : "shown bar");
        xvt_menu_set_item_enabled(win, 1082, FALSE);
        xvt_menu_set_item_checked(win, 1161, TRUE);
        xvt_menu_set_item_checked(win, 1169, FALSE);
        xvt_menu_set_item_title(win, 1157, "Hide &Border");
        xvt_menu_update(win);
        kittest::MenuItem close = kittest::menu_item(win, 1082);
        EXPECT_TRUE(close.exists);
        EXPECT_FALSE(close.enabled);
        EXPECT_TRUE(kittest::menu_item(win, 1161).checked);
        EXPECT_FALSE(kittest::menu_item(win, 1169).checked);
        EXPECT_EQ(kittest::menu_item(win, 1157).text, "Hide &Border");
        EXPECT_FALSE(kittest::menu_item(win, 4711).exists);
    }
    EXPECT_EQ(kittest::shown_menu_text(1157), "Hide &Border");
    EXPECT_FALSE(kittest::choose(1082));
    // Only other's item is enabled again. The loop disabled 1082 in page too, and that must still
    // hold when page comes forward below.
    xvt_menu_set_item_enabled(other, 1082, TRUE);
    EXPECT_TRUE(kittest::choose(1082));
    // The other window's changes show when it is active again.
    xvt_vobj_raise(page);
    app.run_pending();
    EXPECT_EQ(kittest::shown_menu_owner(), page);
    EXPECT_FALSE(kittest::choose(1082));
}

TEST(KitMenus, TreesFromResourcesNestAndCopy) {
    Fixture fixture;
    kittest::App app;
    // The caller owns the tree and gives it back with xvt_res_free_menu_tree.
    MENU_ITEM* tree = xvt_res_get_menu(1000);
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree[0].text, "&File");
    EXPECT_EQ(tree[0].child[0].tag, 1219);
    // Separators take a place among the children: 1219 is at 0, the separator at 1, 1187 at 2 and
    // the end record at 3. Both the separator and the end record have a null text, so the flags
    // tell them apart.
    EXPECT_EQ(tree[0].child[1].flags, MI_SEPARATOR);
    EXPECT_EQ(tree[0].child[1].text, nullptr);
    EXPECT_EQ(tree[0].child[3].text, nullptr);  // the end record
    EXPECT_STREQ(tree[1].child[0].child[1].text, "Ext&ensions/MIME...");
    EXPECT_EQ(tree[1].child[0].child[1].flags, MI_DISABLED);
    EXPECT_EQ(tree[2].text, nullptr);
    // A window given the tree has the bar of that resource.
    WINDOW win = Child(app, 0, 0);
    xvt_menu_set_tree(win, tree);
    // Freed while the window is using the bar, so the window must not depend on the caller's tree
    // after xvt_menu_set_tree returns.
    xvt_res_free_menu_tree(tree);
    // The window was made without a bar, so the id 1000 can only have come with the tree.
    EXPECT_EQ(kittest::menu_bar(win), 1000);
    EXPECT_EQ(kittest::shown_menu_owner(), win);
    // Hands out a tree of the caller's own, freed separately from the first.
    MENU_ITEM* copy = xvt_menu_get_tree(win);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[1].child[0].child[0].tag, 1198);
    xvt_res_free_menu_tree(copy);
    EXPECT_EQ(xvt_res_get_menu(4711), nullptr);
}

TEST(KitAccelerators, KeysGiveCommandsBeforeTheFocusedControlSeesThem) {
    Fixture fixture;
    kittest::App app;
    WINDOW page = Child(app, 1012, 0);
    WIN_DEF def{CTL_EDIT, {10, 10, 34, 150}, "", 1, 0, 0};
    WINDOW edit = xvt_ctl_create_def(&def, page, 0);
    xvt_menu_set_item_enabled(page, 1069, FALSE);  // a greyed item still gets its key
    kittest::focus(edit);
    struct Case {
        int qt_key;
        Qt::KeyboardModifiers mods;
        long tag;  // 0: none
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // The plain W row must stay last, because the check after the loop reads the text it leaves in
    // the edit; every row empties the edit before its key.
    const Case cases[] = {
        {Qt::Key_W, ctrl, 1076},  // never the key 23
        {Qt::Key_B, ctrl, 1113},
        {Qt::Key_B, ctrl | shift, 1161},
        {Qt::Key_N, ctrl, 1069},  // the first entry of the key
        {Qt::Key_N, ctrl | shift, 1009},
        {Qt::Key_Backspace, alt, 32026},
        {Qt::Key_Delete, shift, 32027},
        {Qt::Key_Insert, ctrl, 32028},
        {Qt::Key_Insert, shift, 32029},
        {Qt::Key_Delete, ctrl, 32030},
        {Qt::Key_F1, alt, 32462},
        {Qt::Key_F1, ctrl, 32457},
        {Qt::Key_Return, shift, 1110},
        {Qt::Key_1, ctrl, 1025},
        {Qt::Key_Q, ctrl, 0},
        {Qt::Key_W, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        app.clear_events();
        xvt_vobj_set_title(edit, "");
        kittest::press_key(NULL_WIN, c.qt_key, c.mods, c.qt_key == Qt::Key_W && !c.mods ? "w" : "");
        // Stays empty for tag 0, so those rows check that no command was sent at all.
        std::vector<std::pair<WINDOW, long>> want;
        if (c.tag) want.push_back({page, c.tag});
        EXPECT_EQ(Commands(app), want);
        if (c.tag) {
            EXPECT_EQ(kittest::text(edit), "");
            // An E_CONTROL here would mean the edit reported something, though the key was taken
            // as a command. The log is cleared before the title is set, so a report caused by
            // setting the title would fail here too.
            for (const kittest::Event& e : app.events()) EXPECT_NE(e.ev.type, E_CONTROL);
        }
    }
    EXPECT_EQ(kittest::text(edit), "w");  // the last key reached the edit
    // A key in a window's client area goes the same way, and with no child
    // active the command goes to the task window.
    app.clear_events();
    kittest::press_key(page, Qt::Key_W, ctrl);
    EXPECT_EQ(Commands(app), (std::vector<std::pair<WINDOW, long>>{{page, 1076}}));
    // Removes the only child, which leaves the task window to receive the command.
    xvt_vobj_destroy(page);
    app.run_pending();
    app.clear_events();
    kittest::press_key(app.task(), Qt::Key_W, ctrl);
    EXPECT_EQ(Commands(app), (std::vector<std::pair<WINDOW, long>>{{app.task(), 1076}}));
}

TEST(KitAccelerators, DialogsKeepTheirKeys) {
    Fixture fixture;
    kittest::App app;
    // The first record describes the dialog, the next its edit with id 6, and the WIN_NONE record
    // ends the list.
    const WIN_DEF dialog[] = {
        {WIN_MODELESS, {100, 100, 200, 300}, "Find", 0, 0, 0},
        {CTL_EDIT, {10, 10, 34, 190}, "abc", 6, 0, 0},
        {WIN_NONE, {}, nullptr, 0, 0, 0},
    };
    WINDOW dlg = xvt_dlg_create_def(dialog, 0, kittest::ignore_events, 0);
    WINDOW edit = xvt_win_get_ctl(dlg, 6);
    kittest::focus(edit);
    // Puts the caret after the "a" with nothing selected, so Delete takes out the "b" and leaves
    // "ac", and undo brings back "abc".
    xvt_ctl_set_text_sel(edit, 1, 1);
    app.clear_events();
    kittest::press_key(NULL_WIN, Qt::Key_Delete, Qt::NoModifier);  // no accelerator at all
    kittest::press_key(NULL_WIN, Qt::Key_Z, Qt::ControlModifier);  // the edit's own undo
    // Control with Z is in the accelerator table as 32026, so an empty list shows that the table
    // is not applied while the dialog's edit has the focus.
    EXPECT_TRUE(Commands(app).empty());
    EXPECT_EQ(kittest::text(edit), "abc");
    xvt_vobj_destroy(dlg);
}
