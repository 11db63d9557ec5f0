/*
 * Drives a form of the kit's controls with simulated clicks, keys and focus changes, and checks
 * what its window is told. MakeForm registers the definition, creates the window from it and
 * empties the event log; a test then acts and reads the log back through Controls or Chars as
 * short records. The log grows until app.clear_events(), so tests clear it before an action whose
 * reports they compare in full. The rule behind most checks is that the user's actions are
 * reported while the program's own changes are silent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/support/rects.h"

namespace {

using kitrects::Corners;
using kitrects::Outer;

// A page-like window with controls, made from a definition.
const WIN_DEF kFormDef[] = {
    {WIN_DOC, {10, 10, 310, 410}, "Form", 500, 0, 0},
    {CTL_CHECKBOX, {10, 10, 30, 120}, "Bold", 1, 0, 0},
    {CTL_RADIO, {40, 10, 60, 120}, "GET", 2, CTL_FLAG_CHECKED, 0},
    {CTL_RADIO, {70, 10, 90, 120}, "POST", 3, 0, 0},
    {CTL_EDIT, {100, 10, 124, 200}, "start", 4, 0, 0},
    {CTL_LIST, {130, 10, 230, 200}, nullptr, 5, 0, 0},
    {CTL_LIST, {130, 210, 230, 390}, nullptr, 6, CTL_FLAG_MULTIPLE | CTL_FLAG_SORTED, 0},
    {CTL_DROPDOWN, {240, 10, 340, 200}, nullptr, 7, 0, 0},
    {CTL_LISTEDIT, {240, 210, 340, 390}, "typed", 8, 0, 0},
    {CTL_TEXT, {10, 130, 26, 300}, "Title:", 9, CTL_FLAG_INVISIBLE, 0},
    {CTL_BUTTON, {40, 130, 64, 220}, "OK", 10, CTL_FLAG_DISABLED, 0},
    {CTL_VSCROLL, {10, 380, 120, 397}, nullptr, 11, 0, 0},
    {CTL_ICON, {70, 130, 102, 162}, "#32514", 12, 0, 0},
    {CTL_GROUPBOX, {100, 220, 120, 300}, "Method", 13, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};
// 500 is the id MakeForm asks for. In kFormDef the first row is the window, the rest are its
// controls and WIN_NONE ends the list. Rectangles run top, left, bottom, right, so the check box
// spans 10 to 30 down and 10 to 120 across.
const KitWinRes kWindows[] = {{500, kFormDef}};

struct Control {
    long id;
    WIN_TYPE type;
    WINDOW win;
    BOOLEAN flag;  // focus change (edits) or double click (lists)
    BOOLEAN active;
    bool operator==(const Control& o) const {
        return id == o.id && type == o.type && win == o.win && flag == o.flag && active == o.active;
    }
};

// GoogleTest prints a failed comparison through this. The window handle takes part in == but is
// left out here, so records that differ in win alone print alike.
std::ostream& operator<<(std::ostream& os, const Control& c) {
    return os << "{id " << c.id << " type " << c.type << " flag " << c.flag << " active " << c.active << "}";
}

// Keeps the log's order and passes over events sent to other windows. The type decides which part
// of ci.v is read: edits and list-edits give focus_change and active, the others dbl_click with
// active fixed at FALSE, which is why a button click is expected as FALSE, FALSE.
std::vector<Control> Controls(const kittest::App& app, WINDOW parent) {
    std::vector<Control> out;
    for (const kittest::Event& e : app.events())
        if (e.win == parent && e.ev.type == E_CONTROL) {
            const CONTROL_INFO& ci = e.ev.v.ctl.ci;
            bool edit = ci.type == CTL_EDIT || ci.type == CTL_LISTEDIT;
            out.push_back(Control{e.ev.v.ctl.id, ci.type, ci.win, edit ? ci.v.edit.focus_change : ci.v.lbox.dbl_click,
                                  edit ? ci.v.edit.active : FALSE});
        }
    return out;
}

std::vector<int> Chars(const kittest::App& app, WINDOW win) {
    std::vector<int> out;
    for (const kittest::Event& e : app.events())
        if (e.win == win && e.ev.type == E_CHAR) out.push_back(e.ev.v.chr.ch);
    return out;
}

struct Form {
    WINDOW win;
    WINDOW ctl(long id) const { return xvt_win_get_ctl(win, id); }
};

// The definition is freed as soon as the window exists. The window is raised before run_pending,
// so that the events this causes arrive here and clear_events drops them; left in the log, they
// could stand before a test's own records.
Form MakeForm(kittest::App& app) {
    KitResRegisterWindows(kWindows, 1);
    WIN_DEF* def = xvt_res_get_win_def(500);
    WINDOW win = xvt_win_create_def(def, app.task(), 0, kittest::ignore_events, 0);
    xvt_res_free_win_def(def);
    xvt_vobj_raise(win);
    app.run_pending();
    app.clear_events();
    return Form{win};
}

}  // namespace

TEST(KitControls, DefinitionControlsExistWithTheirKindsTextsAndStates) {
    kittest::App app;
    Form f = MakeForm(app);
    struct Case {
        long id;
        WIN_TYPE type;
        std::string text;
        bool visible, enabled;
    };
    const Case cases[] = {
        {1, CTL_CHECKBOX, "Bold", true, true}, {2, CTL_RADIO, "GET", true, true},
        {4, CTL_EDIT, "start", true, true},    {8, CTL_LISTEDIT, "typed", true, true},
        {9, CTL_TEXT, "Title:", false, true},  {10, CTL_BUTTON, "OK", true, false},
        {11, CTL_VSCROLL, "", true, true},     {12, CTL_ICON, "#32514", true, true},
        {13, CTL_GROUPBOX, "Method", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        WINDOW ctl = f.ctl(c.id);
        ASSERT_NE(ctl, NULL_WIN);
        EXPECT_EQ(xvt_vobj_get_type(ctl), c.type);
        EXPECT_EQ(xvt_vobj_get_parent(ctl), f.win);
        EXPECT_EQ(kittest::text(ctl), c.text);
        EXPECT_EQ(bool(xvt_vobj_is_visible(ctl)), c.visible);
        EXPECT_EQ(bool(xvt_vobj_is_enabled(ctl)), c.enabled);
    }
    EXPECT_TRUE(kittest::checked(f.ctl(2)));
    EXPECT_FALSE(kittest::checked(f.ctl(3)));
    // A hidden label keeps its rectangle and its text.
    RCT label = Outer(f.ctl(9));
    EXPECT_EQ(Corners(label), (std::vector<int>{10, 130, 26, 300}));
    // A drop-down's rectangle holds its open list: the box is one edit high.
    RCT drop = Outer(f.ctl(7));
    EXPECT_EQ(drop.bottom - drop.top, xvt_vobj_get_attr(NULL_WIN, ATTR_EDIT_HEIGHT));
    // The inner box of an edit lies within its outer box.
    RCT inner;
    xvt_vobj_get_client_rect(f.ctl(4), &inner);
    RCT outer = Outer(f.ctl(4));
    // An empty rectangle would also lie within the outer box, so a width above zero is asked for
    // first.
    EXPECT_GT(inner.right, 0);
    EXPECT_LE(inner.right, outer.right - outer.left);
    // Controls made one by one, parked far outside the window as page form controls are.
    WIN_DEF def{CTL_EDIT, {-16000, -16000, -15976, -15900}, "", 1000, 0, 0};
    WINDOW parked = xvt_ctl_create_def(&def, f.win, 77);
    ASSERT_NE(parked, NULL_WIN);
    EXPECT_EQ(xvt_win_get_ctl(f.win, 1000), parked);
    EXPECT_EQ(xvt_vobj_get_data(parked), 77);
    // The coordinates must come back unclamped, or a control parked off the window would turn up
    // inside it.
    EXPECT_EQ(Outer(parked).left, -16000);
    RCT back{200, 20, 224, 120};
    xvt_vobj_move(parked, &back);
    EXPECT_EQ(Outer(parked).left, 20);
    EXPECT_TRUE(Controls(app, f.win).empty());
}

TEST(KitControls, CheckBoxesAndRadiosOnlyReportClicks) {
    kittest::App app;
    Form f = MakeForm(app);
    struct Case {
        long id;
        WIN_TYPE type;
        bool checked_before;
    };
    const Case cases[] = {{1, CTL_CHECKBOX, false}, {2, CTL_RADIO, true}, {3, CTL_RADIO, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        app.clear_events();
        kittest::click(f.ctl(c.id));
        EXPECT_EQ(Controls(app, f.win), (std::vector<Control>{{c.id, c.type, f.ctl(c.id), FALSE, FALSE}}));
        // Control 2 starts checked and 3 does not, so a click that toggled by itself, or moved the
        // radio mark, would show in one of them.
        EXPECT_EQ(kittest::checked(f.ctl(c.id)), c.checked_before);
    }
    // The program sets them, and that sends nothing.
    app.clear_events();
    xvt_ctl_set_checked(f.ctl(1), TRUE);
    EXPECT_TRUE(kittest::checked(f.ctl(1)));
    WINDOW group[] = {f.ctl(2), f.ctl(3)};
    xvt_ctl_check_radio_button(f.ctl(3), group, 2);
    EXPECT_FALSE(kittest::checked(f.ctl(2)));
    EXPECT_TRUE(kittest::checked(f.ctl(3)));
    xvt_ctl_check_radio_button(f.ctl(2), group, 2);
    EXPECT_TRUE(kittest::checked(f.ctl(2)));
    EXPECT_FALSE(kittest::checked(f.ctl(3)));
    // Reports still waiting in the queue are delivered first, so an empty log means that nothing
    // was sent, not that it is late.
    app.run_pending();
    EXPECT_TRUE(Controls(app, f.win).empty());
    // A disabled button takes no click.
    kittest::click(f.ctl(10));
    EXPECT_TRUE(Controls(app, f.win).empty());
    xvt_vobj_set_enabled(f.ctl(10), TRUE);
    kittest::click(f.ctl(10));
    EXPECT_EQ(Controls(app, f.win), (std::vector<Control>{{10, CTL_BUTTON, f.ctl(10), FALSE, FALSE}}));
}

TEST(KitControls, EditsReportTypingAndFocusButNotTheProgramsText) {
    kittest::App app;
    Form f = MakeForm(app);
    WINDOW edit = f.ctl(4);
    xvt_vobj_set_title(edit, "Caf\xE9");  // host text: the e with an acute accent
    EXPECT_EQ(kittest::text(edit), "Caf\xE9");
    app.run_pending();
    EXPECT_TRUE(Controls(app, f.win).empty());

    // The end 32767 lies past the text and is cut to its length: the title has four characters, so
    // the selection reads 0 to 4.
    xvt_ctl_set_text_sel(edit, 0, 32767);  // all
    int first, last;
    xvt_ctl_get_text_sel(edit, &first, &last);
    EXPECT_EQ((std::vector<int>{first, last}), (std::vector<int>{0, 4}));
    xvt_ctl_set_text_sel(edit, 0, 0);
    xvt_ctl_set_text_sel(edit, 1, 1);  // the caret after the first character
    xvt_ctl_get_text_sel(edit, &first, &last);
    EXPECT_EQ((std::vector<int>{first, last}), (std::vector<int>{1, 1}));

    // Typed at caret 1, "ab" lands right after the C. Three reports follow: one for gaining the
    // focus, with both fields TRUE, and one for each letter, with both FALSE.
    kittest::type_text(edit, "ab");
    EXPECT_EQ(kittest::text(edit), "Cabaf\xE9");
    EXPECT_EQ(Controls(app, f.win), (std::vector<Control>{{4, CTL_EDIT, edit, TRUE, TRUE},
                                                         {4, CTL_EDIT, edit, FALSE, FALSE},
                                                         {4, CTL_EDIT, edit, FALSE, FALSE}}));
    app.clear_events();
    // The control losing the focus reports first, with active FALSE, then the one gaining it, with
    // active TRUE.
    kittest::focus(f.ctl(8));
    EXPECT_EQ(Controls(app, f.win), (std::vector<Control>{{4, CTL_EDIT, edit, TRUE, FALSE},
                                                         {8, CTL_LISTEDIT, f.ctl(8), TRUE, TRUE}}));
    // A list-edit's text is typed and set the same way.
    app.clear_events();
    xvt_vobj_set_title(f.ctl(8), "");
    // The focus has been here since the step before, so typing brings a single report and no focus
    // change; emptying the title brought none.
    kittest::type_text(f.ctl(8), "x");
    EXPECT_EQ(kittest::text(f.ctl(8)), "x");
    EXPECT_EQ(Controls(app, f.win), (std::vector<Control>{{8, CTL_LISTEDIT, f.ctl(8), FALSE, FALSE}}));
    // Reads are cut to the buffer.
    char buf[4];
    // Four bytes hold three characters and the ending NUL, so the longer text is read as "Cab".
    EXPECT_STREQ(xvt_vobj_get_title(edit, buf, sizeof buf), "Cab");
}

TEST(KitControls, PasswordFieldsShowStarsAndAnswerTheRealText) {
    kittest::App app;
    Form f = MakeForm(app);
    // The text has a star of its own, so a field that mixed up its shown stars with its real text
    // would be found out; seven characters show as seven stars.
    WIN_DEF def{CTL_EDIT, {200, 220, 224, 390}, "se*cret", 20, CTL_FLAG_PASSWORD, 0};
    WINDOW pass = xvt_ctl_create_def(&def, f.win, 0);
    ASSERT_NE(pass, NULL_WIN);
    char buf[64];
    EXPECT_STREQ(xvt_vobj_get_title(pass, buf, sizeof buf), "se*cret");
    EXPECT_EQ(kittest::text(pass), "*******");

    // What the user does to the text: the field shows one star a character,
    // the program reads every character as typed, stars included.
    xvt_vobj_set_title(pass, "");
    app.clear_events();
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string real;
    };
    // Each step goes on from the text and caret the one before left. "a*Zb" loses its first letter
    // and becomes "*Zb" with the caret at 0; Right then passes the real star, and 9 makes it
    // "*9Zb".
    const Step steps[] = {
        {"type", [&] { kittest::type_text(pass, "a*"); }, "a*"},
        {"type more", [&] { kittest::type_text(pass, "Zb"); }, "a*Zb"},
        {"delete the first", [&] {
             kittest::press_key(pass, Qt::Key_Home);
             kittest::press_key(pass, Qt::Key_Delete);
         }, "*Zb"},
        {"type after it", [&] {
             kittest::press_key(pass, Qt::Key_Right);
             kittest::type_text(pass, "9");
         }, "*9Zb"},
        {"set by the program", [&] { xvt_vobj_set_title(pass, "\xE9t\xE9 long enough"); }, "\xE9t\xE9 long enough"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_STREQ(xvt_vobj_get_title(pass, buf, sizeof buf), s.real.c_str());
        // Host text is one byte a character, so the byte count is the number of stars: the last
        // step's 15 bytes, accented letters included, show as 15.
        EXPECT_EQ(kittest::text(pass), std::string(s.real.size(), '*'));
    }
    // Typing reports as in any edit: the focus once, then each change.
    std::vector<Control> typed = Controls(app, f.win);
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.front(), (Control{20, CTL_EDIT, pass, TRUE, TRUE}));
    // The total is 7: Home, Right and the title set by the program add no report.
    EXPECT_EQ(typed.size(), 1u + 4 + 1 + 1);  // four characters, one deletion, one more character

    // Its selection counts characters as the real text does.
    xvt_ctl_set_text_sel(pass, 1, 3);
    int first, last;
    xvt_ctl_get_text_sel(pass, &first, &last);
    EXPECT_EQ((std::vector<int>{first, last}), (std::vector<int>{1, 3}));

    // The real text never leaves the field through the clipboard: a copy
    // does nothing, a cut only deletes.
    kittest::clipboard_set({{"text/plain", "before"}});
    xvt_ctl_set_text_sel(pass, 0, 32767);
    kittest::press_key(pass, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "before");
    EXPECT_STREQ(xvt_vobj_get_title(pass, buf, sizeof buf), "\xE9t\xE9 long enough");
    // The selection made before the copy still covers the whole text, so the cut empties the
    // field, and the paste after it starts from nothing and gives exactly "before".
    kittest::press_key(pass, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(kittest::clipboard_data("text/plain"), "before");
    EXPECT_STREQ(xvt_vobj_get_title(pass, buf, sizeof buf), "");
    // A paste goes in as typed text does.
    kittest::press_key(pass, Qt::Key_V, Qt::ControlModifier);
    EXPECT_STREQ(xvt_vobj_get_title(pass, buf, sizeof buf), "before");
    EXPECT_EQ(kittest::text(pass), "******");

    // An edit field without the flag shows what it holds, in the same box.
    EXPECT_EQ(kittest::text(f.ctl(4)), "start");
    // A copy of def keeps the same rectangle, so apart from the id the password flag is the one
    // difference that could change the inner box.
    WIN_DEF plain_def = def;
    plain_def.flags = 0;
    plain_def.id = 21;
    WINDOW plain = xvt_ctl_create_def(&plain_def, f.win, 0);
    RCT masked_inner, plain_inner;
    xvt_vobj_get_client_rect(pass, &masked_inner);
    xvt_vobj_get_client_rect(plain, &plain_inner);
    EXPECT_EQ(Corners(masked_inner), Corners(plain_inner));
}

TEST(KitControls, ListBoxesReportSingleAndDoubleClicksOnly) {
    kittest::App app;
    Form f = MakeForm(app);
    WINDOW list = f.ctl(5);
    xvt_list_suspend(list);
    for (const char* row : {"alpha", "beta", "gamma"}) EXPECT_TRUE(xvt_list_add(list, -1, row));
    // The rows before this were appended with -1; index 1 puts this one ahead of beta, moving beta
    // and gamma down by one.
    xvt_list_add(list, 1, "inserted");
    xvt_list_resume(list);
    EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"alpha", "inserted", "beta", "gamma"}));

    xvt_list_set_sel(list, 2, TRUE);
    xvt_list_set_sel(list, 3, TRUE);  // single selection: only the new one
    EXPECT_EQ(kittest::selected_rows(list), (std::vector<int>{3}));
    app.run_pending();
    EXPECT_TRUE(Controls(app, f.win).empty());

    kittest::pick_row(list, 0);
    EXPECT_EQ(Controls(app, f.win), (std::vector<Control>{{5, CTL_LIST, list, FALSE, FALSE}}));
    EXPECT_EQ(xvt_list_get_sel_index(list), 0);
    app.clear_events();
    // A double click makes two reports: the first click as a plain selection, then one with the
    // flag TRUE. A handler therefore acts on the single click before it learns of the double one.
    kittest::double_click_row(list, 2);
    EXPECT_EQ(Controls(app, f.win),
              (std::vector<Control>{{5, CTL_LIST, list, FALSE, FALSE}, {5, CTL_LIST, list, TRUE, FALSE}}));
    EXPECT_EQ(xvt_list_get_sel_index(list), 2);

    // Keys a list does not use go to the window; the arrows move the selection.
    app.clear_events();
    kittest::focus(list);
    kittest::press_key(NULL_WIN, Qt::Key_X, Qt::NoModifier, "x");
    kittest::press_key(NULL_WIN, Qt::Key_Delete);
    EXPECT_EQ(Chars(app, f.win), (std::vector<int>{'x', K_DEL}));
    // The double click left the selection at row 2, so Down goes to 3, and the move is reported
    // just as a click is.
    kittest::press_key(NULL_WIN, Qt::Key_Down);
    EXPECT_EQ(xvt_list_get_sel_index(list), 3);
    EXPECT_EQ(Controls(app, f.win), (std::vector<Control>{{5, CTL_LIST, list, FALSE, FALSE}}));

    xvt_list_set_sel(list, -1, FALSE);
    EXPECT_EQ(xvt_list_get_sel_index(list), -1);
    // Selecting a row brings it into view, where it stays when it is
    // deselected at once.
    for (int i = 0; i < 40; ++i) xvt_list_add(list, -1, "more");
    EXPECT_FALSE(kittest::row_shown(list, 35));
    xvt_list_set_sel(list, 35, TRUE);
    xvt_list_set_sel(list, 35, FALSE);
    EXPECT_TRUE(kittest::row_shown(list, 35));
    EXPECT_EQ(xvt_list_get_sel_index(list), -1);
    // Removing row 4 forty times takes away the added rows, since those below move up each time,
    // and leaves the first four. Row 0 goes next, so three remain and index 9 is out of range.
    for (int i = 0; i < 40; ++i) xvt_list_rem(list, 4);
    EXPECT_TRUE(xvt_list_rem(list, 0));
    EXPECT_FALSE(xvt_list_rem(list, 9));
    char buf[5];
    EXPECT_STREQ(xvt_list_get_elt(list, 0, buf, sizeof buf), "inse");
    EXPECT_EQ(xvt_list_get_elt(list, 9, buf, sizeof buf), nullptr);
    EXPECT_EQ(xvt_list_count_all(list), 3);
    xvt_list_clear(list);
    EXPECT_EQ(xvt_list_count_all(list), 0);
}

TEST(KitControls, SortedMultipleListKeepsAsciiOrderAndAnswersItsSelection) {
    kittest::App app;
    Form f = MakeForm(app);
    WINDOW list = f.ctl(6);
    // The list is sorted, so the position 0 passed here does not decide where a row goes.
    for (const char* row : {"beta", "Alpha", "alpha", "_x", "Gamma", "a"}) xvt_list_add(list, 0, row);
    // ASCII letters compare without case ('_' lies between the upper and
    // lower case letters, so it sorts before them here); equal rows keep
    // their order of arrival.
    EXPECT_EQ(kittest::rows(list), (std::vector<std::string>{"_x", "a", "Alpha", "alpha", "beta", "Gamma"}));
    xvt_list_set_sel(list, 4, TRUE);
    xvt_list_set_sel(list, 1, TRUE);
    kittest::pick_row(list, 5);  // a click adds to a multiple selection
    EXPECT_EQ(kittest::selected_rows(list), (std::vector<int>{1, 4, 5}));
    EXPECT_TRUE(xvt_list_is_sel(list, 4));
    EXPECT_EQ(xvt_list_count_sel(list), 3);
    // The caller destroys this list when done; the texts are copied into strings first, so the
    // comparison does not depend on it any more.
    SLIST sel = xvt_list_get_sel(list);
    std::vector<std::string> texts;
    for (SLIST_ELT e = xvt_slist_get_first(sel); e; e = xvt_slist_get_next(sel, e))
        texts.push_back(xvt_slist_get(sel, e, nullptr));
    xvt_slist_destroy(sel);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "beta", "Gamma"}));
    xvt_list_set_sel(list, 4, FALSE);
    EXPECT_EQ(kittest::selected_rows(list), (std::vector<int>{1, 5}));
}

TEST(KitControls, DropDownsReportTheUsersPickNotTheProgramsChoice) {
    kittest::App app;
    Form f = MakeForm(app);
    // 7 is the plain drop-down and 8 the list-edit; both must behave alike, down to showing the
    // picked row as their text.
    for (long id : {7L, 8L}) {
        SCOPED_TRACE(id);
        WINDOW combo = f.ctl(id);
        WIN_TYPE type = xvt_vobj_get_type(combo);
        for (const char* row : {"one", "two", "three"}) xvt_list_add(combo, -1, row);
        xvt_list_set_sel(combo, 1, TRUE);
        EXPECT_EQ(xvt_list_get_sel_index(combo), 1);
        app.run_pending();
        EXPECT_TRUE(Controls(app, f.win).empty());
        kittest::pick_row(combo, 2);
        EXPECT_EQ(xvt_list_get_sel_index(combo), 2);
        EXPECT_EQ(kittest::text(combo), "three");
        EXPECT_EQ(Controls(app, f.win), (std::vector<Control>{{id, type, combo, FALSE, FALSE}}));
        app.clear_events();
    }
    // Adding rows leaves what the user typed into a list-edit.
    xvt_vobj_set_title(f.ctl(8), "mine");
    xvt_list_add(f.ctl(8), 0, "zero");
    EXPECT_EQ(kittest::text(f.ctl(8)), "mine");
}

TEST(KitControls, KeysAControlDoesNotUseGoToItsWindow) {
    kittest::App app;
    Form f = MakeForm(app);
    WINDOW edit = f.ctl(4);
    xvt_vobj_set_title(edit, "");
    kittest::focus(edit);
    app.clear_events();
    struct Case {
        int qt_key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::vector<int> to_window;
    };
    // An empty vector means the edit used the key itself. The rows share one edit: after f is
    // typed, Left puts the caret at 0, so Backspace has nothing to delete and still must not reach
    // the window. Tab reaches it as a key and does not move the focus.
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, "\t", {K_TAB}},
        {Qt::Key_Return, Qt::NoModifier, "\r", {K_ENTER}},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", {K_ESC}},
        {Qt::Key_F, Qt::NoModifier, "f", {}},
        {Qt::Key_Left, Qt::NoModifier, "", {}},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", {}},
        {Qt::Key_PageDown, Qt::NoModifier, "", {K_PGDN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qt_key);
        app.clear_events();
        kittest::press_key(NULL_WIN, c.qt_key, c.mods, c.text);
        EXPECT_EQ(Chars(app, f.win), c.to_window);
        EXPECT_EQ(kittest::focused(), edit);  // the focus stays
    }
}

TEST(KitControls, ScrollBarControlsReportToTheirWindow) {
    kittest::App app;
    Form f = MakeForm(app);
    WINDOW bar = f.ctl(11);
    xvt_sbar_set_range(bar, VSCROLL, 0, 100);
    xvt_sbar_set_proportion(bar, VSCROLL, 10);
    // 30 lies well inside the range set first, with room to move, so a bar that moved by itself
    // would not read 30 at the end.
    xvt_sbar_set_pos(bar, VSCROLL, 30);
    kittest::scroll_action(bar, VSCROLL, QAbstractSlider::SliderSingleStepAdd);
    std::vector<Control> got = Controls(app, f.win);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 11);
    EXPECT_EQ(got[0].type, CTL_VSCROLL);
    // A Control record holds no scroll code, so it is read from the raw event, the last one
    // logged.
    const kittest::Event& e = app.events().back();
    EXPECT_EQ(e.ev.v.ctl.ci.v.scroll.what, SC_LINE_DOWN);
    EXPECT_EQ(xvt_sbar_get_pos(bar, VSCROLL), 30);  // the bar waits for the program
}
