/*
 * Sends keys, mouse actions and focus changes to kit windows through the test driver and checks
 * the events they produce. Each test owns its kittest::App, builds windows with Window(), and
 * clears the event log so that creation leaves nothing behind in the results. It then sends input
 * and compares what Chars() or Mice() picks out of the log, or for focus the E_FOCUS entries it
 * collects itself. The log keeps order, so most checks cover the sequence of events as well as
 * their contents.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

// Makes a square window: top 0, left 200, size 100 gives the rectangle 0, 200, 100, 300 (top,
// left, bottom, right). The parent decides the type, a document window under the task window and a
// plain child under any other. The casts are needed because adding two shorts gives an int, which
// braces refuse to narrow.
WINDOW Window(kittest::App& app, WINDOW parent, short top, short left, short size) {
    RCT r{top, left, static_cast<short>(top + size), static_cast<short>(left + size)};
    WINDOW win = xvt_win_create(parent == app.task() ? WIN_DOC : WIN_PLAIN, &r, "w", 0, parent, 0, 0,
                                kittest::ignore_events, 0);
    // Work still queued by the creation is handled here, so that a caller's clear_events() removes
    // its events instead of meeting them later among the tested ones.
    app.run_pending();
    return win;
}

// The parts of an E_CHAR event that the tests compare. Equality takes in both modifiers, so a
// right code with a wrong shift or control state still fails.
struct Key {
    int ch;
    bool shift, control;
    bool operator==(const Key& o) const { return ch == o.ch && shift == o.shift && control == o.control; }
};

// Lets gtest print a Key readably when a comparison fails; Key{1, false, true} shows as "{1
// control}". It has to stay in Key's namespace, where gtest finds it by argument lookup.
std::ostream& operator<<(std::ostream& os, const Key& k) {
    return os << "{" << k.ch << (k.shift ? " shift" : "") << (k.control ? " control" : "") << "}";
}

// Keeps the order of arrival and drops characters sent to other windows, so an empty result means
// only that this window got none.
std::vector<Key> Chars(const kittest::App& app, WINDOW win) {
    std::vector<Key> out;
    for (const kittest::Event& e : app.events())
        if (e.win == win && e.ev.type == E_CHAR) out.push_back(Key{e.ev.v.chr.ch, bool(e.ev.v.chr.shift), bool(e.ev.v.chr.control)});
    return out;
}

// Selects by a numeric range, which relies on the up and move types lying between E_MOUSE_DOWN and
// E_MOUSE_DBL. Events of all windows are returned, so callers check the window themselves.
std::vector<kittest::Event> Mice(const kittest::App& app) {
    std::vector<kittest::Event> out;
    for (const kittest::Event& e : app.events())
        if (e.ev.type >= E_MOUSE_DOWN && e.ev.type <= E_MOUSE_DBL) out.push_back(e);
    return out;
}

}  // namespace

TEST(KitKeys, KeyPressesArriveAsTheKitsCodes) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    // One key press as Qt describes it, with the characters it should give. An empty want means
    // the key must send no E_CHAR to the window.
    struct Case {
        int qt_key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::vector<Key> want;
    };
    // Control with a letter gives the letter's place in the alphabet even when Qt supplies no
    // text: B gives 2, J gives 10. Control with 1 has no such code and stays '1' with the control
    // flag set. Return gives K_ENTER, but with control it gives 10. Backtab becomes K_TAB with
    // shift, so a program handles one tab code for both directions.
    const Case cases[] = {
        {Qt::Key_A, none, "a", {{'a', false, false}}},
        {Qt::Key_A, shift, "A", {{'A', true, false}}},
        {Qt::Key_A, ctrl, "\x01", {{1, false, true}}},
        {Qt::Key_W, ctrl, "\x17", {{23, false, true}}},
        {Qt::Key_B, ctrl | shift, "", {{2, true, true}}},
        {Qt::Key_J, ctrl, "", {{10, false, true}}},
        {Qt::Key_Return, none, "\r", {{K_ENTER, false, false}}},
        {Qt::Key_Enter, shift, "\r", {{K_ENTER, true, false}}},
        {Qt::Key_Return, ctrl, "", {{10, false, true}}},
        {Qt::Key_Tab, none, "\t", {{K_TAB, false, false}}},
        {Qt::Key_Backtab, shift, "", {{K_TAB, true, false}}},
        {Qt::Key_Backspace, none, "\b", {{K_BS, false, false}}},
        {Qt::Key_Escape, none, "\x1b", {{K_ESC, false, false}}},
        {Qt::Key_Delete, shift, "", {{K_DEL, true, false}}},
        {Qt::Key_Insert, ctrl, "", {{K_INS, false, true}}},
        {Qt::Key_Up, none, "", {{K_UP, false, false}}},
        {Qt::Key_Down, shift, "", {{K_DOWN, true, false}}},
        {Qt::Key_Right, none, "", {{K_RIGHT, false, false}}},
        {Qt::Key_Left, ctrl, "", {{K_LEFT, false, true}}},
        {Qt::Key_PageUp, none, "", {{K_PGUP, false, false}}},
        {Qt::Key_PageDown, none, "", {{K_PGDN, false, false}}},
        {Qt::Key_Home, ctrl, "", {{K_HOME, false, true}}},
        {Qt::Key_End, none, "", {{K_END, false, false}}},
        {Qt::Key_Copy, none, "", {{K_COPY, false, false}}},
        {Qt::Key_Cut, none, "", {{K_CUT, false, false}}},
        {Qt::Key_Paste, none, "", {{K_PASTE, false, false}}},
        {Qt::Key_Undo, none, "", {{K_UNDO, false, false}}},
        {Qt::Key_Redo, none, "", {{K_REDO, false, false}}},
        {Qt::Key_Find, none, "", {{K_FIND, false, false}}},
        {Qt::Key_Open, none, "", {{K_OPEN, false, false}}},
        {Qt::Key_Stop, none, "", {{K_STOP, false, false}}},
        {Qt::Key_1, ctrl, "", {{'1', false, true}}},
        {Qt::Key_Eacute, none, QString::fromUtf8("\xc3\xa9"), {{0xE9, false, false}}},
        {Qt::Key_unknown, none, QString::fromUtf8("\xe2\x82\xac"), {{0x80, false, false}}},  // the euro sign
        {Qt::Key_unknown, none, QString::fromUtf8("\xce\xb1"), {}},  // alpha: not in the host set
        {Qt::Key_F5, none, "", {}},
        {Qt::Key_Shift, shift, "", {}},
        {Qt::Key_A, Qt::AltModifier, "a", {}},
    };
    kittest::App app;
    WINDOW win = Window(app, app.task(), 0, 0, 50);
    for (const Case& c : cases) {
        // Each row starts with an empty log, so the comparison sees the characters of this key
        // alone.
        app.clear_events();
        kittest::press_key(win, c.qt_key, c.mods, c.text);
        EXPECT_EQ(Chars(app, win), c.want) << "key " << std::hex << c.qt_key;
    }
    app.clear_events();
    // Text can also arrive without a key press. Each character with a code in the host set gives
    // its own event, without modifiers; the last one here gives none and does not disturb the two
    // before it.
    kittest::commit_text(win, QString::fromUtf8("a\xe2\x82\xac\xe6\x97\xa5"));
    EXPECT_EQ(Chars(app, win), (std::vector<Key>{{'a', false, false}, {0x80, false, false}}));
}

TEST(KitMouse, PressesAndMovesArriveWithButtonsAndModifiers) {
    kittest::App app;
    WINDOW win = Window(app, app.task(), 0, 0, 100);
    app.clear_events();
    // A PNT holds the vertical position first, so {10, 20} is 10 down and 20 across.
    kittest::mouse(win, E_MOUSE_DOWN, PNT{10, 20}, Qt::LeftButton, Qt::ShiftModifier);
    kittest::mouse(win, E_MOUSE_UP, PNT{10, 20}, Qt::LeftButton);
    kittest::mouse(win, E_MOUSE_DBL, PNT{11, 21}, Qt::LeftButton, Qt::ControlModifier);
    kittest::mouse(win, E_MOUSE_UP, PNT{11, 21}, Qt::LeftButton);
    kittest::mouse(win, E_MOUSE_DOWN, PNT{30, 40}, Qt::RightButton);
    // A move has no button of its own. The held button is passed separately as the last argument,
    // and the event is expected to name it.
    kittest::mouse(win, E_MOUSE_MOVE, PNT{31, 45}, Qt::NoButton, Qt::NoModifier, Qt::RightButton);
    kittest::mouse(win, E_MOUSE_UP, PNT{31, 45}, Qt::RightButton);
    kittest::mouse(win, E_MOUSE_DOWN, PNT{1, 2}, Qt::MiddleButton);
    kittest::mouse(win, E_MOUSE_MOVE, PNT{50, 60});  // no button held: still delivered
    struct Want {
        EVENT_TYPE type;
        short v, h, button;
        bool shift, control;
    };
    // The final move expects MOUSE_LEFT although nothing is held, so the button field alone does
    // not tell a plain move from a drag with the left button.
    const Want want[] = {
        {E_MOUSE_DOWN, 10, 20, MOUSE_LEFT, true, false},   {E_MOUSE_UP, 10, 20, MOUSE_LEFT, false, false},
        {E_MOUSE_DBL, 11, 21, MOUSE_LEFT, false, true},    {E_MOUSE_UP, 11, 21, MOUSE_LEFT, false, false},
        {E_MOUSE_DOWN, 30, 40, MOUSE_RIGHT, false, false}, {E_MOUSE_MOVE, 31, 45, MOUSE_RIGHT, false, false},
        {E_MOUSE_UP, 31, 45, MOUSE_RIGHT, false, false},   {E_MOUSE_DOWN, 1, 2, MOUSE_MIDDLE, false, false},
        {E_MOUSE_MOVE, 50, 60, MOUSE_LEFT, false, false},
    };
    std::vector<kittest::Event> got = Mice(app);
    // Stops the test on a wrong count, because the loop uses the index of got to read want.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& m = got[i].ev.v.mouse;
        EXPECT_EQ(got[i].win, win);
        EXPECT_EQ(got[i].ev.type, want[i].type);
        // Comparing the five fields as one vector shows all of them together when one differs.
        EXPECT_EQ((std::vector<int>{m.where.v, m.where.h, m.button, m.shift, m.control}),
                  (std::vector<int>{want[i].v, want[i].h, want[i].button, want[i].shift, want[i].control}));
    }
}

TEST(KitMouse, ATrappedPointerSendsEveryMouseEventToItsWindow) {
    kittest::App app;
    WINDOW a = Window(app, app.task(), 0, 0, 100);
    // Placed 200 to the right of a at the same height, so the point 10, 10 in b is 10 down and 10
    // + 200 = 210 across in a.
    WINDOW b = Window(app, app.task(), 0, 200, 100);
    xvt_win_trap_pointer(a);
    xvt_win_trap_pointer(a);  // trapping again is allowed
    EXPECT_EQ(kittest::trap_owner(), a);
    app.clear_events();
    kittest::mouse(b, E_MOUSE_MOVE, PNT{10, 10});
    kittest::mouse(b, E_MOUSE_UP, PNT{10, 10});
    std::vector<kittest::Event> got = Mice(app);
    ASSERT_EQ(got.size(), 2u);
    for (const kittest::Event& e : got) {
        EXPECT_EQ(e.win, a);
        EXPECT_EQ(e.ev.v.mouse.where.v, 10);
        EXPECT_EQ(e.ev.v.mouse.where.h, 210);  // in a's coordinates, beyond its client area
    }
    // One release is enough after two calls to trap, so traps are not counted.
    xvt_win_release_pointer();
    EXPECT_EQ(kittest::trap_owner(), NULL_WIN);
    app.clear_events();
    kittest::mouse(b, E_MOUSE_MOVE, PNT{10, 10});
    ASSERT_EQ(Mice(app).size(), 1u);
    EXPECT_EQ(Mice(app)[0].win, b);
    // A trap ends with its window.
    xvt_win_trap_pointer(b);
    // Destroyed without a release first; the trap must not go on naming a window that no longer
    // exists.
    xvt_vobj_destroy(b);
    EXPECT_EQ(kittest::trap_owner(), NULL_WIN);
}

TEST(KitFocus, ChildWindowsHearOfKeyboardFocusAndTopLevelsOfActivation) {
    kittest::App app;
    WINDOW top1 = Window(app, app.task(), 0, 0, 150);
    WINDOW top2 = Window(app, app.task(), 20, 200, 150);
    WINDOW child1 = Window(app, top1, 10, 10, 40);
    WINDOW child2 = Window(app, top1, 60, 10, 40);
    // top2 was made last, so the parent of both children is brought forward first, and the events
    // of that change are cleared before the focus moves are recorded.
    xvt_vobj_raise(top1);
    app.run_pending();
    app.clear_events();
    xvt_scr_set_focus_vobj(child1);
    app.run_pending();
    EXPECT_EQ(kittest::focused(), child1);
    xvt_scr_set_focus_vobj(child2);
    app.run_pending();
    EXPECT_EQ(kittest::focused(), child2);
    // Pairs a window with true for gaining and false for losing. Windows are not filtered here, so
    // the comparison also shows that top1 gets no E_FOCUS while the focus moves between its
    // children, and that child1 loses it before child2 gains it.
    std::vector<std::pair<WINDOW, bool>> focus;
    for (const kittest::Event& e : app.events())
        if (e.ev.type == E_FOCUS) focus.push_back({e.win, bool(e.ev.v.active.active)});
    EXPECT_EQ(focus, (std::vector<std::pair<WINDOW, bool>>{{child1, true}, {child1, false}, {child2, true}}));
    // Keys go to the window with the focus.
    app.clear_events();
    // With NULL_WIN no target is named, and the key is expected in child2, which took the focus
    // last.
    kittest::press_key(NULL_WIN, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(Chars(app, child2), (std::vector<Key>{{'x', false, false}}));

    app.clear_events();
    xvt_vobj_raise(top2);
    app.run_pending();
    EXPECT_EQ(kittest::active(), top2);
    focus.clear();
    for (const kittest::Event& e : app.events())
        if (e.ev.type == E_FOCUS && (e.win == top1 || e.win == top2)) focus.push_back({e.win, bool(e.ev.v.active.active)});
    // Only the top-level windows are compared this time: the old one must hear of its loss before
    // the new one hears of its gain. Events of the children are left out and not judged.
    EXPECT_EQ(focus, (std::vector<std::pair<WINDOW, bool>>{{top1, false}, {top2, true}}));
}
