// The program's resource tables, registered for one test and cleared after,
// with ways to walk a menu bar as the kit hands it out.
#pragma once
#include <string>
#include <vector>

#include "kit/xvt.h"
#include "res/menus.h"
#include "res/resources.h"
#include "res/toolbars.h"

namespace restest {

struct Tables {
    Tables() { ResRegisterAll(); }
    ~Tables() {
        KitResClearStrings();
        KitResClearMenus();
        KitResClearAccelerators();
        KitResClearToolbars();
        KitResClearWindows();
        KitResClearPictures();
    }
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;
};

// The bars, full and short, and the windows they belong to.
inline const std::vector<long>& Bars() {
    static const std::vector<long> bars = {
        MENU_BAR_TASK, MENU_BAR_TASK_SHORT, MENU_BAR_PAGE, MENU_BAR_PAGE_SHORT, MENU_BAR_SITEBOX,
        MENU_BAR_SITEBOX_SHORT, MENU_BAR_SOURCE,
    };
    return bars;
}

// One line of a bar as the kit's tree holds it.
struct Line {
    int depth;
    long tag;
    std::string text;
    long flags;
    bool submenu;
};

inline void Walk(const MENU_ITEM* items, int depth, std::vector<Line>& out) {
    for (const MENU_ITEM* m = items; m && (m->text || m->flags || m->tag); ++m) {
        out.push_back(Line{depth, m->tag, m->text ? m->text : "", m->flags, m->child != nullptr});
        Walk(m->child, depth + 1, out);
    }
}

// Every line of the bar in order, menus and submenus included; empty when
// the bar is not registered.
inline std::vector<Line> BarLines(long bar) {
    std::vector<Line> out;
    MENU_ITEM* tree = xvt_res_get_menu(bar);
    Walk(tree, 0, out);
    if (tree) xvt_res_free_menu_tree(tree);
    return out;
}

// The commands of the bar: lines with a tag and no items below them.
inline std::vector<Line> BarCommands(long bar) {
    std::vector<Line> out;
    for (const Line& l : BarLines(bar))
        if (l.tag != 0 && !l.submenu) out.push_back(l);
    return out;
}

}  // namespace restest
