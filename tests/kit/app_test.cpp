/*
 * Checks the kit's application object and its global services, from start-up arguments and
 * quitting to the error hook, attributes, memory table and cursors. Each test starts an
 * application by constructing a kittest::App, then makes kit calls or sends events through the
 * kittest helpers, and compares what the kit answers with what a handler recorded. The handler and
 * hook lambdas capture nothing, so what they share with their test lives in static locals. Statics
 * outlive the test body, so they are set anew before use.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

}  // namespace

TEST(KitApp, ArgumentsComeVerbatimOneRecordEach) {
    kittest::Options options;
    options.args = {"-page", "-load=home", "Index.HTML"};
    kittest::App app(nullptr, options);
    std::vector<std::string> got;
    // The kit answers null one past the last argument, and that ends the loop: three arguments
    // give indices 0 to 2 and a null at 3.
    for (int i = 0; KIT_APP_ARG* arg = xvt_app_get_file(i); ++i) got.push_back(arg->name);
    EXPECT_EQ(got, options.args);
    EXPECT_EQ(xvt_app_get_file(-1), nullptr);
    KIT_APP_ARG* doc = xvt_app_get_file(2);
    // The write goes into the kit's own record: the next call for index 2 must show it, so a fresh
    // copy per call would not do.
    doc->name[0] = 'i';  // the program lower-cases in place
    EXPECT_STREQ(xvt_app_get_file(2)->name, "index.HTML");
}

TEST(KitApp, NumbersKeepADecimalPointAfterStartUp) {
    // Where this locale exists, its name differs from "C", so the comparison below shows start-up
    // putting the category back rather than finding it untouched.
    std::setlocale(LC_NUMERIC, "C.utf8");
    kittest::App app;
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST(KitApp, DestroyingTheApplicationDestroysEveryWindowTheTaskWindowLast) {
    static std::vector<WINDOW> destroyed;
    static WINDOW task;
    auto handler = [](WINDOW win, EVENT* ev) -> long {
        if (ev->type == E_DESTROY) destroyed.push_back(win);
        if (ev->type == E_COMMAND) xvt_app_destroy();  // from inside a handler, as the program does
        return 0;
    };
    destroyed.clear();
    kittest::App app(handler);
    task = app.task();
    RCT r{0, 0, 50, 50};
    WINDOW a = xvt_win_create(WIN_DOC, &r, "a", 0, app.task(), 0, 0, handler, 0);
    // b is a child of a, and a of the task window, so the expected order b, a, task is children
    // before parents.
    WINDOW b = xvt_win_create(WIN_PLAIN, &r, nullptr, 0, a, 0, 0, handler, 0);
    // The handler destroys the application while this event is still being delivered, so send has
    // to return normally with the windows already gone.
    kittest::send(app.task(), kittest::command_event(1100));
    EXPECT_TRUE(app.destroyed());
    EXPECT_EQ(destroyed, (std::vector<WINDOW>{b, a, task}));
    EXPECT_FALSE(xvt_vobj_is_valid(task));
    EXPECT_EQ(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW), 0);
}

TEST(KitApp, QuitQuestionsNeedTheProgramsConsent) {
    static bool allow;
    auto handler = [](WINDOW, EVENT* ev) -> long {
        // A quit that asks counts as refused unless the handler calls xvt_app_allow_quit; the
        // handler's return value is 0 either way.
        if (ev->type == E_QUIT && ev->v.query && allow) xvt_app_allow_quit();
        if (ev->type == E_QUIT && !ev->v.query) xvt_app_destroy();
        return 0;
    };
    allow = false;
    kittest::App app(handler);
    EXPECT_FALSE(app.quit(TRUE));
    allow = true;
    EXPECT_TRUE(app.quit(TRUE));
    // Consent by itself closes nothing: the application goes at the quit that no longer asks,
    // where the handler destroys it.
    EXPECT_FALSE(app.destroyed());
    app.quit(FALSE);
    EXPECT_TRUE(app.destroyed());
}

// The session's end is known from its signal on, before its quit is
// delivered, and while the quit runs; a new application starts without it.
TEST(KitApp, TheSessionsEndIsKnownFromItsSignalUntilTheApplicationGoes) {
    static bool endingInQuit;
    auto handler = [](WINDOW, EVENT* ev) -> long {
        if (ev->type == E_QUIT && !ev->v.query) endingInQuit = KitAppSessionEnding();
        return 0;
    };
    for (bool signalled : {true, false}) {
        SCOPED_TRACE(signalled ? "signalled" : "the session manager's quit");
        endingInQuit = false;
        kittest::App app(handler);
        EXPECT_FALSE(KitAppSessionEnding());
        app.quit(TRUE);
        EXPECT_FALSE(KitAppSessionEnding()) << "a quit that asks is no session's end";
        if (signalled) {
            KitAppSignalSessionEnd();
            EXPECT_TRUE(KitAppSessionEnding());
        }
        // This handler does not call xvt_app_destroy, so the application must go by itself once
        // the quit has been handled, signalled or not.
        app.quit(FALSE);
        EXPECT_TRUE(endingInQuit);
        EXPECT_TRUE(app.destroyed());
        EXPECT_FALSE(KitAppSessionEnding());
    }
}

TEST(KitApp, ErrorMessagesGoToTheHookFirst) {
    static std::vector<uint32_t> asked;
    auto hook = [](ERRMSG msg, long) -> short {
        asked.push_back(xvt_errmsg_get_msg_id(msg));
        // A true answer claims the message and keeps its box away. The id is two 16-bit halves:
        // (337 << 16) | 1 is 22085633, with 337 above and 1 below, and is claimed; 42 has 0 above,
        // so the hook declines and the error box shows.
        return (xvt_errmsg_get_msg_id(msg) & 0xFFFF) == 1 && (xvt_errmsg_get_msg_id(msg) >> 16) == 337;
    };
    asked.clear();
    kittest::App app;
    xvt_vobj_set_attr(NULL_WIN, ATTR_ERRMSG_HOOK, reinterpret_cast<long>(static_cast<KIT_ERRMSG_HOOK>(hook)));
    EXPECT_TRUE(kittest::raise_error(KIT_ERRMSG_NO_MEMORY, "no memory"));
    EXPECT_FALSE(kittest::raise_error(42, "Something else"));
    EXPECT_EQ(asked, (std::vector<uint32_t>{(337u << 16) | 1, 42}));
    EXPECT_EQ(app.boxes().texts(KIT_BOX_ERROR), (std::vector<std::string>{"Something else"}));
}

TEST(KitAttributes, FixedMetricsAnswerTheTableAndOverridesWin) {
    kittest::Options options;
    options.attrs[ATTR_BACK_COLOR] = 0xC0C0C0;
    options.attrs[ATTR_SCREEN_WIDTH] = 800;
    kittest::App app(nullptr, options);
    const std::pair<long, long> table[] = {
        {ATTR_BACK_COLOR, 0xC0C0C0}, {ATTR_DISPLAY_TYPE, DISPLAY_DIRECT}, {ATTR_BUTTON_HEIGHT, 24},
        {ATTR_CHECKBOX_SIZE, 13},    {ATTR_EDIT_HEIGHT, 24},              {ATTR_HSCROLL_HEIGHT, 17},
        {ATTR_VSCROLL_WIDTH, 17},    {ATTR_RADIO_SIZE, 13},               {ATTR_ROW_HEIGHT, 16},
        {ATTR_SCREEN_HEIGHT, 480},   {ATTR_SCREEN_WIDTH, 800},            {ATTR_PPI_X, 96},
        {ATTR_PPI_Y, 96},            {ATTR_CASCADE_X, 24},                {ATTR_CASCADE_Y, 24},
        {ATTR_FRAME_WIDTH, 4},       {ATTR_FRAME_HEIGHT, 4},              {ATTR_TITLE_HEIGHT, 20},
        {ATTR_MENU_HEIGHT, 20},      {ATTR_TOOL_WINDOW, 0},
    };
    for (auto [attr, want] : table) EXPECT_EQ(xvt_vobj_get_attr(NULL_WIN, attr), want) << "attribute " << attr;
    EXPECT_EQ(reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW)), app.task());
    EXPECT_EQ(reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WINDOW)), app.screen());
    RCT r{0, 0, 50, 50};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "a", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    EXPECT_NE(xvt_vobj_get_attr(win, ATTR_NATIVE_WINDOW), 0);
    // The scroll bars Qt draws have the size the attributes give.
    WINDOW child = xvt_win_create(WIN_PLAIN, &r, nullptr, 0, win, WSF_VSCROLL, 0, kittest::ignore_events, 0);
    RCT client;
    xvt_vobj_get_client_rect(child, &client);
    EXPECT_EQ(client.right, 50 - 17);
}

TEST(KitAttributes, TheMemoryTableAndAFailingHeapReachTheKitsCalls) {
    static int allocations;
    // Only the allocating entry counts; the others are the kit's own heap functions, so the block
    // freed below goes back to the heap it came from.
    static const KitMemFuncs counting = {
        [](size_t size) {
            ++allocations;
            return KitHeapAlloc(size);
        },
        KitHeapFree, KitHeapRealloc, KitHeapZalloc};
    allocations = 0;
    kittest::App app;
    xvt_vobj_set_attr(NULL_WIN, ATTR_MEM_FUNCS, reinterpret_cast<long>(&counting));
    xvt_mem_free(xvt_mem_alloc(10));
    EXPECT_EQ(allocations, 1);
    xvt_vobj_set_attr(NULL_WIN, ATTR_MEM_FUNCS, 0);
    {
        kittest::FailingHeap heap(1, 0);
        void* first = xvt_mem_alloc(10);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(xvt_mem_alloc(10), nullptr);
        xvt_mem_free(first);
    }
    {
        // Here the size decides: 100 bytes pass and 101 fail. The limit ends with this scope, as
        // the 1000 bytes allocated after it show.
        kittest::FailingHeap heap(-1, 100);
        void* small = xvt_mem_zalloc(100);
        EXPECT_NE(small, nullptr);
        EXPECT_EQ(xvt_mem_zalloc(101), nullptr);
        xvt_mem_free(small);
    }
    void* after = xvt_mem_alloc(1000);
    EXPECT_NE(after, nullptr);
    xvt_mem_free(after);
}

TEST(KitCursors, CursorsAreKeptPerWindowAndTheBusyCursorEndsWithTheEvent) {
    kittest::App app;
    RCT r{0, 0, 50, 50};
    WINDOW a = xvt_win_create(WIN_DOC, &r, "a", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    WINDOW b = xvt_win_create(WIN_DOC, &r, "b", 0, app.task(), 0, 0, kittest::ignore_events, 0);
    xvt_win_set_cursor(a, CURSOR_IBEAM);
    xvt_win_set_cursor(b, 1400);  // a resource cursor not registered: the arrow shows
    EXPECT_EQ(kittest::cursor(a), CURSOR_IBEAM);
    EXPECT_EQ(kittest::cursor(b), 1400);
    xvt_scr_set_busy_cursor();
    // Two calls count as two, yet one return to the event loop ends the wait without a call to
    // undo either.
    xvt_scr_set_busy_cursor();
    xvt_scr_hide_cursor();
    EXPECT_EQ(kittest::busy_cursors(), 2);
    EXPECT_EQ(kittest::hidden_pointers(), 1);
    EXPECT_TRUE(kittest::busy_shown());
    EXPECT_TRUE(kittest::pointer_hidden());
    kittest::mouse(a, E_MOUSE_MOVE, PNT{5, 5});  // the pointer shows again when it moves
    EXPECT_FALSE(kittest::pointer_hidden());
    EXPECT_TRUE(kittest::busy_shown());
    app.run_pending();  // back in the event loop: the wait is over
    EXPECT_FALSE(kittest::busy_shown());
    xvt_scr_beep();
    EXPECT_EQ(kittest::beeps(), 1);
}
