#include "shell/winreg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "document/services.h"
#include "kit/app.h"
#include "kit/attr.h"
#include "kit/cursor.h"
#include "kit/menu.h"
#include "kit/res.h"
#include "kit/dwin.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "shell/requestwatch.h"
#include "sitebox/services.h"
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

// The menu bars of the two menu sets.
constexpr long PAGE_MENU_BAR = 1012, PAGE_SHORT_MENU_BAR = 1291;
constexpr long SITEBOX_MENU_BAR = 1031, SITEBOX_SHORT_MENU_BAR = 1313;
constexpr long TASK_MENU_BAR = 1000, TASK_SHORT_MENU_BAR = 1239;

// The record a Sitebox window carries as its data; null when it is not one.
SiteboxWin* SiteboxWinOf(WINDOW win) {
    auto* record = reinterpret_cast<SiteboxWin*>(xvt_vobj_get_data(win));
    return record && record->tag == SITEBOX_WIN_TAG ? record : nullptr;
}

// Every view of the window's history, from its first entry to its last.
template <typename Fn>
void ForEachHistoryView(PageView* view, Fn fn) {
    if (!view) return;
    while (view->historyBack) view = view->historyBack;
    for (; view; view = view->historyForward) fn(view);
}

// Destroys the first window of the list until it is empty.  Its destroy
// handler takes it off the list; one that does not is taken off here, so
// that the loop always ends.
void DestroyEach(std::vector<WINDOW>& list) {
    while (!list.empty()) {
        WINDOW first = list.front();
        xvt_vobj_destroy(first);
        xvt_app_process_pending_events();
        if (!list.empty() && list.front() == first) list.erase(list.begin());
    }
}

// Gives each window the bar of the resource; nothing when it cannot be loaded.
void SetMenuBars(const std::vector<WINDOW>& windows, long resId) {
    if (windows.empty()) return;
    MENU_ITEM* bar = xvt_res_get_menu(resId);
    if (!bar) return;
    for (WINDOW win : windows) xvt_menu_set_tree(win, bar);
    xvt_res_free_menu_tree(bar);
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

void WinInitRegistry() {}

void WinFreeRegistry() {
    g_pageWins.clear();
    g_siteboxWins.clear();
}

void WinStopAllLoads() {
    // The lists are read afresh at each step: an abort may close a window.
    for (size_t i = 0; i < g_pageWins.size(); ++i)
        ForEachHistoryView(PageWinViewOf(g_pageWins[i]),
                           [](PageView* view) { AppAbortViewLoads(view, ABORT_SPARE_FILE_COPIES, nullptr); });
    for (size_t i = 0; i < g_siteboxWins.size(); ++i)
        if (SiteboxWin* record = SiteboxWinOf(g_siteboxWins[i]))
            AppAbortViewLoads(record, ABORT_SPARE_FILE_COPIES, nullptr);
}

int WinCloseAll() {
    WinStopAllLoads();
    for (Doc* doc = DocFirst(); doc; doc = doc->next)
        if (doc->flags & DOC_MODIFIED) return 0;
    return SiteboxCloseAll();
}

void WinDestroyAll() {
    DestroyEach(g_pageWins);
    DestroyEach(g_siteboxWins);
}

void WinSwitchMenuSet(int shortMenus) {
    SetMenuBars(g_pageWins, shortMenus ? PAGE_SHORT_MENU_BAR : PAGE_MENU_BAR);
    SetMenuBars(g_siteboxWins, shortMenus ? SITEBOX_SHORT_MENU_BAR : SITEBOX_MENU_BAR);
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    if (task) SetMenuBars({task}, shortMenus ? TASK_SHORT_MENU_BAR : TASK_MENU_BAR);
}

int WinTrimImageMemory() { return 0; }

void WinRunDeferredCloses() {}

void WinTickWindows() {
    for (size_t i = 0; i < g_pageWins.size(); ++i)
        if (PageView* view = PageWinViewOf(g_pageWins[i]))
            if (const char* text = AppViewRequestStatus(view)) WinSetStatusText(view, text);
    for (size_t i = 0; i < g_siteboxWins.size(); ++i)
        if (SiteboxWin* record = SiteboxWinOf(g_siteboxWins[i]))
            if (const char* text = AppViewRequestStatus(record)) WinSetStatusText(record, text);
}

void WinReloadDueDocs() {}

void WinRefreshDocViews(Doc* doc, PageView* except) {
    for (PageView* view = doc ? doc->views : nullptr; view; view = view->nextView) {
        if (view == except || PageWinViewOf(view->window) != view) continue;
        // Laid out afresh: paragraphs kept from before would name Elems the
        // change may have freed.
        PageWinClearView(view, 0);
        ViewLayout(view);
        if (view->selection.start.flags & POS_COLLAPSED) {
            if (!view->caret.vpara) view->caret.y = 18;
            ViewPositionToGeometry(view, &view->caret);
            SelShowCaret(view);
        } else {
            ViewPositionToGeometry(view, &view->selection.start);
            ViewPositionToGeometry(view, &view->selection.end);
        }
        ViewRepaint(view);
    }
}

void WinUpdateAllViews() {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i)
        if (PageView* view = PageWinViewOf(wins[i]); view && view->viewWindow) xvt_dwin_update(view->viewWindow);
}
