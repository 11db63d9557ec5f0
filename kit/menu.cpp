/*
 * Keeps a menu tree for each window and builds Qt actions for just one of them, the window whose
 * bar the task window shows. Resource outlines and program trees are both turned into MenuNode
 * trees, which are the lasting state; the actions are made from them and thrown away when another
 * bar is shown. Changes go to the nodes first and are then copied to the live actions if that
 * window is shown. A chosen action travels the other way, as a command event to the window that
 * owned the bar when it was built.
 */
#include "kit/menu.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <cstring>
#include <map>
#include <vector>

#include "kit/attr.h"
#include "kit/help.h"
#include "kit/object.h"
#include "kit/res.h"
#include "kit/task.h"
#include "kit/text.h"

namespace {

constexpr size_t TITLE_MAX = 255;

struct MenuNode {
    long tag = 0;
    std::string text;
    long flags = 0;
    std::vector<MenuNode> children;
};

// Hangs on the window's object as its menu part, so replacing that part frees the old items.
struct KitMenuBar : KitPart {
    long res_id = 0;
    std::vector<MenuNode> items;
};

// Trees handed out by xvt_res_get_menu, with the resource each came from,
// so that a window given one knows its bar's id.
std::map<const MENU_ITEM*, long> g_tree_ids;

WINDOW g_shown = NULL_WIN;
// What the task window's menu bar is built of now; it goes on the next build
// (later, since a build may come from inside one of these actions).
std::vector<QPointer<QObject>> g_built;
// A multimap, because several items may share a tag; items with tag 0 are not entered and cannot
// be found here.
std::multimap<long, QPointer<QAction>> g_actions;

KitMenuBar* BarOf(WINDOW win) {
    KitObject* obj = KitObjectFind(win);
    // A dying window counts as having no bar, so Wanted passes over it while it is being
    // destroyed.
    return obj && !obj->dying ? dynamic_cast<KitMenuBar*>(obj->menu.get()) : nullptr;
}

std::vector<MenuNode> FromLines(const KitMenuRes& res) {
    std::vector<MenuNode> root;
    // The open lists of the outline, by depth.
    std::vector<std::vector<MenuNode>*> open = {&root};
    for (size_t i = 0; i < res.count; ++i) {
        const KIT_MENU_LINE& line = res.lines[i];
        // A line deeper than one below the last belongs to the last.
        size_t depth = std::min(static_cast<size_t>(std::max(line.depth, 0)), open.size() - 1);
        // Dropping the deeper lists before the push also keeps the pointers valid: a push may move
        // the nodes of this list, and with them the child lists that deeper entries point to.
        // Depths 0, 1, 3 put the third line at depth 2, under the second; the root list stays open
        // throughout.
        open.resize(depth + 1);
        std::vector<MenuNode>* list = open.back();
        list->push_back(MenuNode{line.tag, line.text ? line.text : "", line.flags, {}});
        open.push_back(&list->back().children);
    }
    return root;
}

std::vector<MenuNode> FromTree(const MENU_ITEM* tree) {
    std::vector<MenuNode> out;
    // The tree ends at a record with no text, flags or tag; a null child ends the recursion with
    // an empty list.
    for (const MENU_ITEM* m = tree; m && (m->text || m->flags || m->tag); ++m)
        out.push_back(MenuNode{m->tag, m->text ? m->text : "", m->flags, FromTree(m->child)});
    return out;
}

MENU_ITEM* ToTree(const std::vector<MenuNode>& nodes) {
    // The extra record is zeroed by the parentheses and serves as the end mark that FromTree and
    // FreeTree look for.
    auto* out = new MENU_ITEM[nodes.size() + 1]();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const MenuNode& n = nodes[i];
        out[i].tag = n.tag;
        out[i].flags = n.flags;
        // A separator keeps a null text; its flag alone stops it from being read as the end
        // record.
        if (!(n.flags & MI_SEPARATOR)) {
            out[i].text = new char[n.text.size() + 1];
            std::memcpy(out[i].text, n.text.c_str(), n.text.size() + 1);
        }
        out[i].child = n.children.empty() ? nullptr : ToTree(n.children);
    }
    return out;
}

void FreeTree(MENU_ITEM* tree) {
    if (!tree) return;
    for (MENU_ITEM* m = tree; m->text || m->flags || m->tag; ++m) {
        delete[] m->text;
        FreeTree(m->child);
    }
    delete[] tree;
}

// Every item with the tag, and whether each one's submenus are all enabled.
template <class Visit>
void EachItem(std::vector<MenuNode>& nodes, long tag, bool reachable, Visit visit) {
    for (MenuNode& n : nodes) {
        if (n.tag == tag && tag != 0) visit(n, reachable);
        // Reachable speaks of the menus above an item, not the item itself: under a disabled File
        // menu, an enabled Open is visited with false. Visitors must not add or remove nodes, as
        // the vectors are being walked.
        EachItem(n.children, tag, reachable && !(n.flags & MI_DISABLED), visit);
    }
}

void SendCommand(WINDOW owner, long tag) {
    // The owner may have been destroyed since the action was built.
    if (!KitObjectFind(owner)) return;
    Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    EVENT ev{};
    ev.type = E_COMMAND;
    ev.v.cmd.tag = tag;
    ev.v.cmd.shift = (mods & Qt::ShiftModifier) ? TRUE : FALSE;
    ev.v.cmd.control = (mods & Qt::ControlModifier) ? TRUE : FALSE;
    KitHelpDeliver(owner, ev);
}

void ShowState(QAction* action, const MenuNode& n) {
    action->setEnabled(!(n.flags & MI_DISABLED));
    // MI_CHECKED alone is enough to make an action checkable, since Qt ignores a check mark on one
    // that is not.
    if (n.flags & (MI_CHECKABLE | MI_CHECKED)) {
        action->setCheckable(true);
        action->setChecked(n.flags & MI_CHECKED);
    }
}

void AddItem(QWidget* into, const MenuNode& n, WINDOW owner) {
    auto* action = new QAction(KitTextToQt(n.text.c_str()));
    // The action has no parent, and neither addAction nor setMenu takes ownership, so Build can
    // free actions and submenus only through this list.
    g_built.push_back(action);
    if (n.flags & MI_SEPARATOR) {
        action->setSeparator(true);
    } else if (!n.children.empty()) {
        auto* menu = new QMenu;
        g_built.push_back(menu);
        for (const MenuNode& c : n.children) AddItem(menu, c, owner);
        action->setMenu(menu);
    } else {
        // The tag is copied, as the node may be gone by the time the action fires.
        long tag = n.tag;
        // Qt has toggled a checkable item already: the check mark is the
        // program's to set, so it goes back before the program hears of it.
        QObject::connect(action, &QAction::triggered, action, [action, owner, tag] {
            if (action->isCheckable()) action->setChecked(!action->isChecked());
            SendCommand(owner, tag);
        });
    }
    ShowState(action, n);
    if (n.tag != 0) g_actions.insert({n.tag, action});
    into->addAction(action);
}

WINDOW TaskWindow() { return reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW)); }

WINDOW Wanted() {
    WINDOW child = KitTaskActiveChild();
    // A child without a bar falls through to the task window's own.
    if (child && BarOf(child)) return child;
    WINDOW task = TaskWindow();
    return BarOf(task) ? task : NULL_WIN;
}

void Build(WINDOW owner) {
    // An action may still be inside its triggered signal here, so deleting it at once would pull
    // it from under Qt.
    for (QPointer<QObject>& o : g_built)
        if (o) o->deleteLater();
    g_built.clear();
    g_actions.clear();
    g_shown = owner;
    QMainWindow* main = KitTaskMainWindow();
    if (!main) return;
    KitMenuBar* bar = BarOf(owner);
    // The bar is made only once some window has one.
    if (!bar && !main->menuWidget()) return;
    // menuBar() creates the bar if there is none, which is why the test above asks menuWidget()
    // instead.
    QMenuBar* widget = main->menuBar();
    widget->setNativeMenuBar(false);
    widget->clear();
    if (!bar) {
        widget->hide();
        return;
    }
    for (const MenuNode& n : bar->items) AddItem(widget, n, owner);
    widget->show();
}

// Applies a change to the window's items, and to the bar shown when it is the window's.
template <class Change>
void ChangeItems(WINDOW win, long tag, Change change) {
    KitMenuBar* bar = BarOf(win);
    if (!bar) return;
    EachItem(bar->items, tag, true, [&](MenuNode& n, bool) {
        change(n);
        if (win != g_shown) return;
        auto range = g_actions.equal_range(tag);
        for (auto it = range.first; it != range.second; ++it)
            if (QAction* a = it->second) {
                a->setText(KitTextToQt(n.text.c_str()));
                ShowState(a, n);
            }
    });
}

void SetBar(WINDOW win, std::vector<MenuNode> items, long res_id) {
    KitObject* obj = KitObjectFind(win);
    if (!obj) return;
    auto bar = std::make_unique<KitMenuBar>();
    bar->res_id = res_id;
    bar->items = std::move(items);
    obj->menu = std::move(bar);
    // Wanted is asked after the new bar is in place: an active child that had none until now takes
    // over from the task window.
    if (win == g_shown || win == Wanted()) Build(Wanted());
}

}  // namespace

MENU_ITEM* xvt_res_get_menu(long id) {
    const KitMenuRes* res = KitResMenu(id);
    if (!res) return nullptr;
    MENU_ITEM* tree = ToTree(FromLines(*res));
    // Remembered by address, so the tree must be freed through xvt_res_free_menu_tree, which drops
    // the entry before the address can be used again.
    g_tree_ids[tree] = id;
    return tree;
}

void xvt_res_free_menu_tree(MENU_ITEM* tree) {
    g_tree_ids.erase(tree);
    FreeTree(tree);
}

void xvt_menu_set_tree(WINDOW win, const MENU_ITEM* tree) {
    if (!tree) return;
    auto it = g_tree_ids.find(tree);
    SetBar(win, FromTree(tree), it == g_tree_ids.end() ? 0 : it->second);
}

MENU_ITEM* xvt_menu_get_tree(WINDOW win) {
    KitMenuBar* bar = BarOf(win);
    // This copy is not entered in g_tree_ids, so setting it on a window gives that bar the id 0.
    return bar ? ToTree(bar->items) : nullptr;
}

void xvt_menu_set_item_enabled(WINDOW win, long tag, BOOLEAN enabled) {
    ChangeItems(win, tag, [enabled](MenuNode& n) { n.flags = enabled ? (n.flags & ~MI_DISABLED) : (n.flags | MI_DISABLED); });
}

void xvt_menu_set_item_checked(WINDOW win, long tag, BOOLEAN checked) {
    ChangeItems(win, tag, [checked](MenuNode& n) {
        // Unchecking also makes the item checkable, so it stays so with the mark off.
        n.flags |= MI_CHECKABLE;
        n.flags = checked ? (n.flags | MI_CHECKED) : (n.flags & ~MI_CHECKED);
    });
}

void xvt_menu_set_item_title(WINDOW win, long tag, const char* text) {
    // The cut counts bytes, not characters: a title of 300 bytes keeps its first 255, and a null
    // text gives an empty title.
    std::string title = text ? std::string(text, strnlen(text, TITLE_MAX)) : std::string();
    ChangeItems(win, tag, [&title](MenuNode& n) { n.text = title; });
}

void xvt_menu_update(WINDOW) {}

void KitMenuSetBar(WINDOW win, long res_id) {
    // An id of 0 or one with no resource leaves the present bar in place.
    if (const KitMenuRes* res = res_id ? KitResMenu(res_id) : nullptr) SetBar(win, FromLines(*res), res_id);
}

long KitMenuBarId(WINDOW win) {
    KitMenuBar* bar = BarOf(win);
    return bar ? bar->res_id : 0;
}

bool KitMenuItem(WINDOW win, long tag, KitMenuState* item) {
    KitMenuBar* bar = BarOf(win);
    bool found = false;
    if (bar)
        EachItem(bar->items, tag, true, [&](MenuNode& n, bool) {
            // The walk cannot be stopped early, so later items with the tag are skipped and the
            // first in menu order wins.
            if (found) return;
            found = true;
            if (item) *item = KitMenuState{n.text, n.flags};
        });
    return found;
}

void KitMenuRefresh() {
    WINDOW want = Wanted();
    // Only a change of owner rebuilds; SetBar handles a new bar for the same window itself.
    if (want != g_shown) Build(want);
}

bool KitMenuActionTag(const QAction* action, long* tag) {
    for (const auto& [t, a] : g_actions)
        if (a && a == action) {
            if (tag) *tag = t;
            return true;
        }
    return false;
}

QAction* KitMenuShownAction(long tag) {
    auto it = g_actions.find(tag);
    return it == g_actions.end() ? nullptr : it->second.data();
}

WINDOW KitMenuShownOwner() { return KitObjectFind(g_shown) ? g_shown : NULL_WIN; }

bool KitMenuShownText(long tag, std::string* text) {
    auto it = g_actions.find(tag);
    if (it == g_actions.end() || !it->second) return false;
    if (text) *text = KitTextFromQt(it->second->text());
    return true;
}

bool KitMenuChoose(long tag) {
    KitMenuBar* bar = BarOf(g_shown);
    if (!bar) return false;
    bool can = false;
    EachItem(bar->items, tag, true, [&](MenuNode& n, bool reachable) {
        // One item that is enabled, has no submenu and lies under enabled menus is enough.
        if (reachable && n.children.empty() && !(n.flags & (MI_DISABLED | MI_SEPARATOR))) can = true;
    });
    auto it = g_actions.find(tag);
    if (!can || it == g_actions.end() || !it->second) return false;
    // The handler runs inside trigger() and the program may replace the bar there, so neither bar
    // nor it may be used afterwards.
    it->second->trigger();
    return true;
}

void KitMenuForget(WINDOW win) {
    if (win != g_shown) return;
    g_shown = NULL_WIN;
    // Rebuilding at once drops the actions that still carry this window as their owner.
    Build(Wanted());
}
