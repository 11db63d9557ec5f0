/*
 * Checks how a help file is opened, tied to controls and menu items, shown and closed, and how
 * help requests travel. The first test feeds events straight to xvt_help_process_event, then reads
 * the viewer and the call log. The second simulates key presses and menu choices: help requests go
 * first to the installed hook, whose answer decides whether the window gets the event too. Both
 * need the temporary home in place before the page is written and looked up, and both run pending
 * work before reading results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

// A help page whose topics lie far apart, so that showing one scrolls.
void WriteHelpPage(const std::string& path) {
    std::ofstream out(path);
    out << "<html><head><title>Pelicarte Help</title></head><body><h1>Contents</h1>";
    for (int i = 0; i < 200; ++i) out << "<p>Filler paragraph " << i << "</p>";
    out << "<h2><a name=\"1234\">Editing a page</a></h2>";
    for (int i = 0; i < 200; ++i) out << "<p>More filler " << i << "</p>";
    out << "<h2><a name=\"77\">Opening a file</a></h2><p>The end.</p></body></html>";
}

// The name is given without an ending; the tests put Pelicart.html or Pelicart.htm in the default
// directory and expect either to be found. The directory is read at the call, so TempHome must
// already exist.
FILE_SPEC HelpSpec(const char* name) {
    FILE_SPEC spec{};
    xvt_fsys_get_default_dir(&spec.dir);
    std::strcpy(spec.name, name);
    return spec;
}

// The hook's log and answer.
struct HookCall {
    XVT_HELP_INFO info;
    WINDOW win;
    // A copy of the event, because the hook gets only a pointer and the checks run after it has
    // returned.
    EVENT ev;
};
std::vector<HookCall> g_hook_calls;
// With 0 the hook keeps the event to itself; with 1 it goes on to the window, as the window_got_it
// column shows.
long g_hook_answer = 1;
long Hook(XVT_HELP_INFO info, WINDOW win, EVENT* ev) {
    g_hook_calls.push_back(HookCall{info, win, *ev});
    return g_hook_answer;
}

const KIT_MENU_LINE kMenu[] = {
    {0, 0, "&File"}, {1, 1004, "&Open..."}, {0, 0, "&Help"}, {1, 32452, "&Contents..."},
};
const KitMenuRes kMenus[] = {{2100, kMenu, sizeof kMenu / sizeof kMenu[0]}};

}  // namespace

TEST(KitHelp, TheViewerOpensTheHelpPageAtATopic) {
    kittest::App app;
    kittest::TempHome home;
    WriteHelpPage(home / "Pelicart.html");
    FILE_SPEC missing = HelpSpec("Nothing");
    EXPECT_EQ(xvt_help_open_helpfile(&missing, 0), nullptr);
    FILE_SPEC spec = HelpSpec("Pelicart");
    XVT_HELP_INFO help = xvt_help_open_helpfile(&spec, 0);
    ASSERT_NE(help, nullptr);

    const WIN_DEF def[] = {
        {WIN_DOC, {10, 10, 200, 300}, "Page", 700, 0, 0},
        {CTL_EDIT, {10, 10, 34, 200}, "", 1, 0, 0},
        {CTL_BUTTON, {40, 10, 64, 100}, "OK", 2, 0, 0},
        {WIN_NONE, {}, nullptr, 0, 0, 0},
    };
    WINDOW win = xvt_win_create_def(def, app.task(), 0, kittest::ignore_events, 0);
    WINDOW edit = xvt_win_get_ctl(win, 1), button = xvt_win_get_ctl(win, 2);
    xvt_help_set_win_assoc(help, edit, 1234, 0);
    xvt_help_set_menu_assoc(help, win, 1004, 77, 0);

    struct Case {
        const char* what;
        EVENT ev;
        bool handled;
        std::string anchor;
        bool scrolled;
    };
    // A menu item is found by its tag, with NULL_WIN as the object. The tag 1004 has a topic, yet
    // as an ordinary command it is not help, whereas 32452 from the help menu is.
    const Case cases[] = {
        {"a control with a topic", kittest::help_event(edit, 0), true, "1234", true},
        {"a menu item with a topic", kittest::help_event(NULL_WIN, 1004), true, "77", true},
        {"an object without one: the top", kittest::help_event(button, 0), true, "", false},
        {"the help menu: the top", kittest::command_event(32452), true, "", false},
        {"another command is not help", kittest::command_event(1004), false, "", false},
        {"nor is a key", kittest::char_event('a'), false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // xvt_help_process_event takes a pointer to a changeable event, and the table is const, so
        // it gets a copy.
        EVENT ev = c.ev;
        EXPECT_EQ(bool(xvt_help_process_event(help, win, &ev)), c.handled);
        // An unhandled event shows no page, so the viewer would still be on the one from an
        // earlier row.
        if (!c.handled) continue;
        app.run_pending();
        KitHelpView view = kittest::help_viewer();
        EXPECT_TRUE(view.shown);
        EXPECT_EQ(view.file, home / "Pelicart.html");
        EXPECT_EQ(view.anchor, c.anchor);
        EXPECT_EQ(view.scrolled > 0, c.scrolled);
        EXPECT_NE(view.text.find("Editing a page"), std::string::npos);
    }

    xvt_help_close_helpfile(help);
    app.run_pending();
    EXPECT_FALSE(kittest::help_viewer().shown);
    EVENT ev = kittest::help_event(edit, 0);
    EXPECT_FALSE(xvt_help_process_event(help, win, &ev));

    std::vector<std::string> calls;
    for (const kittest::HelpCall& c : kittest::help_calls())
        calls.push_back(c.call + " " + std::to_string(c.topic) + " " + c.file);
    const std::string page = home / "Pelicart.html";
    // The failed opening of Nothing is logged too, with no file after the space. Topic 0 stands
    // for the top of the page and is shown twice, for the button and for the help menu; unhandled
    // events leave no entry.
    const std::vector<std::string> want = {
        "open 0 ",         "open 0 " + page,       "win_assoc 1234 ",  "menu_assoc 77 ",
        "show 1234 " + page, "show 77 " + page,    "show 0 " + page,   "show 0 " + page,
        "close 0 " + page,
    };
    EXPECT_EQ(calls, want);
}

TEST(KitHelp, HelpRequestsReachTheHookBeforeTheWindow) {
    kittest::App app;
    kittest::TempHome home;
    KitResRegisterMenus(kMenus, 1);
    const WIN_DEF def[] = {
        {WIN_DOC, {10, 10, 200, 300}, "Page", 701, 0, 2100},
        {CTL_EDIT, {10, 10, 34, 200}, "", 1, 0, 0},
        {WIN_NONE, {}, nullptr, 0, 0, 0},
    };
    WINDOW win = xvt_win_create_def(def, app.task(), 0, kittest::ignore_events, 0);
    WINDOW edit = xvt_win_get_ctl(win, 1);
    xvt_vobj_raise(win);
    app.run_pending();
    xvt_vobj_set_attr(NULL_WIN, ATTR_HELP_HOOK, reinterpret_cast<long>(Hook));
    WriteHelpPage(home / "Pelicart.htm");
    FILE_SPEC spec = HelpSpec("Pelicart");
    XVT_HELP_INFO help = xvt_help_open_helpfile(&spec, 0);
    ASSERT_NE(help, nullptr);

    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture. ASSERT_TRUE inside one returns
        // from that lambda alone, not from the test.
        void (*act)(WINDOW win, WINDOW edit);
        long answer;
        bool hooked;
        EVENT_TYPE type;
        WINDOW obj;  // of the E_HELP
        long tag;
        bool window_got_it;
    };
    const Case cases[] = {
        {"F1 on a control names it, to its window",
         [](WINDOW, WINDOW edit) {
             kittest::focus(edit);
             kittest::press_key(NULL_WIN, Qt::Key_F1);
         },
         0, true, E_HELP, edit, 0, false},
        {"F1 on the window names the window",
         [](WINDOW win, WINDOW) {
             kittest::focus(win);
             kittest::press_key(NULL_WIN, Qt::Key_F1);
         },
         1, true, E_HELP, win, 0, true},
        {"F1 on a menu item names its command",
         [](WINDOW, WINDOW) { ASSERT_TRUE(kittest::help_key_on_item(1004)); }, 0, true, E_HELP, NULL_WIN, 1004,
         false},
        {"the help menu's command goes to the hook",
         [](WINDOW, WINDOW) { ASSERT_TRUE(kittest::choose(32452)); }, 0, true, E_COMMAND, NULL_WIN, 32452, false},
        {"passed on, it reaches the window",
         [](WINDOW, WINDOW) { ASSERT_TRUE(kittest::choose(32452)); }, 1, true, E_COMMAND, NULL_WIN, 32452, true},
        {"other commands never see the hook",
         [](WINDOW, WINDOW) { ASSERT_TRUE(kittest::choose(1004)); }, 0, false, E_COMMAND, NULL_WIN, 1004, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log, answer and events start afresh for each case; otherwise an event from an earlier
        // row could count for this one.
        g_hook_calls.clear();
        g_hook_answer = c.answer;
        app.clear_events();
        c.act(win, edit);
        app.run_pending();
        ASSERT_EQ(g_hook_calls.size(), c.hooked ? 1u : 0u);
        if (c.hooked) {
            const HookCall& h = g_hook_calls[0];
            EXPECT_EQ(h.info, help);  // the help file open
            // Even when the focus is on a control, the hook is given the window that holds it; the
            // control itself comes in v.help.obj.
            EXPECT_EQ(h.win, win);
            EXPECT_EQ(h.ev.type, c.type);
            if (c.type == E_HELP) {
                EXPECT_EQ(h.ev.v.help.obj, c.obj);
                EXPECT_EQ(h.ev.v.help.tag, c.tag);
            } else {
                EXPECT_EQ(h.ev.v.cmd.tag, c.tag);
            }
        }
        bool got = false;
        for (EVENT_TYPE t : app.event_types(win)) got = got || t == c.type;
        EXPECT_EQ(got, c.window_got_it);
    }
    xvt_help_close_helpfile(help);
}
