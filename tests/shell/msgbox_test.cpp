/*
 * Drives the message boxes through a scripted kit application and checks what they show and what
 * they answer. A question box returns only once it is answered, so a test first queues a dialog
 * script that inspects the box and presses a button, then makes the call, then compares what the
 * script saved. One-button boxes go to a recording presenter instead, which notes kind, text and
 * pointer trap in a shared list. Strings registered by a test are cleared at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/strings.h"
#include "shell/msgbox.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

// Sorting by top edge and then by left edge gives reading order whatever order the kit lists its
// objects in. Text lines differ in top, so they come out downwards; buttons with the same top come
// out left to right. Lines, Row and ButtonNamed rely on this.
std::vector<kittest::ObjectInfo> Children(WINDOW dlg, WIN_TYPE type) {
    std::vector<kittest::ObjectInfo> found;
    for (const kittest::ObjectInfo& o : kittest::objects())
        if (o.parent == dlg && o.type == type) found.push_back(o);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    return found;
}

// The box's text as its lines show it, top to bottom.
std::vector<std::string> Lines(WINDOW dlg) {
    std::vector<std::string> lines;
    for (const kittest::ObjectInfo& o : Children(dlg, CTL_TEXT)) lines.push_back(kittest::text(o.handle));
    return lines;
}

// The buttons' texts from left to right.
std::vector<std::string> Row(WINDOW dlg) {
    std::vector<std::string> row;
    for (const kittest::ObjectInfo& o : Children(dlg, CTL_BUTTON)) row.push_back(kittest::text(o.handle));
    return row;
}

// The text must match exactly. With no such button the answer is NULL_WIN, so a caller that clicks
// the result must name a button the box really has.
WINDOW ButtonNamed(WINDOW dlg, const std::string& text) {
    for (const kittest::ObjectInfo& o : Children(dlg, CTL_BUTTON))
        if (kittest::text(o.handle) == text) return o.handle;
    return NULL_WIN;
}

int Width(const RCT& r) { return r.right - r.left; }

// What a one-button box saw as it showed.
struct Posted {
    KitBoxKind kind;
    std::string text;
    WINDOW trap;
};
// Shared by RecordPosted, which has no state of its own, and the tests that read it. It holds the
// boxes since the last PostedBoxes was made.
std::vector<Posted> g_posted;

// The trap owner has to be read here, while the box is being presented: a test looking after the
// call could not tell whether the trap was released before the box or after it.
void RecordPosted(KitBoxKind kind, const char* text) { g_posted.push_back({kind, text, kittest::trap_owner()}); }

// Records the kit's boxes while it lives, with the pointer trap of the moment.
class PostedBoxes {
public:
    // Emptying the list here lets a test count its own boxes from zero, even when it makes a new
    // recorder on each turn of a loop.
    PostedBoxes() : previous_(KitSetBoxPresenter(RecordPosted)) { g_posted.clear(); }
    ~PostedBoxes() { KitSetBoxPresenter(previous_); }

private:
    KitBoxPresenter previous_;
};

// A registered page window whose view holds the pointer trap.
WINDOW TrappingWindow(kittest::App& app) {
    RCT r{20, 20, 120, 220};
    PageView* view = PageWinCreateView(nullptr);
    // The view travels as the window's application data, which is how a page window finds its
    // view. It must exist before the window, and it learns the window's handle just after.
    WINDOW win = xvt_win_create(WIN_DOC, &r, "page", 0, app.task(), 0, 0, kittest::ignore_events,
                                reinterpret_cast<long>(view));
    view->window = view->viewWindow = win;
    WinRegisterPageWin(win);
    app.run_pending();
    // The view's flag and the real pointer trap are set together, so the window looks trapped both
    // to code that asks the view and to trap_owner.
    view->state |= VIEW_STATE_VIEW_TRAP;
    xvt_win_trap_pointer(win);
    return win;
}

// The window leaves the register while its handle is still valid, and is destroyed after that.
void CloseTrappingWindow(WINDOW win) {
    WinUnregisterPageWin(win);
    xvt_vobj_destroy(win);
}

}  // namespace

// Each text is shown in a box with a single OK button, and the lines are read back from its text
// controls.
TEST(MessageBoxText, BreaksIntoAtMostFiveLines) {
    std::string a100(100, 'a'), b100(100, 'b'), c50(50, 'c');
    std::string word70(70, 'w'), word50(50, 'v'), word85(85, 'x'), word20(20, 'y');
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // In the second case the line reaches 80 characters without a newline, so it goes back to the
    // blank after the 70th and drops it. In the third there is no blank among the first 85
    // characters, so the line runs on to the one that follows them. A newline at the very end adds
    // no empty line. The last case has 500 characters: four lines of 100, and 100 left for the
    // fifth.
    const Case cases[] = {
        // No blank: cut at 100 characters.
        {a100 + b100 + c50, {a100, b100, c50}},
        // A line ends at its last blank once it has 80 characters; the blank goes.
        {word70 + " " + word50, {word70, word50}},
        // A blank past 80 ends the line there.
        {word85 + " " + word20, {word85, word20}},
        {"short", {"short"}},
        {"one\ntwo", {"one", "two"}},
        {"one\n\nthree\n", {"one", "", "three"}},
        {"1\n2\n3\n4\n5", {"1", "2", "3", "4", "5"}},
        // After four lines the rest is the fifth, newline and all.
        {"1\n2\n3\n4\n5\n6", {"1", "2", "3", "4", "5\n6"}},
        {a100 + b100 + a100 + b100 + c50 + c50, {a100, b100, a100, b100, c50 + c50}},
    };
    kittest::App app;
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        // The script is queued before the call because MsgAsk does not come back until a button is
        // pressed. The lines are copied before the click, while the controls still exist.
        app.script().dialog(
            [&](WINDOW dlg) {
                shown = Lines(dlg);
                kittest::click(xvt_win_get_ctl(dlg, 1));
            },
            MSG_BOX_DIALOG);
        EXPECT_EQ(MsgAsk(nullptr, "OK", nullptr, nullptr, nullptr, nullptr, "%s", c.text.c_str()), 1);
        EXPECT_EQ(shown, c.lines) << c.text;
    }
}

TEST(MessageBoxButtons, KeepTheirNumbersAndTheFirstShownIsTheDefault) {
    ResRegisterStrings();
    struct Case {
        // Held as a function so that the box opens inside the loop, after its script is queued,
        // and not while the table is built.
        std::function<int()> ask;
        std::vector<std::string> row;  // left to right
        std::string press;             // "" presses Enter
        int answer;
    };
    // An answer is the button's place among the arguments, not its place in the row. In the first
    // case the first button is 0, Cancel is second and Proceed third: Proceed stands leftmost and
    // takes Enter, yet answers 3.
    const Case cases[] = {
        // An absent first button with two after it: the later one leads.
        {[] { return MsgAskIds(0, 0, STR_CANCEL, STR_PROCEED, 0, 0, STR_CANNOT_UNDO); }, {"Proceed", "Cancel"}, "", 3},
        {[] { return MsgAskIds(0, 0, STR_CANCEL, STR_PROCEED, 0, 0, STR_CANNOT_UNDO); }, {"Proceed", "Cancel"}, "Proceed", 3},
        {[] { return MsgAskIds(0, 0, STR_CANCEL, STR_PROCEED, 0, 0, STR_CANNOT_UNDO); }, {"Proceed", "Cancel"}, "Cancel", 2},
        {[] { return MsgAsk(nullptr, "Yes", "No", "Maybe", nullptr, nullptr, "Well?"); },
         {"Yes", "No", "Maybe"}, "", 1},
        {[] { return MsgAsk(nullptr, "Yes", "No", "Maybe", nullptr, nullptr, "Well?"); },
         {"Yes", "No", "Maybe"}, "Maybe", 3},
        // Three after an absent first keep their order.
        {[] { return MsgAsk(nullptr, nullptr, "b", "c", "d", nullptr, "Well?"); }, {"b", "c", "d"}, "", 2},
        {[] { return MsgAsk(nullptr, nullptr, "b", "c", "d", nullptr, "Well?"); }, {"b", "c", "d"}, "d", 4},
        // The buttons end at the first absent one after the first.
        {[] { return MsgAsk(nullptr, "a", nullptr, "c", nullptr, nullptr, "Well?"); }, {"a"}, "", 1},
        {[] { return MsgAsk(nullptr, "1", "2", "3", "4", "5", "Well?"); }, {"1", "2", "3", "4", "5"}, "4", 4},
    };
    kittest::App app;
    for (const Case& c : cases) {
        std::vector<std::string> row;
        app.script().dialog(
            [&](WINDOW dlg) {
                row = Row(dlg);
                if (c.press.empty())
                    kittest::press_key(dlg, Qt::Key_Return);
                else
                    kittest::click(ButtonNamed(dlg, c.press));
            },
            MSG_BOX_DIALOG);
        EXPECT_EQ(c.ask(), c.answer);
        EXPECT_EQ(row, c.row);
    }
    KitResClearStrings();
}

TEST(MessageBoxTitle, IsTheGivenOneOrPelicarte) {
    ResRegisterStrings();
    kittest::App app;
    auto answer = [](WINDOW dlg) { kittest::click(ButtonNamed(dlg, "Cancel")); };
    // One script is used up by each box, in order, so three are queued for the three calls below.
    app.script().dialog(answer, MSG_BOX_DIALOG).dialog(answer, MSG_BOX_DIALOG).dialog(answer, MSG_BOX_DIALOG);
    MsgAskIds(STR_INSERT_TEXT_FORMAT, STR_CANCEL, 0, 0, 0, 0, STR_CANNOT_UNDO);
    MsgAskIds(0, STR_CANCEL, 0, 0, 0, 0, STR_CANNOT_UNDO);
    MsgAsk("Mine", "Cancel", nullptr, nullptr, nullptr, nullptr, "x");
    // The script keeps the dialogs it met in the order they opened, and the text of each is its
    // window title. The size is asserted first because the checks index into it.
    const auto& shown = app.script().shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Insert Text Format");
    EXPECT_EQ(shown[1].text, "Pelicarte");
    EXPECT_EQ(shown[2].text, "Mine");
    KitResClearStrings();
}

TEST(MessageBoxLayout, ALoneButtonIsCentredUnderAWiderText) {
    kittest::App app;
    RCT client{}, button{};
    app.script().dialog(
        [&](WINDOW dlg) {
            xvt_vobj_get_client_rect(dlg, &client);
            xvt_vobj_get_outer_rect(xvt_win_get_ctl(dlg, 1), &button);
            kittest::click(xvt_win_get_ctl(dlg, 1));
        },
        MSG_BOX_DIALOG);
    MsgAsk(nullptr, "OK", nullptr, nullptr, nullptr, nullptr, "%s", "A message a good deal wider than its one button");
    int middle = (button.left + button.right) / 2;
    // Integer halving can put the two middles one unit apart, hence the tolerance.
    EXPECT_NEAR(middle, Width(client) / 2, 1);
    // Guards the check above: if the button filled the box, it would be centred whatever the
    // layout did.
    EXPECT_GT(Width(client), 2 * Width(button));
}

TEST(MessageBoxLayout, LiesCentredAcrossAndTwoThirdsDownTheScreen) {
    kittest::App app;
    RCT client{};
    PNT origin{0, 0};
    app.script().dialog(
        [&](WINDOW dlg) {
            xvt_vobj_get_client_rect(dlg, &client);
            // The box's own point 0,0 is turned into screen coordinates, which gives the top left
            // corner of its client area.
            xvt_vobj_translate_points(dlg, app.screen(), &origin, 1);
            kittest::click(xvt_win_get_ctl(dlg, 2));
        },
        MSG_BOX_DIALOG);
    MsgAsk(nullptr, "Yes", "No", nullptr, nullptr, nullptr, "One\nTwo\nThree");
    long screenW = xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_WIDTH);
    long screenH = xvt_vobj_get_attr(NULL_WIN, ATTR_SCREEN_HEIGHT);
    EXPECT_EQ(origin.h, (screenW - Width(client)) / 2);
    // Two thirds of the free height lie above the box. On a screen 1000 high, a client area 100
    // high leaves 900 free and starts at 600.
    EXPECT_EQ(origin.v, (screenH - client.bottom) * 2 / 3);
}

TEST(MessageBoxLayout, HasNoWayOutButItsButtons) {
    kittest::App app;
    bool stayed = false;
    app.script().dialog(
        [&](WINDOW dlg) {
            kittest::close_box(dlg);
            kittest::press_key(dlg, Qt::Key_Escape);
            // A close or an Escape may only have queued its effect, so pending events run before
            // the box is tested for being alive.
            app.run_pending();
            stayed = kittest::valid(dlg);
            kittest::click(xvt_win_get_ctl(dlg, 2));
        },
        MSG_BOX_DIALOG);
    // The answer 2 comes from the click on No, which shows that neither earlier attempt had
    // answered the box.
    EXPECT_EQ(MsgAsk(nullptr, "Yes", "No", nullptr, nullptr, nullptr, "Sure?"), 2);
    EXPECT_TRUE(stayed);
}

TEST(MessagePrompt, AnswersTheTypedTextOnOkAndEmptiesTheBufferOnCancel) {
    struct Case {
        std::string before, typed, button;
        int size;
        bool answered;
        std::string after;
    };
    // A size counts the terminating zero: with 5, "a longer answer" is cut to the four characters
    // "a lo". In the third case nothing is typed, so the selected old text stays and is the
    // answer.
    const Case cases[] = {
        {"", "hello", "OK", 32, true, "hello"},
        // The text shown is selected as the box opens: typing replaces it.
        {"old", "new", "OK", 32, true, "new"},
        {"old", "", "OK", 32, true, "old"},
        // The buffer takes no more than it holds.
        {"", "a longer answer", "OK", 5, true, "a lo"},
        {"old", "typed", "Cancel", 32, false, ""},
    };
    kittest::App app;
    for (const Case& c : cases) {
        // The buffer is made 8 bytes longer than the size the prompt is told, and filled with
        // marks, so a write past the end can be seen.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 8, '#');
        std::strcpy(buffer.data(), c.before.c_str());
        std::string shown;
        bool entryFocused = false;
        app.script().dialog(
            [&](WINDOW dlg) {
                WINDOW entry = xvt_win_get_ctl(dlg, MSG_BOX_ENTRY);
                entryFocused = kittest::focused() == entry;
                shown = kittest::text(entry);
                if (!c.typed.empty()) kittest::type_text(entry, QString::fromStdString(c.typed));
                kittest::click(ButtonNamed(dlg, c.button));
            },
            MSG_BOX_DIALOG);
        char* got = MsgPrompt("Name", "Your name:", buffer.data(), c.size);
        EXPECT_EQ(got != nullptr, c.answered) << c.typed;
        if (got) {
            // The answer is the caller's own buffer, not a new string to be freed.
            EXPECT_EQ(got, buffer.data());
        }
        EXPECT_EQ(std::string(buffer.data()), c.after);
        // The first byte past the stated size must still hold its mark.
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], '#');
        EXPECT_EQ(shown, c.before);
        EXPECT_TRUE(entryFocused);
    }
}

TEST(MessageBoxes, OneButtonBoxesShowTheirStringFormattedWhole) {
    std::string longArg(300, 'z');
    const KitStringRes strings[] = {{9001, "Cannot open %s (%d)."}, {9002, "%s"}};
    KitResRegisterStrings(strings, 2);
    kittest::App app;
    PostedBoxes boxes;
    MsgNote(9001, "page.htm", 7);
    MsgError(9001, "x", -1);
    MsgWarning(9002, longArg.c_str());
    // No string has this number. The box is still posted, with an empty text.
    MsgNote(9999);
    MsgErrorf("literal %s %d%%", "text", 50);
    ASSERT_EQ(g_posted.size(), 5u);
    const Posted expected[] = {{KIT_BOX_NOTE, "Cannot open page.htm (7).", nullptr},
                               {KIT_BOX_ERROR, "Cannot open x (-1).", nullptr},
                               {KIT_BOX_WARNING, longArg, nullptr},
                               {KIT_BOX_NOTE, "", nullptr},
                               {KIT_BOX_ERROR, "literal text 50%", nullptr}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g_posted[i].kind, expected[i].kind) << i;
        EXPECT_EQ(g_posted[i].text, expected[i].text) << i;
    }
    KitResClearStrings();
}

TEST(MessageBoxes, APointerTrapIsReleasedBeforeEachBoxButTheLiteralError) {
    struct Case {
        const char* name;
        std::function<void()> show;
        bool released;
    };
    const Case cases[] = {
        {"note", [] { MsgNote(STR_NO_ERRORS); }, true},
        {"error", [] { MsgError(STR_NO_ERRORS); }, true},
        {"warning", [] { MsgWarning(STR_NO_ERRORS); }, true},
        {"literal error", [] { MsgErrorf("%s", "kept"); }, false},
    };
    ResRegisterStrings();
    kittest::App app;
    for (const Case& c : cases) {
        WINDOW page = TrappingWindow(app);
        ASSERT_EQ(kittest::trap_owner(), page);
        // Made anew for each case, after the trap is set, so that the list holds just the one box
        // shown next.
        PostedBoxes boxes;
        c.show();
        ASSERT_EQ(g_posted.size(), 1u) << c.name;
        EXPECT_EQ(g_posted[0].trap, c.released ? NULL_WIN : page) << c.name;
        CloseTrappingWindow(page);
    }

    // The question boxes, the prompt among them.
    const std::function<void()> questions[] = {
        [] { MsgAsk(nullptr, "OK", nullptr, nullptr, nullptr, nullptr, "?"); },
        [] { MsgAskIds(0, STR_CANCEL, 0, 0, 0, 0, STR_CANNOT_UNDO); },
        [] {
            char buffer[8] = "";
            MsgPrompt("Name", "Name:", buffer, sizeof buffer);
        },
    };
    for (const auto& ask : questions) {
        WINDOW page = TrappingWindow(app);
        // Starts as the page, not as NULL_WIN, so the check below fails if the script never ran.
        WINDOW trap = page;
        app.script().dialog(
            [&](WINDOW dlg) {
                trap = kittest::trap_owner();
                kittest::click(xvt_win_get_ctl(dlg, 1));
            },
            MSG_BOX_DIALOG);
        ask();
        EXPECT_EQ(trap, NULL_WIN);
        CloseTrappingWindow(page);
    }
    KitResClearStrings();
}

TEST(MessageBoxes, AQuestionNobodyCanAnswerIsSaidOnStderrAndAnswersNoButton) {
    ResRegisterStrings();
    kittest::App app;
    // While this is set, questions return without opening a box, which is why no script is queued.
    // It is global, so it goes back to false before the checks.
    MsgUnattended = true;
    testing::internal::CaptureStderr();
    int asked = MsgAsk("Create File", "OK", "Cancel", nullptr, nullptr, nullptr, "%s does not exist.  Create it?",
                       "index.html");
    int askedById = MsgAskIds(0, STR_CANCEL, 0, 0, 0, 0, STR_CANNOT_UNDO);
    char buffer[8] = "kept";
    char* prompted = MsgPrompt("Name", "Name:", buffer, sizeof buffer);
    std::string said = testing::internal::GetCapturedStderr();
    MsgUnattended = false;
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(askedById, 0);
    EXPECT_EQ(prompted, nullptr);
    // An unasked prompt treats the buffer as Cancel does: "kept" is gone, not left as it was.
    EXPECT_STREQ(buffer, "");
    EXPECT_NE(said.find("pelicart: Create File: index.html does not exist.  Create it? (not asked)\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("pelicart: Name: Name: (not asked)\n"), std::string::npos) << said;
    EXPECT_EQ(app.script().unused(), 0u);
}
