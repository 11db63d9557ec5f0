#include "shell/winreg.h"

#include <algorithm>
#include <vector>

#include "kit/cursor.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "view/services.h"

namespace {

std::vector<WINDOW> g_pageWins;
std::vector<WINDOW> g_siteboxWins;

void Remove(std::vector<WINDOW>& list, WINDOW win) {
    auto it = std::find(list.begin(), list.end(), win);
    if (it != list.end()) list.erase(it);
}

bool Holds(const std::vector<WINDOW>& list, WINDOW win) {
    return std::find(list.begin(), list.end(), win) != list.end();
}

}  // namespace

void WinRegisterPageWin(WINDOW win) { g_pageWins.push_back(win); }

void WinRegisterSiteboxWin(WINDOW win) { g_siteboxWins.push_back(win); }

void WinUnregisterPageWin(WINDOW win) { Remove(g_pageWins, win); }

void WinUnregisterSiteboxWin(WINDOW win) { Remove(g_siteboxWins, win); }

bool WinIsRegistered(WINDOW win) { return win && (Holds(g_pageWins, win) || Holds(g_siteboxWins, win)); }

int WinCount() { return static_cast<int>(g_pageWins.size() + g_siteboxWins.size()); }

WINDOW* WinGetPageWins(int* count) {
    if (count) *count = static_cast<int>(g_pageWins.size());
    return g_pageWins.data();
}

// For now any trap the kit holds is released: no page window exists yet to
// say whose it is, and nothing else in the program traps the pointer.
void WinReleasePointer() { xvt_win_release_pointer(); }

void WinSetPageWinTitle(WINDOW win, const char* title) {
    if (win) xvt_vobj_set_title(win, title ? title : "");
}

void* WinFindAtPoint(void* record, PNT screenPoint) {
    auto* view = static_cast<PageView*>(record);
    if (view && view->tag == PAGEVIEW_TAG && view->window && xvt_win_is_at_point(view->window, screenPoint)) return view;
    for (WINDOW w = xvt_win_get_at_point(screenPoint); w; w = xvt_vobj_get_parent(w)) {
        if (!WinIsRegistered(w)) continue;
        return reinterpret_cast<void*>(xvt_vobj_get_data(w));
    }
    return nullptr;
}
