// Menu bars.  Every window owns its menu bar (from its definition's menu bar
// id, or set by the program); the task window shows the bar of the active
// MDI child, or its own when no child is active or the child has none.
// Choosing an item sends E_COMMAND{tag} to the window that owns the bar.
// Changes show at once; items are found by tag anywhere in the bar.
#pragma once
#include <string>

#include "kit/types.h"

constexpr long MI_SEPARATOR = 0x1;
constexpr long MI_DISABLED = 0x2;   // shown greyed; the user cannot choose it
constexpr long MI_CHECKABLE = 0x4;
constexpr long MI_CHECKED = 0x8;

struct MENU_ITEM {
    long tag;          // the command id; 0 for a submenu
    char* text;        // null for a separator and for the end record
    long flags;        // MI_*
    MENU_ITEM* child;  // a submenu's items, or null
};

// Gives the window a copy of the tree as its menu bar; a null tree leaves
// the window as it was.
void xvt_menu_set_tree(WINDOW win, const MENU_ITEM* tree);
// A copy of the window's menu bar (free it with xvt_res_free_menu_tree), or
// null when it has none.
MENU_ITEM* xvt_menu_get_tree(WINDOW win);
void xvt_menu_set_item_enabled(WINDOW win, long tag, BOOLEAN enabled);
void xvt_menu_set_item_checked(WINDOW win, long tag, BOOLEAN checked);
// The item's text (at most 255 bytes are kept).
void xvt_menu_set_item_title(WINDOW win, long tag, const char* text);
// Changes already show; the call remains for programs that batch them.
void xvt_menu_update(WINDOW win);

// Inside the kit and for its test driver.
// The window's menu bar from the resource (nothing when there is none).
void KitMenuSetBar(WINDOW win, long res_id);
// The resource id the window's bar came from (0 when it has none or it was
// set from a tree of unknown origin).
long KitMenuBarId(WINDOW win);
// An item of the window's bar: false when it has none with the tag.
struct KitMenuState {
    std::string text;
    long flags;
};
bool KitMenuItem(WINDOW win, long tag, KitMenuState* item);
// Shows the bar of the window that should show now (after activation
// changes and destruction).
void KitMenuRefresh();
// The window whose bar the task window shows, or null.
WINDOW KitMenuShownOwner();
// The text the shown bar gives the item, and choosing it as the user does:
// false when the shown bar has no such item or it is greyed.
bool KitMenuShownText(long tag, std::string* text);
bool KitMenuChoose(long tag);
void KitMenuForget(WINDOW win);
// The tag of an item of the shown bar; false for an action that is none.
class QAction;
bool KitMenuActionTag(const QAction* action, long* tag);
// The shown bar's item with the tag, or null.
QAction* KitMenuShownAction(long tag);
