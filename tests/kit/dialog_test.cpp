#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/support/rects.h"

namespace {

using kitrects::Corners;
using kitrects::Outer;

// A dialog as the program's templates make them: OK is the default button,
// Cancel, a field, and a button moved far out of view.
const WIN_DEF kFindDef[] = {
    {WIN_MODELESS, {100, 100, 220, 400}, "Find", 299, 0, 0},
    {CTL_BUTTON, {10, 200, 34, 290}, "OK", 1, CTL_FLAG_DEFAULT, 0},
    {CTL_BUTTON, {40, 200, 64, 290}, "Cancel", 2, 0, 0},
    {CTL_EDIT, {10, 10, 34, 190}, "", 6, 0, 0},
    {CTL_EDIT, {40, 10, 64, 190}, "", 7, 0, 0},
    {WIN_NONE, {}, nullptr, 0, 0, 0},
};
const KitWinRes kDialogs[] = {{299, kFindDef}};

struct Log {
    std::vector<EVENT_TYPE> types;
    std::vector<long> controls;
    std::vector<int> chars;
    bool controls_at_create = false;
    long ticks = 0;
    void clear() { *this = Log(); }
};
Log g_log;

long DialogHandler(WINDOW dlg, EVENT* ev) {
    g_log.types.push_back(ev->type);
    switch (ev->type) {
    case E_CREATE: g_log.controls_at_create = xvt_win_get_ctl(dlg, 1) && xvt_win_get_ctl(dlg, 7); break;
    case E_CONTROL:
        g_log.controls.push_back(ev->v.ctl.id);
        // OK and Cancel end it.
        if (ev->v.ctl.id == 1 || ev->v.ctl.id == 2) xvt_vobj_destroy(dlg);
        break;
    case E_CHAR: g_log.chars.push_back(ev->v.chr.ch); break;
    default: break;
    }
    return 0;
}

long TaskHandler(WINDOW win, EVENT* ev) {
    if (ev->type == E_CREATE) xvt_timer_create(win, 50);
    if (ev->type == E_TIMER) ++g_log.ticks;
    return 0;
}

WINDOW Control(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

}  // namespace

TEST(KitDialogs, ModalDialogRunsItsLoopWithTimersAndAnswersItsOldHandle) {
    g_log.clear();
    KitResRegisterDialogs(kDialogs, 1);
    kittest::App app(TaskHandler);
    WINDOW seen = NULL_WIN;
    long ticks_inside = 0;
    app.script().dialog(
        [&](WINDOW dlg) {
            seen = dlg;
            EXPECT_TRUE(xvt_vobj_is_visible(dlg));
            EXPECT_EQ(kittest::text(dlg), "Find");
            // Time passes inside the loop: the task window's tick goes on.
            long before = g_log.ticks;
            app.advance(200);
            ticks_inside = g_log.ticks - before;
            kittest::type_text(Control(dlg, 6), "needle");
            kittest::click(Control(dlg, 2));
        },
        299);
    WINDOW got = xvt_dlg_create_res(WIN_MODAL, 299, 0, DialogHandler, 5);
    EXPECT_EQ(got, seen);
    EXPECT_NE(got, NULL_WIN);
    EXPECT_FALSE(xvt_vobj_is_valid(got));
    EXPECT_EQ(ticks_inside, 4);
    EXPECT_TRUE(g_log.controls_at_create);
    EXPECT_EQ(g_log.types.front(), E_CREATE);
    EXPECT_EQ(g_log.types.back(), E_DESTROY);
    // The field's focus and six edits, then Cancel.
    EXPECT_EQ(g_log.controls.back(), 2);
    EXPECT_EQ(g_log.controls.size(), 8u);
    ASSERT_EQ(app.script().shown().size(), 1u);
    EXPECT_EQ(app.script().shown()[0].kind, kittest::MODAL_DIALOG);
    EXPECT_EQ(app.script().shown()[0].res_id, 299);
    EXPECT_EQ(app.script().shown()[0].text, "Find");
    app.run_pending();
    EXPECT_EQ(kittest::live_objects(), 0u);
    // A dialog that cannot be made answers null.
    EXPECT_EQ(xvt_dlg_create_res(WIN_MODAL, 4242, 0, DialogHandler, 0), NULL_WIN);
    KitResClearDialogs();
}

TEST(KitDialogs, ModelessDialogAnswersAtOnce) {
    g_log.clear();
    KitResRegisterDialogs(kDialogs, 1);
    kittest::App app;
    WINDOW dlg = xvt_dlg_create_res(WIN_MODELESS, 299, 0, DialogHandler, 5);
    ASSERT_TRUE(xvt_vobj_is_valid(dlg));
    EXPECT_EQ(g_log.types.front(), E_CREATE);
    EXPECT_TRUE(g_log.controls_at_create);
    EXPECT_EQ(xvt_vobj_get_type(dlg), WIN_MODELESS);
    EXPECT_EQ(xvt_vobj_get_data(dlg), 5);
    EXPECT_EQ(xvt_vobj_get_parent(dlg), app.task());
    EXPECT_TRUE(xvt_vobj_is_visible(dlg));
    // Its place is the definition's: the client area in screen coordinates.
    PNT origin{0, 0};
    xvt_vobj_translate_points(dlg, app.screen(), &origin, 1);
    EXPECT_EQ((std::vector<int>{origin.v, origin.h}), (std::vector<int>{100, 100}));
    RCT client;
    xvt_vobj_get_client_rect(dlg, &client);
    EXPECT_EQ((std::vector<int>{client.bottom, client.right}), (std::vector<int>{120, 300}));
    EXPECT_TRUE(app.script().shown().empty());
    // It hears of its activation as windows do.
    app.run_pending();
    EXPECT_NE(std::find(g_log.types.begin(), g_log.types.end(), E_FOCUS), g_log.types.end());
    xvt_vobj_destroy(dlg);
    EXPECT_EQ(g_log.types.back(), E_DESTROY);
    KitResClearDialogs();
}

TEST(KitDialogs, DialogKeysEnterEscapeAndTheCloseBox) {
    g_log.clear();
    kittest::App app;
    WIN_DEF* def = nullptr;
    KitResRegisterDialogs(kDialogs, 1);
    def = xvt_res_get_dlg_def(299);
    // The default button may lie out of view: Enter still presses it.
    def[1].rct.top += 500;
    def[1].rct.bottom += 500;
    struct Case {
        long focus_id;  // 0: the dialog itself
        int qt_key;
        std::vector<long> controls;
        std::vector<int> chars;
    };
    const Case cases[] = {
        {6, Qt::Key_Return, {1}, {}},
        {0, Qt::Key_Enter, {1}, {}},
        {2, Qt::Key_Return, {2}, {}},  // a focused push button takes Enter
        {6, Qt::Key_Escape, {}, {K_ESC}},
        {6, Qt::Key_F5, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus_id);
        WINDOW dlg = xvt_dlg_create_def(def, 0, DialogHandler, 0);
        ASSERT_NE(dlg, NULL_WIN);
        app.run_pending();
        kittest::focus(c.focus_id ? Control(dlg, c.focus_id) : dlg);
        g_log.clear();
        kittest::press_key(NULL_WIN, c.qt_key, Qt::NoModifier, c.qt_key == Qt::Key_Escape ? "\x1b" : "");
        // Field 6 reports losing the focus when OK closes the dialog.
        std::vector<long> buttons;
        for (long id : g_log.controls)
            if (id <= 2) buttons.push_back(id);
        EXPECT_EQ(buttons, c.controls);
        EXPECT_EQ(g_log.chars, c.chars);
        EXPECT_EQ(xvt_vobj_is_valid(dlg), c.controls.empty());
        if (xvt_vobj_is_valid(dlg)) xvt_vobj_destroy(dlg);
    }
    // Tab moves the focus natively.
    WINDOW dlg = xvt_dlg_create_def(def, 0, DialogHandler, 0);
    kittest::focus(Control(dlg, 6));
    kittest::press_key(NULL_WIN, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(kittest::focused(), Control(dlg, 7));
    // The close box asks the handler; the dialog stays until it is destroyed.
    g_log.clear();
    kittest::close_box(dlg);
    EXPECT_EQ(g_log.types, (std::vector<EVENT_TYPE>{E_CLOSE}));
    EXPECT_TRUE(xvt_vobj_is_valid(dlg));
    xvt_vobj_destroy(dlg);
    xvt_res_free_dlg_def(def);
    KitResClearDialogs();
}

TEST(KitDialogs, UnansweredModalDialogFailsTheTestInsteadOfHanging) {
    g_log.clear();
    KitResRegisterDialogs(kDialogs, 1);
    kittest::App app;
    WINDOW got = NULL_WIN;
    EXPECT_NONFATAL_FAILURE(got = xvt_dlg_create_res(WIN_MODAL, 299, 0, DialogHandler, 0), "no answer scripted");
    EXPECT_NE(got, NULL_WIN);
    EXPECT_FALSE(xvt_vobj_is_valid(got));
    // An answer that leaves it open fails too.
    app.script().dialog([](WINDOW) {});
    EXPECT_NONFATAL_FAILURE(got = xvt_dlg_create_res(WIN_MODAL, 299, 0, DialogHandler, 0),
                            "still open after its scripted answer");
    EXPECT_FALSE(xvt_vobj_is_valid(got));
    // So does an answer for another dialog.
    app.script().dialog([](WINDOW dlg) { xvt_vobj_destroy(dlg); }, 120);
    EXPECT_NONFATAL_FAILURE(xvt_dlg_create_res(WIN_MODAL, 299, 0, DialogHandler, 0), "expected dialog 120");
    // And one kind of dialog where the script expected another: the answer
    // waits for its own kind.
    app.script().font_cancel();
    EXPECT_NONFATAL_FAILURE(xvt_dlg_create_res(WIN_MODAL, 299, 0, DialogHandler, 0), "expected a font dialog");
    FONT_OBJ font = xvt_font_create();
    EXPECT_FALSE(xvt_dm_post_font_sel(font));
    app.script().dialog([](WINDOW dlg) { xvt_vobj_destroy(dlg); });
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(xvt_dm_post_font_sel(font)), "expected a modal dialog");
    xvt_font_destroy(font);
    EXPECT_EQ(app.script().unused(), 1u);
    EXPECT_FALSE(xvt_vobj_is_valid(xvt_dlg_create_res(WIN_MODAL, 299, 0, DialogHandler, 0)));
    EXPECT_EQ(app.script().unused(), 0u);
    KitResClearDialogs();
}

namespace {

// A message box built in memory, as the program's question boxes are: text
// lines, an entry field 100, buttons 1..n (the first is the default) and the
// question icon.
struct AskResult {
    long answer = 0;
    std::string entry;
};
AskResult g_ask;

long AskHandler(WINDOW dlg, EVENT* ev) {
    switch (ev->type) {
    case E_CREATE: xvt_scr_set_focus_vobj(xvt_win_get_ctl(dlg, 100)); break;
    case E_CONTROL:
        if (ev->v.ctl.id == 100) break;
        g_ask.answer = ev->v.ctl.id;
        g_ask.entry = kittest::text(xvt_win_get_ctl(dlg, 100));
        xvt_vobj_destroy(dlg);
        break;
    default: break;  // the close box is ignored
    }
    return 0;
}

}  // namespace

TEST(KitDialogs, BuiltInMemoryMessageBoxIsScriptedThroughItsControls) {
    g_ask = AskResult();
    kittest::App app;
    const WIN_DEF box[] = {
        {WIN_MODAL, {150, 170, 260, 470}, "Pelicarte", 0, 0, 0},
        {CTL_BUTTON, {70, 15, 94, 95}, "Save", 1, CTL_FLAG_DEFAULT, 0},
        {CTL_BUTTON, {70, 109, 94, 189}, "Discard", 2, 0, 0},
        {CTL_TEXT, {15, 52, 31, 290}, "Save changes to", 3, 0, 0},
        {CTL_TEXT, {31, 52, 47, 290}, "index.html?", 4, 0, 0},
        {CTL_EDIT, {40, 10, 64, 290}, "index.html", 100, 0, 0},
        {CTL_ICON, {10, 10, 42, 42}, "#32514", 5, 0, 0},
        {WIN_NONE, {}, nullptr, 0, 0, 0},
    };
    std::vector<std::string> read;
    app.script().dialog([&](WINDOW dlg) {
        for (long id : {3L, 4L, 1L, 2L}) read.push_back(kittest::text(xvt_win_get_ctl(dlg, id)));
        EXPECT_EQ(kittest::focused(), xvt_win_get_ctl(dlg, 100));
        EXPECT_EQ(Corners(Outer(xvt_win_get_ctl(dlg, 5))), (std::vector<int>{10, 10, 42, 42}));
        kittest::close_box(dlg);  // ignored
        // The field's text is selected when the box shows: typing replaces it.
        kittest::type_text(xvt_win_get_ctl(dlg, 100), "2");
        kittest::click(xvt_win_get_ctl(dlg, 2));
    });
    WINDOW got = xvt_dlg_create_def(box, 0, AskHandler, 0);
    EXPECT_FALSE(xvt_vobj_is_valid(got));
    EXPECT_EQ(read, (std::vector<std::string>{"Save changes to", "index.html?", "Save", "Discard"}));
    EXPECT_EQ(g_ask.answer, 2);
    EXPECT_EQ(g_ask.entry, "2");
}

TEST(KitDialogs, DialogDefinitionsAreEditableCopies) {
    KitResRegisterDialogs(kDialogs, 1);
    WIN_DEF* def = xvt_res_get_dlg_def(299);
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def[0].text, "Find");
    EXPECT_EQ(def[4].id, 7);
    EXPECT_EQ(def[5].kind, WIN_NONE);
    def[0].kind = WIN_MODAL;
    def[0].rct = KitDluRect(10, 20, 249, 38);
    xvt_res_free_dlg_def(def);
    EXPECT_EQ(kFindDef[0].kind, WIN_MODELESS);
    EXPECT_EQ(xvt_res_get_win_def(299), nullptr);  // dialogs and windows are apart
    KitResClearDialogs();
    EXPECT_EQ(xvt_res_get_dlg_def(299), nullptr);
    // Dialog units: 1.5 pixels across, 1.625 down.
    RCT r = KitDluRect(10, 20, 249, 38);
    EXPECT_EQ(Corners(r), (std::vector<int>{32, 15, 94, 388}));
}
