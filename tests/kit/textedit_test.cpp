/*
 * Exercises a text edit of many paragraphs through its program calls and through simulated keys,
 * mouse and focus. Most tests build a window with MakeEdit, set text and selection, act, and read
 * the result back with Pars and SelOf. Input takes a detour: the window's handler PassOn hears an
 * event first, and the text edit acts when the handler hands it on through xvt_tx_process_event.
 * g_keep_mouse and g_scrolls outlive a test, so they have to be reset around their use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"

namespace {

// The window passes every event on to its text edit, except the keys 'x'
// and, while g_keep_mouse is set, the mouse: those it keeps.
bool g_keep_mouse = false;

long PassOn(WINDOW win, EVENT* ev) {
    if (ev->type == E_CHAR && ev->v.chr.ch == 'x') return 0;
    // Treats the mouse events as one run of enumerators from E_MOUSE_DOWN to E_MOUSE_DBL, so a
    // value placed between them would be kept back as well.
    if (ev->type >= E_MOUSE_DOWN && ev->type <= E_MOUSE_DBL && g_keep_mouse) return 0;
    // Text edits of a window are counted from 1, so this is the first one.
    xvt_tx_process_event(xvt_win_get_tx(win, 1), ev);
    return 0;
}

// Both ends of a selection as paragraph, line within the paragraph, and column, all counted from
// 0. Equal ends are a caret.
struct Sel {
    long p1, l1, c1, p2, l2, c2;
    bool operator==(const Sel& o) const {
        return p1 == o.p1 && l1 == o.l1 && c1 == o.c1 && p2 == o.p2 && l2 == o.l2 && c2 == o.c2;
    }
};

std::ostream& operator<<(std::ostream& os, const Sel& s) {
    return os << "(" << s.p1 << "," << s.l1 << "," << s.c1 << ")-(" << s.p2 << "," << s.l2 << "," << s.c2 << ")";
}

Sel SelOf(TXEDIT tx) {
    // No expected selection holds -9, so a value that xvt_tx_get_sel left unwritten shows as a
    // mismatch.
    Sel s{-9, -9, -9, -9, -9, -9};
    xvt_tx_get_sel(tx, &s.p1, &s.l1, &s.c1, &s.p2, &s.l2, &s.c2);
    return s;
}

// Every paragraph, read as the program reads lines.
std::vector<std::string> Pars(TXEDIT tx) {
    std::vector<std::string> out;
    for (long p = 0; p < xvt_tx_get_num_pars(tx); ++p) {
        // The string is built from the reported length, not up to a null, so a wrong length shows
        // in the text.
        long len = -1;
        // Reading a line is bracketed by TX_LINE_BEGIN and TX_LINE_END. The text is copied before
        // the end call, so the returned pointer is not used after it.
        xvt_tx_get_line(tx, p, 0, TX_LINE_BEGIN, nullptr);
        const char* text = xvt_tx_get_line(tx, p, 0, TX_LINE_GET, &len);
        out.push_back(text ? std::string(text, static_cast<size_t>(len)) : "<null>");
        xvt_tx_get_line(tx, p, 0, TX_LINE_END, nullptr);
    }
    return out;
}

// Replaces the whole text. Each index equals the number of paragraphs so far, so each one is added
// at the end; the suspend and resume make it a single change, which the scroll callback hears of
// once.
void Fill(TXEDIT tx, const std::vector<std::string>& pars) {
    xvt_tx_suspend(tx);
    xvt_tx_clear(tx);
    for (size_t i = 0; i < pars.size(); ++i) xvt_tx_add_par(tx, static_cast<long>(i), pars[i].c_str());
    xvt_tx_resume(tx);
}

// A document window whose client area a text edit fills.
struct Edit {
    WINDOW win;
    TXEDIT tx;
};

// Without a text the edit starts with no paragraphs. The height is that of the window and decides
// how many lines show, which the scrolling test relies on.
Edit MakeEdit(kittest::App& app, unsigned long attrs, const char* text = nullptr, short height = 200) {
    RCT r{10, 10, static_cast<short>(10 + height), 310};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "Source", 0, app.task(), 0, 0, PassOn, 0);
    RCT client;
    // The client area is asked for rather than worked out, so the text edit fills it whatever the
    // window's frame takes.
    xvt_vobj_get_client_rect(win, &client);
    WIN_DEF def{CTL_TEXTEDIT, client, text, 7, static_cast<long>(attrs), 0};
    TXEDIT tx = xvt_tx_create_def(&def, win, 1234);
    xvt_vobj_raise(win);
    // Events from creating and raising the window are delivered here, before the test starts to
    // act.
    app.run_pending();
    return Edit{win, tx};
}

// One call of the scroll callback: first line shown, number of lines, horizontal offset. A value
// of -1 means that this one did not change.
struct Scroll {
    long first, count, h;
    bool operator==(const Scroll& o) const { return first == o.first && count == o.count && h == o.h; }
};
std::ostream& operator<<(std::ostream& os, const Scroll& s) {
    return os << "{" << s.first << " " << s.count << " " << s.h << "}";
}
// The callback receives no pointer to a test's own data, so its calls are gathered in a global.
std::vector<Scroll> g_scrolls;
void Scrolled(TXEDIT, long first, long count, long h) { g_scrolls.push_back(Scroll{first, count, h}); }

}  // namespace

TEST(KitTextEdit, ParagraphsAreAddressedByParagraphLineAndColumn) {
    kittest::App app;
    // These attributes are the ones the read-only case of the key test uses. Being read-only stops
    // typed changes, not the program's own calls, which fill the text below.
    Edit e = MakeEdit(app, 0x0F06);
    ASSERT_NE(e.tx, BAD_TXEDIT);
    EXPECT_EQ(xvt_win_get_tx(e.win, 1), e.tx);
    EXPECT_EQ(xvt_win_get_tx(e.win, 2), BAD_TXEDIT);
    EXPECT_EQ(xvt_tx_get_win(e.tx), e.win);
    EXPECT_EQ(xvt_tx_get_data(e.tx), 1234);
    EXPECT_EQ(xvt_tx_get_num_pars(e.tx), 0);

    xvt_tx_suspend(e.tx);
    xvt_tx_clear(e.tx);
    xvt_tx_add_par(e.tx, 0, "<HTML>");
    xvt_tx_add_par(e.tx, 1, "<BODY>");
    xvt_tx_add_par(e.tx, 1, "<HEAD>");       // before the paragraph there
    // Paragraph 2 is now <BODY>: inserting <HEAD> at 1 moved it down by one. In the same way,
    // inserting at 3 below moves </HTML> to 4.
    xvt_tx_append(e.tx, 2, " text=\"#000\"");
    xvt_tx_add_par(e.tx, 99, "</HTML>");     // past the end: at the end
    xvt_tx_add_par(e.tx, 3, "caf\xe9\r\n\x80"); // one paragraph, host bytes kept
    xvt_tx_resume(e.tx);
    // Unlike adding past the end, appending to a paragraph that does not exist fails and changes
    // nothing.
    EXPECT_FALSE(xvt_tx_append(e.tx, 9, "nowhere"));
    // The line break inside the added text became two spaces, one for each of its characters, so
    // it did not split the paragraph.
    const std::vector<std::string> want = {"<HTML>", "<HEAD>", "<BODY> text=\"#000\"", "caf\xe9  \x80", "</HTML>"};
    EXPECT_EQ(Pars(e.tx), want);
    EXPECT_EQ(xvt_tx_get_num_lines(e.tx), 5);
    EXPECT_EQ(xvt_tx_get_num_par_lines(e.tx, 4), 1);
    EXPECT_EQ(xvt_tx_get_num_par_lines(e.tx, 5), 0);
    // Six characters of <BODY> and twelve appended ones. A line the paragraph does not have counts
    // 0.
    EXPECT_EQ(xvt_tx_get_num_chars(e.tx, 2, 0), 18);
    EXPECT_EQ(xvt_tx_get_num_chars(e.tx, 2, 1), 0);
    long len = -1;
    // A missing paragraph gives a null text and also sets the length to 0, so a caller that looks
    // only at the length reads nothing.
    EXPECT_EQ(xvt_tx_get_line(e.tx, 5, 0, TX_LINE_GET, &len), nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(xvt_tx_get_line(e.tx, 0, 1, TX_LINE_GET, &len), nullptr);

    struct Case {
        Sel set, want;
    };
    // Values out of range are cut to the text: 32767 becomes paragraph 4 and column 7, the length
    // of </HTML>; paragraph -5 becomes 0; column 99 in <HEAD> becomes 6.
    const Case cases[] = {
        {{0, 0, 2, 2, 0, 4}, {0, 0, 2, 2, 0, 4}},
        {{2, 0, 4, 0, 0, 2}, {0, 0, 2, 2, 0, 4}},            // given backwards, answered in order
        {{0, 0, 0, 32767, 0, 32767}, {0, 0, 0, 4, 0, 7}},     // select all
        {{1, 0, 3, 1, 0, 3}, {1, 0, 3, 1, 0, 3}},             // a caret
        {{-5, 0, -5, 1, 0, 99}, {0, 0, 0, 1, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set);
        xvt_tx_set_sel(e.tx, c.set.p1, c.set.l1, c.set.c1, c.set.p2, c.set.l2, c.set.c2);
        EXPECT_EQ(SelOf(e.tx), c.want);
    }

    xvt_tx_clear(e.tx);
    EXPECT_EQ(xvt_tx_get_num_pars(e.tx), 0);
    // Clearing takes the selection back to the start, so it never points into paragraphs that are
    // gone.
    EXPECT_EQ(SelOf(e.tx), (Sel{0, 0, 0, 0, 0, 0}));
    // An empty paragraph still counts as one, which tells this text from a cleared one.
    xvt_tx_add_par(e.tx, 0, "");
    EXPECT_EQ(Pars(e.tx), std::vector<std::string>{""});
}

// While suspended, paragraphs go in as one change: what is read meanwhile,
// a clear and a selection see every paragraph added so far.
TEST(KitTextEdit, ASuspendedTextReadsAsItIsWritten) {
    kittest::App app;
    Edit e = MakeEdit(app, 0x0F06);
    xvt_tx_suspend(e.tx);
    xvt_tx_add_par(e.tx, 0, "gone");
    // The clear has to drop the paragraph added just before it, even though the text is still
    // suspended.
    xvt_tx_clear(e.tx);
    for (long i = 0; i < 3000; ++i) xvt_tx_add_par(e.tx, i, ("line " + std::to_string(i)).c_str());
    xvt_tx_append(e.tx, 1500, " and more");
    EXPECT_EQ(xvt_tx_get_num_pars(e.tx), 3000);
    long len = 0;
    EXPECT_STREQ(xvt_tx_get_line(e.tx, 1500, 0, TX_LINE_GET, &len), "line 1500 and more");
    xvt_tx_set_sel(e.tx, 2999, 0, 2, 2999, 0, 4);
    // A second suspend inside the first. Each has its own resume, and "last" is added between the
    // two.
    xvt_tx_suspend(e.tx);
    xvt_tx_add_par(e.tx, 0, "first");
    xvt_tx_resume(e.tx);
    xvt_tx_add_par(e.tx, 99999, "last");
    xvt_tx_resume(e.tx);
    std::vector<std::string> pars = Pars(e.tx);
    ASSERT_EQ(pars.size(), 3002u);
    EXPECT_EQ(pars.front(), "first");
    EXPECT_EQ(pars[1501], "line 1500 and more");
    EXPECT_EQ(pars.back(), "last");
    EXPECT_EQ(SelOf(e.tx), (Sel{3000, 0, 2, 3000, 0, 4}));
    xvt_vobj_destroy(e.win);
}

TEST(KitTextEdit, FirstParagraphsOfADefinitionAreCutAtLineBreaks) {
    kittest::App app;
    struct Case {
        const char* text;
        std::vector<std::string> want;
    };
    // A carriage return with its line feed is one break, and either alone is one too. A lone break
    // gives one empty paragraph, while an empty or null text gives none.
    const Case cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"one\n", {"one"}},  // a break at the very end adds no empty paragraph
        {"\n", {""}},
        {"", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        Edit e = MakeEdit(app, 0x100c, c.text);
        EXPECT_EQ(Pars(e.tx), c.want);
        xvt_vobj_destroy(e.win);
        // The text edit goes with its window.
        EXPECT_EQ(xvt_win_get_tx(e.win, 1), BAD_TXEDIT);
        // The old handle may still be asked after its window is destroyed, and it answers as an
        // empty text.
        EXPECT_EQ(xvt_tx_get_num_pars(e.tx), 0);
    }
}

TEST(KitTextEdit, CharactersEditAsTheTableSays) {
    kittest::App app;
    Edit e = MakeEdit(app, 0x100c);
    Edit ro = MakeEdit(app, 0x0F06);
    // A case names its text edit, so the editable and the read-only one run through the same loop.
    // The expected selection is checked along with the text, since a right text can hide a
    // misplaced caret.
    struct Case {
        const char* what;
        Edit* edit;
        Sel start;
        std::vector<EVENT> keys;
        std::vector<std::string> want;
        Sel sel;
    };
    using kittest::char_event;
    const EVENT shift_right = char_event(K_RIGHT, true);
    // In the word case, the control arrow goes from 0 to 6, the start of "world"; Z is typed and
    // leaves the caret at 7; K_WORD_LEFT returns to 6, and y goes in there, leaving "hello
    // yZworld" with the caret at 7. In the case of up and down, the caret goes to the second
    // paragraph and Shift then extends back up, so the answer runs from the first paragraph to the
    // second.
    const Case cases[] = {
        {"typing replaces the selection", &e, {0, 0, 0, 0, 0, 5}, {char_event('J'), char_event(0xE9)},
         {"J\xe9 world", "second"}, {0, 0, 2, 0, 0, 2}},
        {"shift extends, then a key replaces", &e, {0, 0, 6, 0, 0, 6}, {shift_right, shift_right, char_event('W')},
         {"hello Wrld", "second"}, {0, 0, 7, 0, 0, 7}},
        {"backspace deletes left, joining paragraphs", &e, {1, 0, 0, 1, 0, 0}, {char_event(K_BS)},
         {"hello worldsecond"}, {0, 0, 11, 0, 0, 11}},
        {"delete deletes right", &e, {0, 0, 0, 0, 0, 0}, {char_event(K_DEL), char_event(K_DEL)},
         {"llo world", "second"}, {0, 0, 0, 0, 0, 0}},
        {"delete takes the selection", &e, {0, 0, 3, 1, 0, 2}, {char_event(K_DEL)}, {"helcond"}, {0, 0, 3, 0, 0, 3}},
        {"enter splits the paragraph", &e, {0, 0, 5, 0, 0, 5}, {char_event(K_ENTER)},
         {"hello", " world", "second"}, {1, 0, 0, 1, 0, 0}},
        {"control home and end go to the ends", &e, {0, 0, 3, 0, 0, 3},
         {char_event(K_END, false, true), char_event('!'), char_event(K_HOME, false, true), char_event('>')},
         {">hello world", "second!"}, {0, 0, 1, 0, 0, 1}},
        {"home and end stay in the line", &e, {1, 0, 3, 1, 0, 3}, {char_event(K_END), char_event(K_LINE_HOME, true)},
         {"hello world", "second"}, {1, 0, 0, 1, 0, 6}},
        {"an arrow gives up the selection at its side", &e, {0, 0, 2, 0, 0, 8}, {char_event(K_LEFT)},
         {"hello world", "second"}, {0, 0, 2, 0, 0, 2}},
        {"control arrows and word keys go by words", &e, {0, 0, 0, 0, 0, 0},
         {char_event(K_RIGHT, false, true), char_event('Z'), char_event(K_WORD_LEFT), char_event('y')},
         {"hello yZworld", "second"}, {0, 0, 7, 0, 0, 7}},
        {"up and down keep to the paragraphs", &e, {0, 0, 2, 0, 0, 2}, {char_event(K_DOWN), char_event(K_UP, true)},
         {"hello world", "second"}, {0, 0, 2, 1, 0, 2}},
        {"control letters and tabs change nothing", &e, {0, 0, 1, 0, 0, 1},
         {char_event('v', false, true), char_event(22, false, true), char_event(K_TAB), char_event(K_INS)},
         {"hello world", "second"}, {0, 0, 1, 0, 0, 1}},
        {"a read-only text moves but never changes", &ro, {0, 0, 0, 0, 0, 0},
         {char_event('a'), char_event(K_ENTER), char_event(K_DEL), char_event(K_BS), char_event(K_RIGHT)},
         {"hello world", "second"}, {0, 0, 1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text is filled afresh, since the case before has usually edited it.
        Fill(c.edit->tx, {"hello world", "second"});
        xvt_tx_set_sel(c.edit->tx, c.start.p1, 0, c.start.c1, c.start.p2, 0, c.start.c2);
        // Synthetic events with no key behind them, sent as the program's paste does.
        for (EVENT ev : c.keys) xvt_win_dispatch_event(c.edit->win, &ev);
        EXPECT_EQ(Pars(c.edit->tx), c.want);
        EXPECT_EQ(SelOf(c.edit->tx), c.sel);
    }
}

TEST(KitTextEdit, KeysAndMouseActOnlyWhenTheHandlerPassesThemOn) {
    kittest::App app;
    Edit e = MakeEdit(app, 0x100c, "first line\nsecond line");
    xvt_tx_set_sel(e.tx, 1, 0, 0, 1, 0, 0);
    // Keys reach the window as kit events; it keeps 'x' and passes the others.
    for (QString c : {"a", "x", "b"}) kittest::press_key(e.win, Qt::Key_A + (c[0].unicode() - 'a'), Qt::NoModifier, c);
    EXPECT_EQ(Pars(e.tx), (std::vector<std::string>{"first line", "absecond line"}));

    app.clear_events();
    g_keep_mouse = true;
    kittest::text_edit_mouse(e.tx, E_MOUSE_DOWN, 0, 2);
    kittest::text_edit_mouse(e.tx, E_MOUSE_UP, 0, 5);
    // The caret is still where typing left it, after "ab": with the handler keeping the mouse, the
    // click at column 2 of the first paragraph changed nothing.
    EXPECT_EQ(SelOf(e.tx), (Sel{1, 0, 2, 1, 0, 2}));
    std::vector<EVENT_TYPE> want = {E_MOUSE_DOWN, E_MOUSE_UP};
    std::vector<EVENT_TYPE> got;
    for (EVENT_TYPE t : app.event_types(e.win))
        if (t == E_MOUSE_DOWN || t == E_MOUSE_UP) got.push_back(t);
    EXPECT_EQ(got, want);
    // The window heard of the click where the character lies.
    PNT at = kittest::text_edit_point(e.tx, 0, 2);
    // The list of types above has already shown that a press was recorded, so this loop cannot
    // pass by finding none.
    for (const kittest::Event& ev : app.events())
        if (ev.win == e.win && ev.ev.type == E_MOUSE_DOWN) {
            EXPECT_EQ(ev.ev.v.mouse.where.v, at.v);
            EXPECT_EQ(ev.ev.v.mouse.where.h, at.h);
        }

    // From here on the handler passes the mouse on, and the flag is left this way for the tests
    // that follow.
    g_keep_mouse = false;
    // The held buttons are given apart from the kind of event, because a move extends the
    // selection only while the left button is down.
    struct Step {
        EVENT_TYPE kind;
        long par, col;
        Qt::KeyboardModifiers mods;
        Qt::MouseButtons held;
    };
    struct Case {
        const char* what;
        Sel start;
        std::vector<Step> steps;
        Sel want;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    // The drag ends at column 4, where the button is released, and not at 1, where the last move
    // was. The double click selects "absecond", eight characters, because the letters typed
    // earlier are still there.
    const Case cases[] = {
        {"a click puts the caret", {0, 0, 0, 0, 0, 0}, {{E_MOUSE_DOWN, 0, 3, none, {}}, {E_MOUSE_UP, 0, 3, none, {}}},
         {0, 0, 3, 0, 0, 3}},
        {"a drag selects",
         {0, 0, 0, 0, 0, 0},
         {{E_MOUSE_DOWN, 0, 2, none, {}}, {E_MOUSE_MOVE, 1, 1, none, Qt::LeftButton}, {E_MOUSE_UP, 1, 4, none, {}}},
         {0, 0, 2, 1, 0, 4}},
        {"shift extends from the caret", {0, 0, 3, 0, 0, 3},
         {{E_MOUSE_DOWN, 1, 6, shift, {}}, {E_MOUSE_UP, 1, 6, shift, {}}}, {0, 0, 3, 1, 0, 6}},
        {"a double click takes a word",
         {0, 0, 0, 0, 0, 0},
         {{E_MOUSE_DOWN, 1, 4, none, {}},
          {E_MOUSE_UP, 1, 4, none, {}},
          {E_MOUSE_DBL, 1, 4, none, {}},
          {E_MOUSE_UP, 1, 4, none, {}}},
         {1, 0, 0, 1, 0, 8}},
        {"moves without the button change nothing", {0, 0, 1, 0, 0, 5}, {{E_MOUSE_MOVE, 1, 1, none, {}}},
         {0, 0, 1, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xvt_tx_set_sel(e.tx, c.start.p1, 0, c.start.c1, c.start.p2, 0, c.start.c2);
        for (const Step& s : c.steps) kittest::text_edit_mouse(e.tx, s.kind, s.par, s.col, s.mods, s.held);
        EXPECT_EQ(SelOf(e.tx), c.want);
    }

    // The caret shows while the window has the focus, as the handler passes it on.
    kittest::send(e.win, kittest::focus_event(false));
    EXPECT_FALSE(kittest::text_edit_caret_shown(e.tx));
    kittest::send(e.win, kittest::focus_event(true));
    EXPECT_TRUE(kittest::text_edit_caret_shown(e.tx));
}

// Covers vertical and horizontal scrolling with their limits. Negative amounts move towards the
// end or the right, positive ones back, and the callback speaks only when something changed.
TEST(KitTextEdit, ScrollingMovesTheOriginAndCallsTheCallback) {
    kittest::App app;
    Edit e = MakeEdit(app, 0x0F06, nullptr, 120);
    g_scrolls.clear();
    // Set before the text is filled, so that filling is itself a check: a clear and a hundred
    // additions must give one call.
    xvt_tx_set_scroll_callback(e.tx, Scrolled);
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) lines.push_back("line " + std::to_string(i));
    // One very wide line, so that there is room to scroll sideways by 30 pixels.
    lines[50] = std::string(300, 'w');
    Fill(e.tx, lines);
    // Nothing while suspended; what changed, once, on resuming.
    EXPECT_EQ(g_scrolls, (std::vector<Scroll>{{-1, 100, -1}}));

    long first = -1, h = -1;
    struct Case {
        const char* what;
        void (*act)(TXEDIT);
        long first, h;
        std::vector<Scroll> calls;
    };
    // The cases build on one another, since the origin carries over: 10 lines down, 3 back to 7,
    // then 50 back, which stops at 0. Reordering them would change the expected values.
    const Case cases[] = {
        {"down ten lines", [](TXEDIT tx) { xvt_tx_scroll_vert(tx, -10); }, 10, 0, {{10, -1, -1}}},
        {"back up three", [](TXEDIT tx) { xvt_tx_scroll_vert(tx, 3); }, 7, 0, {{7, -1, -1}}},
        {"not past the start", [](TXEDIT tx) { xvt_tx_scroll_vert(tx, 50); }, 0, 0, {{0, -1, -1}}},
        {"right by 30 pixels", [](TXEDIT tx) { xvt_tx_scroll_hor(tx, -30); }, 0, 30, {{-1, -1, 30}}},
        {"left past the edge", [](TXEDIT tx) { xvt_tx_scroll_hor(tx, 100); }, 0, 0, {{-1, -1, 0}}},
        {"nothing moves, nothing is said", [](TXEDIT tx) { xvt_tx_scroll_vert(tx, 1); }, 0, 0, {}},
        {"a new paragraph changes the count", [](TXEDIT tx) { xvt_tx_add_par(tx, 0, "top"); }, 0, 0,
         {{-1, 101, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the calls made by this case are compared, while the text and origin are kept.
        g_scrolls.clear();
        c.act(e.tx);
        xvt_tx_get_origin(e.tx, &first, &h);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(g_scrolls, c.calls);
    }

    // The caret moved out of view brings its line into view.
    g_scrolls.clear();
    // Handed straight to the text edit, without going through the window's handler.
    EVENT end = kittest::char_event(K_END, false, true);
    xvt_tx_process_event(e.tx, &end);
    xvt_tx_get_origin(e.tx, &first, &h);
    // Only a lower bound is checked, because how many of the 101 lines fit in the window depends
    // on the font's height.
    EXPECT_GT(first, 80);
    ASSERT_EQ(g_scrolls.size(), 1u);
    EXPECT_EQ(g_scrolls[0].first, first);
    // Scrolling far down stops where the last line shows at the bottom.
    xvt_tx_scroll_vert(e.tx, -1000);
    long last = -1;
    xvt_tx_get_origin(e.tx, &last, nullptr);
    // The last line was already at the bottom after the caret went there, so scrolling by 1000
    // more lines cannot move the origin further.
    EXPECT_EQ(last, first);
}

TEST(KitTextEdit, TextEditsOfDefinitionsWorkInDialogsAndWindows) {
    kittest::App app;
    // The first entry describes the dialog itself, the next ones its controls, and WIN_NONE ends
    // the array.
    const WIN_DEF dialog[] = {
        {WIN_MODELESS, {100, 100, 260, 420}, "Initial Text", 600, 0, 0},
        {CTL_EDIT, {10, 10, 34, 200}, "name", 1, 0, 0},
        {CTL_TEXTEDIT, {40, 10, 150, 300}, "first\nsecond", 5, 0x100c, 0},
        {WIN_NONE, {}, nullptr, 0, 0, 0},
    };
    WINDOW dlg = xvt_dlg_create_def(dialog, 0, PassOn, 0);
    app.run_pending();
    // The index counts text edits only: the edit field that comes first in the definition does not
    // take number 1.
    TXEDIT tx = xvt_win_get_tx(dlg, 1);
    ASSERT_NE(tx, BAD_TXEDIT);
    EXPECT_EQ(Pars(tx), (std::vector<std::string>{"first", "second"}));

    // A click gives it the focus, which the dialog hears of as a control
    // event, then puts the caret; keys typed then go to the dialog as kit
    // events and the dialog passes them on.
    app.clear_events();
    kittest::text_edit_mouse(tx, E_MOUSE_DOWN, 1, 3);
    kittest::text_edit_mouse(tx, E_MOUSE_UP, 1, 3);
    // Points into the app's record of events, so it is read before more input is sent.
    const EVENT* focus = nullptr;
    bool clicked_after = false;
    for (const kittest::Event& ev : app.events()) {
        if (ev.win != dlg) continue;
        if (ev.ev.type == E_CONTROL && ev.ev.v.ctl.ci.type == CTL_TEXTEDIT && !focus) focus = &ev.ev;
        // True only if the focus event came before the press. With the order reversed, focus would
        // still be null here.
        if (ev.ev.type == E_MOUSE_DOWN) clicked_after = focus != nullptr;
    }
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(clicked_after);
    EXPECT_EQ(focus->v.ctl.id, 5);
    EXPECT_EQ(focus->v.ctl.ci.v.tx.tx, tx);
    EXPECT_TRUE(focus->v.ctl.ci.v.tx.active);
    EXPECT_TRUE(kittest::text_edit_caret_shown(tx));
    EXPECT_EQ(kittest::focused(), dlg);
    // No window is named, so the key goes by the focus. The click left the caret after "sec", so z
    // gives "seczond" and Return then splits it after the z.
    kittest::press_key(NULL_WIN, Qt::Key_Z, Qt::NoModifier, "z");
    kittest::press_key(NULL_WIN, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Pars(tx), (std::vector<std::string>{"first", "secz", "ond"}));
    // Tab leaves it for the next control; the caret goes.
    kittest::press_key(NULL_WIN, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_FALSE(kittest::text_edit_caret_shown(tx));
    // Keys the dialog hears now are not the text edit's.
    kittest::send(dlg, kittest::char_event('q'));
    EXPECT_EQ(Pars(tx), (std::vector<std::string>{"first", "secz", "ond"}));
    xvt_vobj_destroy(dlg);
    EXPECT_EQ(xvt_tx_get_num_pars(tx), 0);

    const WIN_DEF window[] = {
        {WIN_DOC, {10, 10, 200, 300}, "Text Area", 601, 0, 0},
        {CTL_TEXTEDIT, {0, 0, 190, 290}, "a\nb\nc", 123, 0x100c, 0},
        {WIN_NONE, {}, nullptr, 0, 0, 0},
    };
    // The same kind of definition builds an ordinary window, and here too the text edit is found
    // as number 1 although its control id is 123.
    WINDOW win = xvt_win_create_def(window, app.task(), 0, PassOn, 0);
    tx = xvt_win_get_tx(win, 1);
    EXPECT_EQ(Pars(tx), (std::vector<std::string>{"a", "b", "c"}));
    RCT r;
    xvt_tx_get_rect(tx, &r);
    // The rectangle comes back as the definition gave it, in the window's own coordinates.
    EXPECT_EQ(r.bottom, 190);
    EXPECT_EQ(r.right, 290);
}
