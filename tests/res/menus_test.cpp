#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "tests/res/tables.h"

namespace {

using restest::BarCommands;
using restest::BarLines;
using restest::Bars;
using restest::Line;

std::vector<std::string> Titles(long bar) {
    std::vector<std::string> out;
    for (const Line& l : BarLines(bar))
        if (l.depth == 0) out.push_back(l.text);
    return out;
}

// The letter after the one '&' of a text, lower case; 0 when there is none.
char Mnemonic(const std::string& text) {
    size_t at = text.find('&');
    return at == std::string::npos || at + 1 >= text.size() ? 0 : static_cast<char>(std::tolower(text[at + 1]));
}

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
        {1000, task},    {1239, task},    {1012, page},           {1291, page},
        {1031, sitebox}, {1313, sitebox}, {1119, {"&File", "&Edit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        std::vector<std::string> titles = Titles(c.bar);
        EXPECT_EQ(titles, c.titles);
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
                    ASSERT_LT(i + 1, lines.size());
                    EXPECT_EQ(lines[i + 1].depth, l.depth + 1);
                }
                continue;
            }
            EXPECT_GT(l.depth, 0);
            EXPECT_TRUE(l.text.empty());
            EXPECT_EQ(l.tag, 0);
            // Neither first nor last of its menu, nor next to another.
            ASSERT_GT(i, 0u);
            EXPECT_FALSE(lines[i - 1].depth == l.depth && (lines[i - 1].flags & MI_SEPARATOR));
            EXPECT_FALSE(lines[i - 1].depth < l.depth) << "first of its menu";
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
        {1239, 1000, {1073}},
        {1291, 1012, {1127, 1368, 1383}},
        {1313, 1031, {1318, 1143, 1526, 1278}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.short_bar);
        std::set<long> full = Ids(c.full_bar);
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
    const Twin twins[] = {
        {1239, 1073, 1000, 1280}, {1291, 1127, 1012, 1041}, {1313, 1318, 1031, 1038},
        {1313, 1143, 1031, 1072}, {1313, 1526, 1031, 1064}, {1291, 1368, 1012, 1106},
        {1291, 1383, 1012, 1015},
    };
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
    const Case cases[] = {
        {1000, 1203, "&SearchForHelp..."},
        {1239, 1203, "&Search For Help On..."},
        {1000, 1198, "&General..."},
        {1239, 1198, "&Preferences..."},
        {1012, 1016, "&General..."},
        {1291, 1016, "&Preferences..."},
        {1313, 1278, "&Preferences..."},
        {1000, 1263, "P&OST Cost.."},
        {1012, 1140, "&Find / Replace...      Shift+Ctrl+F"},
        {1012, 1075, "&Style Sheet... Ctrl+T"},
        {1012, 1068, "&Plain  Shift+Ctrl+T"},
        {1291, 1173, "Fi&xed Pitch    Shift+Ctrl+J"},
        {1031, 1058, "Exampl&es..."},
        {1031, 1076, "Clean Up        Ctrl+W"},
        {1119, 1084, "&Save As..."},
        {1012, 1084, "&Save   Ctrl+S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::string found = "(none)";
        for (const Line& l : BarLines(c.bar))
            if (l.tag == c.tag) found = l.text;
        EXPECT_EQ(found, c.text);
    }
}

TEST(ResMenus, OnlyTheSourceWindowsCutPasteAndClearStandGreyed) {
    restest::Tables tables;
    const std::set<long> greyed = {32027, 32029, 1120};
    for (long bar : Bars()) {
        SCOPED_TRACE(bar);
        for (const Line& l : BarLines(bar)) {
            bool want = bar == 1119 && greyed.count(l.tag);
            EXPECT_EQ(bool(l.flags & MI_DISABLED), want) << l.tag;
        }
    }
    std::vector<long> source;
    for (const Line& l : BarCommands(1119)) source.push_back(l.tag);
    EXPECT_EQ(source, (std::vector<long>{1084, 1049, 32027, 32028, 32029, 1120}));
}

TEST(ResMenus, ShowBorderItemReadsTheShowBorderString) {
    restest::Tables tables;
    char show[64], hide[64];
    ASSERT_NE(xvt_res_get_str(627, show, sizeof show), nullptr);
    ASSERT_NE(xvt_res_get_str(629, hide, sizeof hide), nullptr);
    std::string item;
    for (const Line& l : BarLines(1012))
        if (l.tag == 1157) item = l.text;
    EXPECT_EQ(item, show);
    EXPECT_STRNE(show, hide);
}

namespace {

std::vector<long> g_commands;

long Recorder(WINDOW, EVENT* ev) {
    if (ev->type == E_COMMAND) g_commands.push_back(ev->v.cmd.tag);
    return 0;
}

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
    const Case cases[] = {{1000, true}, {1239, true}, {1012, false}, {1291, false},
                          {1031, false}, {1313, false}, {1119, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        g_commands.clear();
        kittest::App app(c.task ? Recorder : nullptr);
        WINDOW owner = app.task();
        if (c.task) {
            MENU_ITEM* tree = xvt_res_get_menu(c.bar);
            xvt_menu_set_tree(owner, tree);
            xvt_res_free_menu_tree(tree);
        } else {
            owner = Child(app, c.bar);
        }
        app.run_pending();
        ASSERT_EQ(kittest::shown_menu_owner(), owner);
        EXPECT_EQ(kittest::menu_bar(owner), c.bar);
        std::vector<long> chosen;
        for (const Line& l : BarCommands(c.bar)) {
            if (l.flags & MI_DISABLED) {
                EXPECT_FALSE(kittest::choose(l.tag)) << l.tag;
                continue;
            }
            EXPECT_EQ(kittest::shown_menu_text(l.tag), l.text);
            EXPECT_TRUE(kittest::choose(l.tag)) << l.tag;
            app.run_pending();
            chosen.push_back(l.tag);
        }
        EXPECT_EQ(g_commands, chosen);
    }
}

TEST(ResMenus, ElementAndFormatMenusGreyWholeByTheirIds) {
    restest::Tables tables;
    struct Case {
        long bar, menu, inside, outside;
    };
    const Case cases[] = {
        {1012, 1106, 1237, 1234}, {1012, 1015, 1161, 1237}, {1012, 1015, 1025, 1180},
        {1291, 1368, 1110, 1068}, {1291, 1383, 1068, 1110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        g_commands.clear();
        kittest::App app;
        WINDOW win = Child(app, c.bar);
        xvt_menu_set_item_enabled(win, c.menu, FALSE);
        EXPECT_FALSE(kittest::choose(c.inside));
        EXPECT_TRUE(kittest::choose(c.outside));
        xvt_menu_set_item_enabled(win, c.menu, TRUE);
        EXPECT_TRUE(kittest::choose(c.inside));
        app.run_pending();
        EXPECT_EQ(g_commands, (std::vector<long>{c.outside, c.inside}));
    }
}
