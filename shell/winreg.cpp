#include "shell/winreg.h"

#include <algorithm>
#include <vector>

#include "kit/cursor.h"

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
