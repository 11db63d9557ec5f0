/*
 * Checks the seven menu bars first as data and then as menus in use. The data tests read the flat
 * list from BarLines, where depth gives the nesting and the lines of a submenu directly follow the
 * line that opens it. The tests of menus in use put a bar on a window, choose items by id and
 * compare what Recorder gathered in g_commands, which they must clear for each case. Every test
 * keeps a restest::Tables alive throughout, as the bars are registered only that long.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "res/strings.h"
#include "tests/res/tables.h"

namespace {

using restest::BarCommands;
using restest::BarLines;
using restest::Bars;
using restest::Line;

// Lines at depth 0 are the titles on the bar itself; everything deeper belongs to one of them.
std::vector<std::string> Titles(long bar) {
    std::vector<std::string> out;
    for (const Line& l : BarLines(bar))
        if (l.depth == 0) out.push_back(l.text);
    return out;
}

// The letter after the one '&' of a text, lower case; 0 when there is none.
char Mnemonic(const std::string& text) {
    // "E&lement" gives 'l' and "&File" gives 'f'. An '&' at the very end has no letter after it
    // and counts as none.
    size_t at = text.find('&');
    return at == std::string::npos || at + 1 >= text.size() ? 0 : static_cast<char>(std::tolower(text[at + 1]));
}

// Tag 0 marks separators and submenus without an id, so it is left out. Menus that do have an id,
// such as CMD_PAGE_ELEMENT_MENU, are kept, which BarCommands would not do. Repeated ids vanish in
// the set; EachCommandIdOccursOncePerBar looks for those.
std::set<long> Ids(long bar) {
    std::set<long> out;
    for (const Line& l : BarLines(bar))
        if (l.tag) out.insert(l.tag);
    return out;
}

}  // namespace

TEST(ResMenus, EveryBarHasItsMenusInOrder) {
    restest::Tables tables;
    const std::vector<std::string> task = {"&File", "&Tools", "&Browse", "&Help"};
    const std::vector<std::string> page = {"&File", "&Edit", "E&lement", "F&ormat", "&Tools", "&Browse", "&Help"};
    const std::vector<std::string> sitebox = {"&File", "&Edit", "&View", "&Tools", "&Browse", "&Help"};
    struct Case {
        long bar;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {MENU_BAR_TASK, task}, {MENU_BAR_TASK_SHORT, task}, {MENU_BAR_PAGE, page}, {MENU_BAR_PAGE_SHORT, page},
        {MENU_BAR_SITEBOX, sitebox}, {MENU_BAR_SITEBOX_SHORT, sitebox}, {MENU_BAR_SOURCE, {"&File", "&Edit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        std::vector<std::string> titles = Titles(c.bar);
        EXPECT_EQ(titles, c.titles);
        // No two titles of a bar may share a letter: "F&ormat" uses 'o' because "&File" already
        // has 'f'. A title without a letter puts 0 in the set, so a second such title would fail
        // as well.
        std::set<char> letters;
        for (const std::string& t : titles) EXPECT_TRUE(letters.insert(Mnemonic(t)).second) << t;
    }
}

TEST(ResMenus, EachCommandIdOccursOncePerBar) {
    restest::Tables tables;
    for (long bar : Bars()) {
        SCOPED_TRACE(bar);
        std::map<long, int> seen;
        for (const Line& l : BarLines(bar))
            if (l.tag) ++seen[l.tag];
        // A bar that is not registered yields no lines, and without this check the loop below
        // would pass with nothing to count.
        ASSERT_FALSE(seen.empty());
        for (const auto& [tag, count] : seen) EXPECT_EQ(count, 1) << tag;
    }
}

TEST(ResMenus, SeparatorsStandOnlyBetweenGroups) {
    restest::Tables tables;
    for (long bar : Bars()) {
        SCOPED_TRACE(bar);
        std::vector<Line> lines = BarLines(bar);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            SCOPED_TRACE(i);
            if (!(l.flags & MI_SEPARATOR)) {
                EXPECT_FALSE(l.text.empty());
                // A menu or submenu never stands empty.
                if (l.depth == 0 || l.tag == 0) {
                    // Walk lists a line's children before its next sibling, so the first item of a
                    // menu must be the very next line, one level deeper. A text line with tag 0
                    // has to be a submenu by this rule. The ASSERT keeps the index below in range.
                    ASSERT_LT(i + 1, lines.size());
                    EXPECT_EQ(lines[i + 1].depth, l.depth + 1);
                }
                continue;
            }
            // Depth 0 is the bar itself, where only titles may stand.
            EXPECT_GT(l.depth, 0);
            EXPECT_TRUE(l.text.empty());
            EXPECT_EQ(l.tag, 0);
            // Neither first nor last of its menu, nor next to another.
            ASSERT_GT(i, 0u);
            // Only a separator at the same depth counts as a neighbour. With depths 1, 2, 2, 1 the
            // last line follows a whole submenu, so the line before it is deeper and passes both
            // checks.
            EXPECT_FALSE(lines[i - 1].depth == l.depth && (lines[i - 1].flags & MI_SEPARATOR));
            EXPECT_FALSE(lines[i - 1].depth < l.depth) << "first of its menu";
            // Moves to the next line that is not deeper. If that line has a smaller depth, the
            // menu ended with this separator; if there is no such line, the bar did.
            size_t next = i + 1;
            while (next < lines.size() && lines[next].depth > l.depth) ++next;
            ASSERT_LT(next, lines.size()) << "last of the bar";
            EXPECT_EQ(lines[next].depth, l.depth) << "last of its menu";
            EXPECT_FALSE(lines[next].flags & MI_SEPARATOR);
        }
    }
}

TEST(ResMenus, ShortBarsHoldFullBarCommandsAndTwinsOfTheirOwn) {
    restest::Tables tables;
    struct Case {
        long short_bar, full_bar;
        std::set<long> own;  // ids only the short bar has
    };
    const Case cases[] = {
        {MENU_BAR_TASK_SHORT, MENU_BAR_TASK, {CMD_TASK_SHORT_DELETE}},
        {MENU_BAR_PAGE_SHORT, MENU_BAR_PAGE,
         {CMD_PAGE_SHORT_DELETE, CMD_PAGE_SHORT_ELEMENT_MENU, CMD_PAGE_SHORT_FORMAT_MENU}},
        {MENU_BAR_SITEBOX_SHORT, MENU_BAR_SITEBOX,
         {CMD_SITEBOX_SHORT_CLOSE, CMD_SITEBOX_SHORT_DELETE, CMD_SITEBOX_SHORT_HELP_SUPPORT, CMD_SITEBOX_SHORT_PREFS}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.short_bar);
        std::set<long> full = Ids(c.full_bar);
        // Checked in both directions: every id of the short bar is either on the full bar or
        // listed as its own, and every listed id is really on the short bar and missing from the
        // full one. Adding an item to a short bar alone therefore means adding its id to the list.
        for (long id : Ids(c.short_bar)) EXPECT_TRUE(full.count(id) || c.own.count(id)) << id;
        for (long id : c.own) {
            EXPECT_TRUE(Ids(c.short_bar).count(id)) << id;
            EXPECT_FALSE(full.count(id)) << id;
        }
    }
    // A short bar's own id stands for a full bar's item of the same text.
    struct Twin {
        long short_bar, short_id, full_bar, full_id;
    };
    // CMD_SITEBOX_SHORT_PREFS is the one own id without a pair here;
    // ItemsReadAsWrittenWhereTwinsDiffer checks its text instead.
    const Twin twins[] = {
        {MENU_BAR_TASK_SHORT, CMD_TASK_SHORT_DELETE, MENU_BAR_TASK, CMD_TASK_DELETE},
        {MENU_BAR_PAGE_SHORT, CMD_PAGE_SHORT_DELETE, MENU_BAR_PAGE, CMD_PAGE_DELETE},
        {MENU_BAR_SITEBOX_SHORT, CMD_SITEBOX_SHORT_CLOSE, MENU_BAR_SITEBOX, CMD_SITEBOX_CLOSE},
        {MENU_BAR_SITEBOX_SHORT, CMD_SITEBOX_SHORT_DELETE, MENU_BAR_SITEBOX, CMD_SITEBOX_DELETE},
        {MENU_BAR_SITEBOX_SHORT, CMD_SITEBOX_SHORT_HELP_SUPPORT, MENU_BAR_SITEBOX, CMD_SITEBOX_HELP_SUPPORT},
        {MENU_BAR_PAGE_SHORT, CMD_PAGE_SHORT_ELEMENT_MENU, MENU_BAR_PAGE, CMD_PAGE_ELEMENT_MENU},
        {MENU_BAR_PAGE_SHORT, CMD_PAGE_SHORT_FORMAT_MENU, MENU_BAR_PAGE, CMD_PAGE_FORMAT_MENU},
    };
    // An absent id reads as "(none)". The loop above has already shown that each short id is on
    // its bar, so a missing full id makes the two texts differ.
    auto text = [](long bar, long id) {
        for (const Line& l : BarLines(bar))
            if (l.tag == id) return l.text;
        return std::string("(none)");
    };
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.short_id);
        EXPECT_EQ(text(t.short_bar, t.short_id), text(t.full_bar, t.full_id));
    }
}

TEST(ResMenus, ItemsReadAsWrittenWhereTwinsDiffer) {
    restest::Tables tables;
    struct Case {
        long bar, tag;
        std::string text;
    };
    // Texts must match to the character, with their '&', dots and padding. The bar is part of each
    // case because one id can read differently on two bars: CMD_TASK_PREFS_GENERAL is
    // "&General..." on the full task bar and "&Preferences..." on the short one.
    const Case cases[] = {
        {MENU_BAR_TASK, CMD_TASK_HELP_SEARCH, "&SearchForHelp..."},
        {MENU_BAR_TASK_SHORT, CMD_TASK_HELP_SEARCH, "&Search For Help On..."},
        {MENU_BAR_TASK, CMD_TASK_PREFS_GENERAL, "&General..."},
        {MENU_BAR_TASK_SHORT, CMD_TASK_PREFS_GENERAL, "&Preferences..."},
        {MENU_BAR_PAGE, CMD_PAGE_PREFS_GENERAL, "&General..."},
        {MENU_BAR_PAGE_SHORT, CMD_PAGE_PREFS_GENERAL, "&Preferences..."},
        {MENU_BAR_SITEBOX_SHORT, CMD_SITEBOX_SHORT_PREFS, "&Preferences..."},
        {MENU_BAR_TASK, CMD_TASK_POST_COST, "P&OST Cost.."},
        {MENU_BAR_PAGE, CMD_PAGE_FIND, "&Find / Replace...      Shift+Ctrl+F"},
        {MENU_BAR_PAGE, CMD_PAGE_STYLE_SHEET, "&Style Sheet... Ctrl+T"},
        {MENU_BAR_PAGE, CMD_PAGE_PLAIN, "&Plain  Shift+Ctrl+T"},
        {MENU_BAR_PAGE_SHORT, CMD_PAGE_FIXED_PITCH, "Fi&xed Pitch    Shift+Ctrl+J"},
        {MENU_BAR_SITEBOX, CMD_SITEBOX_HELP_EXAMPLES, "Exampl&es..."},
        {MENU_BAR_SITEBOX, CMD_SITEBOX_CLEAN_UP, "Clean Up        Ctrl+W"},
        {MENU_BAR_SOURCE, CMD_SAVE, "&Save As..."},
        {MENU_BAR_PAGE, CMD_SAVE, "&Save   Ctrl+S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Stays "(none)" when the bar lacks the id, so a missing item fails with a readable
        // message.
        std::string found = "(none)";
        for (const Line& l : BarLines(c.bar))
            if (l.tag == c.tag) found = l.text;
        EXPECT_EQ(found, c.text);
    }
}

TEST(ResMenus, OnlyTheSourceWindowsCutPasteAndClearStandGreyed) {
    restest::Tables tables;
    const std::set<long> greyed = {CMD_CUT, CMD_PASTE, CMD_SOURCE_CLEAR};
    for (long bar : Bars()) {
        SCOPED_TRACE(bar);
        for (const Line& l : BarLines(bar)) {
            // The bar decides along with the id: CMD_CUT must be greyed on the source bar and
            // enabled on any other bar that has it. Comparing with want catches a missing grey
            // flag as well as an extra one.
            bool want = bar == MENU_BAR_SOURCE && greyed.count(l.tag);
            EXPECT_EQ(bool(l.flags & MI_DISABLED), want) << l.tag;
        }
    }
    std::vector<long> source;
    for (const Line& l : BarCommands(MENU_BAR_SOURCE)) source.push_back(l.tag);
    // The full list fixes the order and number of the source bar's commands, so a new item there
    // must be added here too.
    EXPECT_EQ(source,
              (std::vector<long>{CMD_SAVE, CMD_SOURCE_CLOSE, CMD_CUT, CMD_COPY, CMD_PASTE, CMD_SOURCE_CLEAR}));
}

TEST(ResMenus, ShowBorderItemReadsTheShowBorderString) {
    restest::Tables tables;
    char show[64], hide[64];
    // Both buffers start uninitialised, so a string that fails to load must end the test before
    // they are compared.
    ASSERT_NE(xvt_res_get_str(STR_SHOW_BORDER, show, sizeof show), nullptr);
    ASSERT_NE(xvt_res_get_str(STR_HIDE_BORDER, hide, sizeof hide), nullptr);
    std::string item;
    for (const Line& l : BarLines(MENU_BAR_PAGE))
        if (l.tag == CMD_PAGE_BORDER) item = l.text;
    EXPECT_EQ(item, show);
    // If the two strings were equal, the check above could not tell which of them the item shows.
    EXPECT_STRNE(show, hide);
}

namespace {

std::vector<long> g_commands;

// The window argument is ignored, so commands from every window using this handler land in one
// list, in order of arrival.
long Recorder(WINDOW, EVENT* ev) {
    if (ev->type == E_COMMAND) g_commands.push_back(ev->v.cmd.tag);
    return 0;
}

// Opens a document window with the given bar and brings it to the front. The pending events are
// run before returning, so the raise has taken effect when the caller begins to choose items;
// kittest::choose takes only an id and no window.
WINDOW Child(kittest::App& app, long bar) {
    RCT r{10, 10, 300, 400};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "child", bar, app.task(), 0, 0, Recorder, 0);
    xvt_vobj_raise(win);
    app.run_pending();
    return win;
}

}  // namespace

TEST(ResMenus, EveryItemChosenSendsItsCommandToItsWindow) {
    restest::Tables tables;
    struct Case {
        long bar;
        bool task;  // the task window's own bar
    };
    const Case cases[] = {
        {MENU_BAR_TASK, true},     {MENU_BAR_TASK_SHORT, true},     {MENU_BAR_PAGE, false},
        {MENU_BAR_PAGE_SHORT, false}, {MENU_BAR_SITEBOX, false},    {MENU_BAR_SITEBOX_SHORT, false},
        {MENU_BAR_SOURCE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        // The list is global and outlives the App of the previous case.
        g_commands.clear();
        // Recorder goes to the task window only when its own bar is under test. In the other cases
        // only the child window records, so a command that went to the task window would be
        // missing from the list.
        kittest::App app(c.task ? Recorder : nullptr);
        WINDOW owner = app.task();
        if (c.task) {
            // The tree from xvt_res_get_menu belongs to the caller, who frees it once it has been
            // set on the window.
            MENU_ITEM* tree = xvt_res_get_menu(c.bar);
            xvt_menu_set_tree(owner, tree);
            xvt_res_free_menu_tree(tree);
        } else {
            owner = Child(app, c.bar);
        }
        app.run_pending();
        // The choices below act on the bar now shown, so with another owner they would test the
        // wrong menus.
        ASSERT_EQ(kittest::shown_menu_owner(), owner);
        EXPECT_EQ(kittest::menu_bar(owner), c.bar);
        std::vector<long> chosen;
        for (const Line& l : BarCommands(c.bar)) {
            // A greyed item must refuse to be chosen. It is also left out of chosen, so the
            // comparison at the end fails if its command was sent anyway.
            if (l.flags & MI_DISABLED) {
                EXPECT_FALSE(kittest::choose(l.tag)) << l.tag;
                continue;
            }
            EXPECT_EQ(kittest::shown_menu_text(l.tag), l.text);
            EXPECT_TRUE(kittest::choose(l.tag)) << l.tag;
            app.run_pending();
            chosen.push_back(l.tag);
        }
        // Equal lists mean that each enabled item sent its own id once, in the order chosen, and
        // nothing else arrived.
        EXPECT_EQ(g_commands, chosen);
    }
}

TEST(ResMenus, ElementAndFormatMenusGreyWholeByTheirIds) {
    restest::Tables tables;
    struct Case {
        long bar, menu, inside, outside;
    };
    // For each menu, inside is an item that must grey with it and outside is one that must stay
    // usable. The short page bar has menu ids of its own, so it needs its own cases.
    const Case cases[] = {
        {MENU_BAR_PAGE, CMD_PAGE_ELEMENT_MENU, CMD_PAGE_GET_ATTRIBUTE, CMD_PAGE_EXIT_FORMAT},
        {MENU_BAR_PAGE, CMD_PAGE_FORMAT_MENU, CMD_PAGE_BOLD, CMD_PAGE_GET_ATTRIBUTE},
        {MENU_BAR_PAGE, CMD_PAGE_FORMAT_MENU, CMD_PAGE_HEADING_1, CMD_PAGE_UNLINK},
        {MENU_BAR_PAGE_SHORT, CMD_PAGE_SHORT_ELEMENT_MENU, CMD_PAGE_LINE_BREAK, CMD_PAGE_PLAIN},
        {MENU_BAR_PAGE_SHORT, CMD_PAGE_SHORT_FORMAT_MENU, CMD_PAGE_PLAIN, CMD_PAGE_LINE_BREAK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        g_commands.clear();
        kittest::App app;
        WINDOW win = Child(app, c.bar);
        // Only the menu's id is disabled here, never the item's, so a refusal to choose inside
        // comes from the menu above it.
        xvt_menu_set_item_enabled(win, c.menu, FALSE);
        EXPECT_FALSE(kittest::choose(c.inside));
        EXPECT_TRUE(kittest::choose(c.outside));
        xvt_menu_set_item_enabled(win, c.menu, TRUE);
        EXPECT_TRUE(kittest::choose(c.inside));
        app.run_pending();
        // The refused first choice leaves no trace. With the Format menu greyed, CMD_PAGE_BOLD is
        // refused, CMD_PAGE_GET_ATTRIBUTE is sent, and CMD_PAGE_BOLD goes through after the menu
        // is enabled again, giving those two in that order.
        EXPECT_EQ(g_commands, (std::vector<long>{c.outside, c.inside}));
    }
}
