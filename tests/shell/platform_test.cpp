/*
 * Exercises the platform layer against a test kit that plays the window system, so cursors, focus,
 * pixels and message boxes can be read back after a call. A window test starts a kittest::App,
 * makes its windows through MakeWindow, calls a Plat function and asks kittest what came of it.
 * Events wait in a queue, so run_pending comes before checks that depend on them. The debug log
 * tests work on process-wide state instead: DebugOutput swaps the sink, and PlatDebugLogReset
 * drops the switch value remembered from an earlier read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "plat/debug.h"
#include "res/pictures.h"
#include "shell/services.h"
#include "tests/support/programhome.h"

namespace {

// A home folder of the test's own for as long as it lives.
using FixtureHome = testsupport::ProgramHome;

// Global because the sink is a plain function pointer and has no object to carry its lines in.
std::vector<std::string> g_debugLines;
void RecordDebugLine(const char* text) { g_debugLines.push_back(text); }

// Captures the debug output while it lives.
class DebugOutput {
public:
    // Lines left by an earlier test are dropped here, not in the destructor, so each capture
    // starts empty.
    DebugOutput() : previous_(PlatSetDebugSink(RecordDebugLine)) { g_debugLines.clear(); }
    ~DebugOutput() { PlatSetDebugSink(previous_); }

private:
    PlatDebugSink previous_;
};

std::string DebugSwitch(int aux) { return "[debug]\naux=" + std::to_string(aux) + "\n"; }

// Rectangles are given as top, left, bottom, right: {10, 10, 110, 210} is 200 wide and 100 high.
// Queued events are run before the window is handed back, so a test starts from a settled one.
WINDOW MakeWindow(kittest::App& app, WINDOW parent, RCT r, long flags = 0) {
    WINDOW win = xvt_win_create(parent == app.task() ? WIN_DOC : WIN_PLAIN, &r, "win", 0, parent, flags, 0,
                                kittest::ignore_events, 0);
    app.run_pending();
    return win;
}

}  // namespace

TEST(PlatDebugLog, ReadsTheSwitchOnceFromTheHome) {
    struct Case {
        int atFirstLine, later;
    };
    // The case with 2 shows that the call returns the switch's own value, not just 0 or 1, and
    // that a value other than 1 also turns the log on.
    const Case cases[] = {{1, 0}, {0, 1}, {2, 0}};
    for (const Case& c : cases) {
        FixtureHome home;
        DebugOutput output;
        home.Write("corvanel.ini", DebugSwitch(c.atFirstLine));
        // Forgets the value read in the round before; without this the second case would still see
        // the first one's switch.
        PlatDebugLogReset();
        EXPECT_EQ(PlatDebugLog("line %d of %s\n", 1, "two"), c.atFirstLine);
        // A change while the program runs waits for the next start.
        home.Write("corvanel.ini", DebugSwitch(c.later));
        EXPECT_EQ(PlatDebugLog("line %d\n", 2), c.atFirstLine);
        std::vector<std::string> expected;
        if (c.atFirstLine) expected = {"line 1 of two\n", "line 2\n"};
        EXPECT_EQ(g_debugLines, expected);
    }
    // The remembered switch outlives the home folder, so it is cleared for whichever test runs
    // next.
    PlatDebugLogReset();
}

TEST(PlatDebugLog, IsOffWithoutTheFile) {
    FixtureHome home;
    DebugOutput output;
    PlatDebugLogReset();
    EXPECT_EQ(PlatDebugLog("nothing\n"), 0);
    EXPECT_TRUE(g_debugLines.empty());
    PlatDebugLogReset();
}

TEST(MsgTrace, WritesToTheDebugLogOnlyOnceTracingIsOn) {
    FixtureHome home;
    home.Write("corvanel.ini", DebugSwitch(1));
    DebugOutput output;
    PlatDebugLogReset();
    TraceEnabled = 0;
    MsgTrace("before %d\n", 1);
    PlatEnableTrace();
    // A thousand characters show that a long line reaches the sink in one piece. The comparison
    // also proves that the "before" line, sent while tracing was off, was dropped and not held
    // back.
    std::string longText(1000, 't');
    MsgTrace("after %s\n", longText.c_str());
    EXPECT_EQ(g_debugLines, std::vector<std::string>{"after " + longText + "\n"});
    TraceEnabled = 0;
    PlatDebugLogReset();
}

TEST(PlatRunProgram, IsTrueWhenTheProgramStarted) {
    struct Case {
        const char* command;
        int started;
    };
    // A bare name is found as well as a full path, and words after the name do not spoil the
    // start. The result tells of the start alone, not of how the program ended.
    const Case cases[] = {
        {"/bin/true", 1},
        {"true", 1},
        {"/bin/true with arguments", 1},
        {"/no/such/program", 0},
        {"no-such-program-anywhere", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PlatRunProgram(c.command), c.started) << c.command;
}

TEST(PlatSetCursor, ShowsTheCursorOfEachKind) {
    kittest::App app;
    WINDOW win = MakeWindow(app, app.task(), {10, 10, 110, 210});
    struct Case {
        int kind;
        CURSOR cursor;
    };
    // The last three rows pass plain numbers, one of them negative, and expect the arrow as the
    // fallback.
    const Case cases[] = {
        {PLAT_CURSOR_WAIT, CURSOR_WAIT},
        {PLAT_CURSOR_HAND, CURSOR_LINK},
        {PLAT_CURSOR_LINK_HELD, CURSOR_RES_LINK_HELD},
        {PLAT_CURSOR_LINK_FOLLOWED, CURSOR_RES_LINK_FOLLOWED},
        {PLAT_CURSOR_ARROW, CURSOR_ARROW},
        {1, CURSOR_ARROW},
        {6, CURSOR_ARROW},
        {-1, CURSOR_ARROW},
    };
    for (const Case& c : cases) {
        PlatSetCursor(win, c.kind);
        EXPECT_EQ(kittest::cursor(win), c.cursor) << c.kind;
    }
}

TEST(PlatText, GetsAndSetsTitlesAndControlTexts) {
    kittest::App app;
    WINDOW win = MakeWindow(app, app.task(), {10, 10, 110, 210});
    WIN_DEF field{CTL_EDIT, {10, 10, 34, 190}, "", 7, 0, 0};
    WINDOW edit = xvt_ctl_create_def(&field, win, 0);
    // Room for seven characters and the terminator, which is why the long field text comes back as
    // "a long " while the control itself keeps it all.
    char buf[8];
    PlatSetText(win, "Title");
    PlatGetText(win, buf, sizeof buf);
    EXPECT_STREQ(buf, "Title");
    EXPECT_EQ(kittest::text(win), "Title");
    PlatSetText(edit, "a long field text");
    EXPECT_EQ(kittest::text(edit), "a long field text");
    PlatGetText(edit, buf, sizeof buf);
    EXPECT_STREQ(buf, "a long ");  // cut to the buffer
    xvt_vobj_destroy(win);
    // The buffer still holds the edit field's text here, so the empty result shows that the call
    // clears it even for a destroyed window.
    PlatGetText(win, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
}

TEST(PlatShowWindow, ShowsRaisesAndFocusesTheWindow) {
    kittest::App app;
    WINDOW a = MakeWindow(app, app.task(), {10, 10, 150, 200}, WSF_INVISIBLE);
    WINDOW b = MakeWindow(app, app.task(), {40, 40, 180, 230});
    // The other window is put in front first, so that becoming active and focused must be the work
    // of PlatShowWindow.
    xvt_vobj_raise(b);
    app.run_pending();
    ASSERT_FALSE(xvt_vobj_is_visible(a));
    PlatShowWindow(a);
    app.run_pending();
    EXPECT_TRUE(xvt_vobj_is_visible(a));
    EXPECT_EQ(kittest::active(), a);
    EXPECT_EQ(kittest::focused(), a);
}

TEST(PlatFocus, GoesToTheObjectOrTheControlOfTheId) {
    kittest::App app;
    WINDOW win = MakeWindow(app, app.task(), {10, 10, 150, 250});
    WIN_DEF first{CTL_EDIT, {10, 10, 34, 190}, "", 7, 0, 0};
    WIN_DEF second{CTL_EDIT, {40, 10, 64, 190}, "", 8, 0, 0};
    WINDOW one = xvt_ctl_create_def(&first, win, 0);
    WINDOW two = xvt_ctl_create_def(&second, win, 0);
    app.run_pending();
    PlatFocusControl(win, 8);
    app.run_pending();
    EXPECT_EQ(kittest::focused(), two);
    PlatFocus(one);
    app.run_pending();
    EXPECT_EQ(kittest::focused(), one);
    // No such control: the focus stays.
    PlatFocusControl(win, 99);
    app.run_pending();
    EXPECT_EQ(kittest::focused(), one);
}

TEST(PlatPointInWindow, IsTrueOverTheWindowAndItsChildren) {
    kittest::App app;
    WINDOW doc = MakeWindow(app, app.task(), {10, 10, 210, 310});
    WINDOW child = MakeWindow(app, doc, {20, 20, 120, 220});
    WINDOW other = MakeWindow(app, app.task(), {250, 10, 350, 110});
    xvt_vobj_raise(doc);
    app.run_pending();
    // Turns a point in a window's own coordinates into a screen point, the form PlatPointInWindow
    // takes; v comes before h.
    auto onScreen = [&](WINDOW win, short v, short h) {
        PNT p{v, h};
        xvt_vobj_translate_points(win, app.screen(), &p, 1);
        return p;
    };
    struct Case {
        WINDOW win;
        PNT at;
        int inside;
    };
    // A point over the child counts for its parent too, but not the other way round: the child
    // begins at (20, 20) in the parent, so the parent's (5, 5) lies outside it.
    const Case cases[] = {
        {doc, onScreen(doc, 5, 5), 1},       {doc, onScreen(child, 5, 5), 1},
        {child, onScreen(child, 5, 5), 1},   {child, onScreen(doc, 5, 5), 0},
        {doc, onScreen(other, 5, 5), 0},     {NULL_WIN, onScreen(doc, 5, 5), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PlatPointInWindow(c.win, c.at), c.inside);
}

TEST(PlatScrollWindow, PaintsWhatIsPendingMovesThePixelsAndPaintsTheStripAtOnce) {
    kittest::App app;
    WINDOW win = MakeWindow(app, app.task(), {10, 10, 110, 210});
    xvt_vobj_raise(win);
    app.run_pending();
    CBRUSH black{PAT_SOLID, COLOR_BLACK};
    xvt_dwin_set_cbrush(win, &black);
    // A black column from 120 to 130 across the full height. Scrolled by -30 it covers 90 to 100,
    // so the pixel at 95 must turn black and the one at 125 must not stay so.
    RCT column{0, 120, 100, 130};
    xvt_dwin_draw_rect(win, &column);
    RCT pendingBefore{0, 0, 10, 10};
    xvt_dwin_invalidate_rect(win, &pendingBefore);
    // Leaves just the updates caused by the scroll to be counted below. No run_pending follows the
    // call, because the painting has to be finished when it returns.
    app.clear_events();

    PlatScrollWindow(win, -30, 0);
    EXPECT_EQ(kittest::pixel(win, 95, 50), 0x000000u);  // the column, 30 pixels left
    EXPECT_NE(kittest::pixel(win, 125, 50), 0x000000u);
    // The pending corner was painted before the move, the uncovered strip after it.
    std::vector<RCT> updates = app.updates(win);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].right, 10);
    // The window is 200 wide and moved 30 to the left, which uncovers 170 to 200.
    EXPECT_EQ(updates[1].left, 170);
    EXPECT_TRUE(kittest::pending(win).isEmpty());
}

TEST(PlatClipboardHasFormat, AnswersWhatTheClipboardHolds) {
    kittest::App app;
    // The application format is asked for by its short name, which matches the end of this type.
    kittest::clipboard_set({{"application/x-pelikit-LINK", "http://a/"}});
    EXPECT_EQ(PlatClipboardHasFormat(CB_APPL, "LINK"), 1);
    EXPECT_EQ(PlatClipboardHasFormat(CB_APPL, "HTML"), 0);
    kittest::clipboard_set({{"text/plain", "words"}});
    EXPECT_EQ(PlatClipboardHasFormat(CB_TEXT, nullptr), 1);
    EXPECT_EQ(PlatClipboardHasFormat(CB_APPL, "LINK"), 0);
}

TEST(PlatCreateWindowImage, MakesAMiddleGreyImageTheDisplayCanShow) {
    struct Case {
        int mono;
        long display;
        IMAGE_FORMAT format;
    };
    const Case cases[] = {
        {0, DISPLAY_DIRECT, IMAGE_RGB},
        {0, DISPLAY_COLOR_256, IMAGE_MAPPED},
        {0, DISPLAY_COLOR_16, IMAGE_MAPPED},
        {1, DISPLAY_MONO, IMAGE_MONO},
    };
    for (const Case& c : cases) {
        kittest::Options options;
        options.attrs[ATTR_DISPLAY_TYPE] = c.display;
        kittest::App app(nullptr, options);
        WINDOW win = MakeWindow(app, app.task(), {10, 10, 110, 210});
        PALETTE palette = xvt_palet_create(PALETTE_USER, 0);
        const COLOR colors[] = {KitRgb(255, 0, 0), KitRgb(0, 0, 255)};
        xvt_palet_add_colors(palette, colors, 2);
        xvt_vobj_set_palet(win, palette);
        xvt_palet_destroy(palette);
        MonoDisplay = c.mono;
        IMAGE image = PlatCreateWindowImage(win, 30, 20);
        // Put back before the assertion, since a failed ASSERT leaves the test at once and would
        // pass the flag on to later ones.
        MonoDisplay = 0;
        ASSERT_NE(image, nullptr);
        short w = 0, h = 0;
        xvt_image_get_dimensions(image, &w, &h);
        EXPECT_EQ(w, 30);
        EXPECT_EQ(h, 20);
        EXPECT_EQ(xvt_image_get_format(image), c.format);
        // Points are row first, so {19, 29} is the last pixel of an image 30 wide and 20 high.
        for (PNT p : {PNT{0, 0}, PNT{19, 29}, PNT{10, 15}})
            EXPECT_EQ(KitColorRgb(xvt_image_get_pixel(image, p)), KitRgb(128, 128, 128));
        if (c.format == IMAGE_MAPPED) {
            // The window's colours lead the table.
            EXPECT_EQ(KitColorRgb(xvt_image_get_clut(image, 0)), KitRgb(255, 0, 0));
            EXPECT_EQ(KitColorRgb(xvt_image_get_clut(image, 1)), KitRgb(0, 0, 255));
        }
        xvt_image_destroy(image);
    }
    kittest::App app;
    WINDOW win = MakeWindow(app, app.task(), {10, 10, 110, 210});
    // A zero side, a negative one, and one too large for the short in which image dimensions are
    // reported all give no image.
    for (auto size : {std::pair{0, 10}, std::pair{10, -1}, std::pair{40000, 10}})
        EXPECT_EQ(PlatCreateWindowImage(win, size.first, size.second), nullptr);
}

TEST(PlatTooManyWindows, AllowsANewWindowWhileFewAreOpen) {
    kittest::App app;
    EXPECT_EQ(PlatTooManyWindows(), 0);
    EXPECT_TRUE(app.boxes().boxes().empty());
}

TEST(PlatCtl3d, LoadingAndUnloadingTheMissingLibraryChangeNothing) {
    kittest::App app;
    PlatLoadCtl3d();
    PlatUnloadCtl3d();
    // The second unload has no load to match it and must be just as harmless.
    PlatUnloadCtl3d();
    EXPECT_TRUE(app.boxes().boxes().empty());
}
