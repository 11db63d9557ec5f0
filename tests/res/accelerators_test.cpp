/*
 * Checks the registered accelerator table in three ways: against itself for repeated keys, against
 * the texts and commands of the menu bars, and by pressing keys in a live window. Each test first
 * makes a restest::Tables, which registers the resources and clears them when it goes out of
 * scope, so Table() and the bar walkers depend on it. A menu text goes through ItemShortcut and
 * ParseShortcut to become a key with modifiers, and Find looks that pair up. The last test reads
 * what its window received from two vectors that Recorder fills.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/menus.h"
#include "tests/res/tables.h"

namespace {

using restest::BarCommands;
using restest::Bars;
using restest::Line;

// Throws instead of using ASSERT_NE, because a gtest ASSERT_ macro can only leave a function that
// returns void.
const KitAccelRes& Table() {
    const KitAccelRes* table = KitResAccelerators(KIT_ACCEL_TABLE);
    if (!table) throw std::runtime_error("no accelerator table");
    return *table;
}

// The key of a shortcut text such as "Shift+Ctrl+F" or "Shift+Return".
bool ParseShortcut(const std::string& text, KIT_ACCEL* key) {
    std::stringstream parts(text);
    std::string part;
    std::vector<std::string> names;
    while (std::getline(parts, part, '+')) names.push_back(part);
    // A single name has no modifier and is no shortcut: the last word of "&Save As..." gives one
    // part and stops here.
    if (names.size() < 2) return false;
    key->modifiers = 0;
    // For "Shift+Ctrl+F" the loop takes "Shift" and "Ctrl" and leaves "F" for the key. The bits
    // are or-ed, so the order of the modifiers does not matter. An unknown name returns false with
    // key->modifiers already partly set, so callers must not use the key then.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        if (names[i] == "Ctrl") key->modifiers |= ACCEL_CTRL;
        else if (names[i] == "Shift") key->modifiers |= ACCEL_SHIFT;
        else if (names[i] == "Alt") key->modifiers |= ACCEL_ALT;
        else return false;
    }
    // A one-character key has its own character code, so "F" gives 70. Lower case letters are
    // refused.
    const std::string& name = names.back();
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        key->key = name[0];
    else if (name == "Return") key->key = K_ENTER;
    else return false;
    return true;
}

// The shortcut text at the end of an item's text, after a blank.
bool ItemShortcut(const std::string& text, KIT_ACCEL* key) {
    // The search runs from the end, so any padding between label and shortcut is skipped: "&Style
    // Sheet... Ctrl+T" leaves "Ctrl+T".
    size_t blank = text.rfind(' ');
    return blank != std::string::npos && ParseShortcut(text.substr(blank + 1), key);
}

// Modifiers are compared whole, so a search for Ctrl+T does not stop at Shift+Ctrl+T. The result
// points into the table itself.
const KIT_ACCEL* Find(int key, int modifiers) {
    const KitAccelRes& t = Table();
    for (size_t i = 0; i < t.count; ++i)
        if (t.keys[i].key == key && t.keys[i].modifiers == modifiers) return &t.keys[i];
    return nullptr;
}

}  // namespace

TEST(ResAccelerators, EachKeyIsListedOnce) {
    restest::Tables tables;
    const KitAccelRes& t = Table();
    ASSERT_GT(t.count, 0u);
    // Key and modifiers together identify an entry, so one key may appear again with other
    // modifiers. On a repeated pair insert reports false.
    std::set<std::pair<int, int>> keys;
    for (size_t i = 0; i < t.count; ++i)
        EXPECT_TRUE(keys.insert({t.keys[i].key, t.keys[i].modifiers}).second)
            << "key " << t.keys[i].key << " modifiers " << t.keys[i].modifiers;
}

TEST(ResAccelerators, ShortcutTextsNameTheKeysThatGiveTheirCommands) {
    restest::Tables tables;
    // The task and Sitebox windows' New Page items show Ctrl+N, whose one
    // entry gives the page window's id; their dispatchers take it as theirs.
    const std::map<long, long> given_as = {{CMD_TASK_NEW_PAGE, CMD_NEW_PAGE}, {CMD_SITEBOX_NEW_PAGE, CMD_NEW_PAGE}};
    std::set<long> shown;
    for (long bar : Bars()) {
        SCOPED_TRACE(bar);
        for (const Line& l : BarCommands(bar)) {
            KIT_ACCEL key;
            if (!ItemShortcut(l.text, &key)) continue;
            shown.insert(l.tag);
            const KIT_ACCEL* entry = Find(key.key, key.modifiers);
            // This has to be an ASSERT, since the entry is dereferenced just below.
            ASSERT_NE(entry, nullptr) << l.text;
            auto alias = given_as.find(l.tag);
            EXPECT_EQ(entry->tag, alias == given_as.end() ? l.tag : alias->second) << l.text;
        }
    }
    // The texts were read: a sample of each form.
    for (long tag : {CMD_TASK_NEW_PAGE, CMD_SITEBOX_NEW_PAGE, CMD_PAGE_FIND, CMD_PAGE_LINE_BREAK, CMD_SITEBOX_CLEAN_UP,
                     CMD_PAGE_STYLE_SHEET, CMD_PAGE_PLAIN, CMD_PAGE_UNDO, CMD_PAGE_STOP})
        EXPECT_TRUE(shown.count(tag)) << tag;
}

TEST(ResAccelerators, EveryKeyGivesAMenuCommandOrTheHelpViewers) {
    restest::Tables tables;
    std::set<long> items;
    for (long bar : Bars())
        for (const Line& l : BarCommands(bar)) items.insert(l.tag);
    // Ctrl+Delete gives a command no window takes; Alt+F1 and Ctrl+F1 are
    // the help viewer's.
    const std::set<long> not_items = {CMD_DELETE_WORD, CMD_HELP_CTRL_F1, CMD_HELP_ALT_F1};
    const KitAccelRes& t = Table();
    for (size_t i = 0; i < t.count; ++i) {
        long tag = t.keys[i].tag;
        // Comparing the two truth values for inequality asks that exactly one holds. A tag on no
        // bar and not among the exceptions fails, and so does an exception that has become a menu
        // item.
        EXPECT_NE(items.count(tag) > 0, not_items.count(tag) > 0) << tag;
    }
}

namespace {

std::vector<long> g_commands;
std::vector<int> g_chars;

// Characters are kept apart from commands, so a test can tell a key that was turned into a command
// from one that was handed on as typing.
long Recorder(WINDOW, EVENT* ev) {
    if (ev->type == E_COMMAND) g_commands.push_back(ev->v.cmd.tag);
    if (ev->type == E_CHAR) g_chars.push_back(ev->v.chr.ch);
    return 0;
}

}  // namespace

TEST(ResAccelerators, KeysPressedReachTheActiveWindowAsCommands) {
    restest::Tables tables;
    kittest::App app;
    RCT r{10, 10, 300, 400};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "Page", MENU_BAR_PAGE, app.task(), 0, 0, Recorder, 0);
    xvt_vobj_raise(win);
    app.run_pending();
    struct Case {
        int qt_key;
        Qt::KeyboardModifiers modifiers;
        long tag;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // The last case shows that a command need not stand on a menu bar to be sent: CMD_DELETE_WORD
    // is on none of them.
    const Case cases[] = {
        {Qt::Key_N, ctrl, CMD_NEW_PAGE},                {Qt::Key_N, ctrl | shift, CMD_NEW_SITEBOX},
        {Qt::Key_Delete, shift, CMD_CUT},               {Qt::Key_Insert, ctrl, CMD_COPY},
        {Qt::Key_Insert, shift, CMD_PASTE},             {Qt::Key_Backspace, alt, CMD_PAGE_UNDO},
        {Qt::Key_Return, shift, CMD_PAGE_LINE_BREAK},   {Qt::Key_M, ctrl, CMD_PAGE_EXIT_FORMAT},
        {Qt::Key_T, ctrl | shift, CMD_PAGE_PLAIN},      {Qt::Key_T, ctrl, CMD_PAGE_STYLE_SHEET},
        {Qt::Key_1, ctrl, CMD_PAGE_HEADING_1},          {Qt::Key_6, ctrl, CMD_PAGE_HEADING_6},
        {Qt::Key_W, ctrl, CMD_SITEBOX_CLEAN_UP},        {Qt::Key_H, ctrl | shift, CMD_PAGE_HOTLIST},
        {Qt::Key_Delete, ctrl, CMD_DELETE_WORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        g_commands.clear();
        g_chars.clear();
        kittest::press_key(win, c.qt_key, c.modifiers);
        app.run_pending();
        // Comparing the whole vector also catches a command sent twice, and the empty character
        // list shows that the key was not delivered as typing as well.
        EXPECT_EQ(g_commands, (std::vector<long>{c.tag}));
        EXPECT_TRUE(g_chars.empty());
    }
    // Modifiers match exactly: Ctrl+Shift+W is a key for the window.
    g_commands.clear();
    kittest::press_key(win, Qt::Key_W, ctrl | shift);
    app.run_pending();
    EXPECT_TRUE(g_commands.empty());
}
