/*
 * Keeps the lists of open page windows and Sitebox windows and carries out what concerns them as a
 * group: closing, redrawing, menu switches, status ticks and timed reloads. Windows are added by
 * the register calls and leave through the unregister calls, and the page one also frees the
 * window's views. Most sweeps use ForEachRegistered, so a step may close windows while the sweep
 * runs. The view or Sitebox record is looked up from the window when its turn comes, not stored in
 * the lists. WinInitRegistry belongs before the first registration, since it lets the text colour
 * be taken again.
 */
#include "shell/winreg.h"

#include <algorithm>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/app.h"
#include "kit/attr.h"
#include "kit/cursor.h"
#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/list.h"
#include "kit/menu.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/timer.h"
#include "kit/toolbar.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/xlocal/names.h"
#include "plat/tick.h"
#include "res/menus.h"
#include "shell/app.h"
#include "shell/pagewin.h"
#include "shell/requestwatch.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The lists grow by this many entries at a time.
constexpr size_t LIST_STEP = 10;

// Kept in order of registration, which WinRaisePageWin's index and WinFirstWindow depend on.
// Removing a window moves the later ones down by one.
std::vector<WINDOW> g_pageWins;
std::vector<WINDOW> g_siteboxWins;
// AppTextColor is taken from the first window registered, once.
bool g_colorsSet = false;

// The menu bars of the two menu sets.
// The page window's Sitebox button, and the list of the Link dialog and of
// the image map editor that shows the recent links.
constexpr long SITEBOX_BUTTON = 6;
constexpr long LINK_DIALOG_LIST = 7, MAP_EDITOR_LIST = 4;

// The entries of the editor's menu cache (PageWinTools::menuCache) by the
// items they stand for.
enum : int { CACHE_LIST, CACHE_HEADING, CACHE_TERM, CACHE_REMOVE, CACHE_EXIT, CACHE_COPY_URL, CACHE_BLOCK };

// After a switch of the menu set the next refresh sets every item of the new
// bar: the check marks back to none (0), Remove and Exit Format to their
// "none" state (-1), the field palette out of the shown set.  The Copy URL
// title is the same in both sets and stays.
void ResetMenuCache(PageWinTools* tools) {
    for (int entry : {CACHE_LIST, CACHE_HEADING, CACHE_TERM, CACHE_BLOCK}) tools->menuCache[entry] = 0;
    tools->menuCache[CACHE_REMOVE] = tools->menuCache[CACHE_EXIT] = -1;
    tools->toolFlags &= uint16_t(~TOOLS_FIELD_PALETTE);
}

void Append(std::vector<WINDOW>& list, WINDOW win) {
    // A full list asks for room for ten more before the push, so 10 of 10 becomes 20. Growing may
    // move the storage, which ends the life of a pointer got from WinGetPageWins.
    if (list.size() == list.capacity()) list.reserve(list.capacity() + LIST_STEP);
    list.push_back(win);
}

void Remove(std::vector<WINDOW>& list, WINDOW win) {
    auto it = std::find(list.begin(), list.end(), win);
    // A window not on the list is ignored, so a second removal does no harm.
    if (it != list.end()) list.erase(it);
}

bool Holds(const std::vector<WINDOW>& list, WINDOW win) {
    return win && std::find(list.begin(), list.end(), win) != list.end();
}

SiteboxWin* SiteboxWinOf(WINDOW win) {
    auto* record = reinterpret_cast<SiteboxWin*>(xvt_vobj_get_data(win));
    // The tag is checked because window data can belong to another kind of record; a mismatch
    // counts as no record.
    return record && record->tag == SITEBOX_WIN_TAG ? record : nullptr;
}

PageView* FirstEntry(PageView* view) {
    while (view && view->historyBack) view = view->historyBack;
    return view;
}

// Every view of the window's history, from its first entry to its last.
template <typename Fn>
void ForEachHistoryView(PageView* view, Fn fn) {
    for (view = FirstEntry(view); view;) {
        // Read before fn runs, so fn may change this entry's own links. Started from the middle
        // entry of three, the walk still covers the first, second and third in order.
        PageView* next = view->historyForward;
        fn(view);
        view = next;
    }
}

// Calls fn on each window of a copy of the list that is still registered
// when its turn comes: fn may close windows, ask the user or run events.
template <typename Fn>
void ForEachRegistered(const std::vector<WINDOW>& list, Fn fn) {
    // With windows A, B and C, if fn closes B during A's turn, B is skipped and C still gets its
    // call. Walking the list itself would break when an entry is erased. Windows registered during
    // the sweep are not visited.
    const std::vector<WINDOW> copy = list;
    for (WINDOW win : copy)
        if (Holds(list, win)) fn(win);
}

template <typename Fn>
void ForEachPageView(Fn fn) {
    ForEachRegistered(g_pageWins, [&](WINDOW win) {
        // Looked up now and not before the sweep, because an earlier call may have changed or
        // freed the view. A window without one is passed over.
        if (PageView* view = PageWinViewOf(win)) fn(win, view);
    });
}

template <typename Fn>
void ForEachSiteboxWin(Fn fn) {
    ForEachRegistered(g_siteboxWins, [&](WINDOW win) {
        if (SiteboxWin* record = SiteboxWinOf(win)) fn(win, record);
    });
}

// Destroys the first window of the list until it is empty.  Its destroy
// handler takes it off the list; one that does not is taken off here, so
// that the loop always ends.
void DestroyEach(std::vector<WINDOW>& list) {
    while (!list.empty()) {
        WINDOW first = list.front();
        xvt_vobj_destroy(first);
        // Queued events run before the check, which gives a destroy handler reached through them
        // the chance to unregister the window first.
        xvt_app_process_pending_events();
        if (!list.empty() && list.front() == first) list.erase(list.begin());
    }
}

// The menu bar of the resource, or null when it cannot be loaded; the caller
// frees it.
MENU_ITEM* LoadBar(const std::vector<WINDOW>& windows, long resId) {
    // Without windows nothing is loaded, so the caller's one null test covers both an empty list
    // and a failed load.
    return windows.empty() ? nullptr : xvt_res_get_menu(resId);
}

void* RecordAt(WINDOW drawing, void* record, PNT point) {
    return drawing && PlatPointInWindow(drawing, point) ? record : nullptr;
}

// A Sitebox window without a graph child is drawn on directly, so the window itself takes the
// child's place.
WINDOW GraphWindow(const SiteboxWin* record) { return record->graph ? record->graph : record->window; }

}  // namespace

void WinRegisterPageWin(WINDOW win) {
    // Registering twice is harmless: the second call returns before it can add a duplicate, which
    // would make sweeps handle the window twice.
    if (!win || Holds(g_pageWins, win)) return;
    Append(g_pageWins, win);
    WinInitColors(win);
    WinSetSystemFont(win);
    PlatWindowEditable(win);
}

void WinRegisterSiteboxWin(WINDOW win) {
    if (!win || Holds(g_siteboxWins, win)) return;
    Append(g_siteboxWins, win);
    WinInitColors(win);
    WinSetSystemFont(win);
    PlatSiteboxWinCreated(win);
}

void WinUnregisterPageWin(WINDOW win) {
    // The teardown below frees records, so it must run once; a second call finds the window gone
    // from the list and stops here.
    if (!Holds(g_pageWins, win)) return;
    // Done while the window is still registered and its view still attached. The removal that
    // follows keeps later sweeps away from a view that is about to be freed.
    CaretLoseFocus(win);
    Remove(g_pageWins, win);
    PlatViewDetached(win);
    if (PageView* view = PageWinViewOf(win)) {
        // The window and its drawing child still carry the view until their
        // destroy ends: neither may reach it once it is freed.
        xvt_vobj_set_data(win, 0);
        // Either child may be missing, already destroyed or the page window itself, and each case
        // is ruled out before its data is cleared.
        for (WINDOW child : {view->viewWindow, view->statusWindow})
            if (child && child != win && xvt_vobj_is_valid(child)) xvt_vobj_set_data(child, 0);
        // Their timers would fire on freed records.
        if (view->tools && view->tools->followTimer) xvt_timer_destroy(view->tools->followTimer);
        WinDestroyPageTools(view->tools);
        // The tools record has just been destroyed, so the entries must drop their pointers to it
        // before the history is freed.
        ForEachHistoryView(view, [](PageView* entry) {
            if (entry->clickTimer) xvt_timer_destroy(entry->clickTimer);
            entry->clickTimer = 0;
            entry->tools = nullptr;
        });
        // Freeing starts at the first entry because the shown view may stand in the middle of its
        // history.
        PageWinFreeHistory(FirstEntry(view), false);
    }
    WinTrimImageMemory();
}

// Takes the window off the list and no more; the Sitebox record is not freed here.
void WinUnregisterSiteboxWin(WINDOW win) { Remove(g_siteboxWins, win); }

void WinInitColors(WINDOW win) {
    // The first window decides the colour for the whole program, until WinInitRegistry clears the
    // flag.
    if (g_colorsSet || !win) return;
    g_colorsSet = true;
    DRAW_CTOOLS tools;
    xvt_dwin_get_draw_ctools(win, &tools);
    // The mask keeps the three colour bytes, so a difference in the top byte alone does not hide
    // that text and background match.
    COLOR text = tools.fore_color & 0xFFFFFF, back = SysBackColor & 0xFFFFFF;
    if (text == back) {
        // One channel at 128 or more counts as light. Text that matches a background of 0xC0C0C0
        // turns black, and on 0x000040 it turns white.
        bool light = ((back >> 16) & 0xFF) >= 128 || ((back >> 8) & 0xFF) >= 128 || (back & 0xFF) >= 128;
        text = light ? 0x000000 : 0xFFFFFF;
    }
    SysTextColor = text;
}

void WinSetSystemFont(WINDOW win) { xvt_dwin_set_font_family(win, "system"); }

void WinSetPageWinTitle(WINDOW win, const char* title) { xvt_vobj_set_title(win, title ? title : ""); }

void WinSetSiteboxWinTitle(WINDOW win, const char* title) { xvt_vobj_set_title(win, title ? title : ""); }

bool WinIsRegistered(WINDOW win) { return Holds(g_pageWins, win) || Holds(g_siteboxWins, win); }

int WinCount() { return static_cast<int>(g_pageWins.size() + g_siteboxWins.size()); }

WINDOW* WinGetPageWins(int* count) {
    if (count) *count = static_cast<int>(g_pageWins.size());
    // Points into the list itself, so it holds only until a page window is registered or
    // unregistered. The caller must not free it, and must go by the count, as an empty list may
    // give null.
    return g_pageWins.data();
}

WINDOW WinFirstWindow() {
    // Page windows come first; a Sitebox window is given only when no page window is open.
    if (!g_pageWins.empty()) return g_pageWins.front();
    return g_siteboxWins.empty() ? NULL_WIN : g_siteboxWins.front();
}

// Null both with no Sitebox window and with two or more, so a caller never gets an arbitrary one
// of several.
WINDOW WinOnlySiteboxWin() { return g_siteboxWins.size() == 1 ? g_siteboxWins.front() : NULL_WIN; }

// Tries the caller's record first, so it wins where windows overlap, then page windows, then
// Sitebox windows. The result is a PageView or a SiteboxWin, told apart by its tag.
void* WinFindAtPoint(void* record, PNT point) {
    if (record) {
        // Both record types begin with their tag. It is read before the window is looked up in the
        // lists, so the record passed in must still exist.
        auto tag = *static_cast<const uint16_t*>(record);
        if (tag == PAGEVIEW_TAG && Holds(g_pageWins, static_cast<PageView*>(record)->window)) {
            if (void* found = RecordAt(static_cast<PageView*>(record)->viewWindow, record, point)) return found;
        } else if (tag == SITEBOX_WIN_TAG && Holds(g_siteboxWins, static_cast<SiteboxWin*>(record)->window)) {
            if (void* found = RecordAt(GraphWindow(static_cast<SiteboxWin*>(record)), record, point)) return found;
        }
    }
    for (WINDOW win : g_pageWins)
        if (PageView* view = PageWinViewOf(win); view && view != record)
            if (void* found = RecordAt(view->viewWindow, view, point)) return found;
    for (WINDOW win : g_siteboxWins)
        if (SiteboxWin* sitebox = SiteboxWinOf(win))
            if (void* found = RecordAt(GraphWindow(sitebox), sitebox, point)) return found;
    return nullptr;
}

void WinRaisePageWin(int n) {
    // The index counts from 0: with three page windows 0 to 2 are good, and 3 or -1 beeps.
    if (n < 0 || static_cast<size_t>(n) >= g_pageWins.size()) {
        xvt_scr_beep();
        return;
    }
    PlatShowWindow(g_pageWins[static_cast<size_t>(n)]);
}

void WinStopAllLoads() {
    ForEachPageView([](WINDOW, PageView* view) {
        // Goes through the whole history, since a load may belong to an entry that is not the one
        // shown.
        ForEachHistoryView(view, [](PageView* entry) { AppAbortViewLoads(entry, ABORT_SPARE_FILE_COPIES, nullptr); });
    });
    ForEachSiteboxWin(
        [](WINDOW, SiteboxWin* record) { AppAbortViewLoads(record, ABORT_SPARE_FILE_COPIES, nullptr); });
}

int WinCloseAll() {
    WinStopAllLoads();
    while (!g_pageWins.empty()) {
        WINDOW first = g_pageWins.front();
        PageWinClose(first);
        xvt_app_process_pending_events();
        // Still registered means the close did not go through. Stopping with 0 keeps the loop from
        // asking about the same window for ever; windows closed before it stay closed, and the
        // loads stay stopped.
        if (Holds(g_pageWins, first)) return 0;
    }
    xvt_scr_set_busy_cursor();
    return SiteboxCloseAll();
}

void WinDestroyAll() {
    // Unlike WinCloseAll this destroys the windows without going through PageWinClose, so a window
    // cannot hold up the end.
    DestroyEach(g_pageWins);
    DestroyEach(g_siteboxWins);
}

void WinRefreshDocViews(Doc* doc, WINDOW spared) {
    if (!doc) return;
    ForEachPageView([&](WINDOW win, PageView* view) {
        if (win == spared || view->doc != doc) return;
        // The order matters: the old paragraphs go, the new layout is made, and only then can
        // positions be turned into places again. The repaint comes last, when the caret or
        // selection fits the new layout.
        ViewFreeParas(view);
        ViewLayout(view);
        SelInvalidateGeometry(view);
        Selection& sel = view->selection;
        // A collapsed selection is a bare caret, so the caret alone is placed and shown; otherwise
        // both ends are worked out again.
        if (sel.start.flags & POS_COLLAPSED) {
            if (!view->caret.vpara) view->caret.y = 18;
            ViewPositionToGeometry(view, &view->caret);
            SelShowCaret(view);
        } else {
            ViewPositionToGeometry(view, &sel.start);
            ViewPositionToGeometry(view, &sel.end);
        }
        ViewRepaint(view);
    });
    // Second pass, over pages that link to the document: their hotspots with its URL are redrawn.
    // The spared window takes part here, as its layout is not touched.
    ForEachPageView([&](WINDOW, PageView* view) {
        if (!view->viewWindow || !doc->url) return;
        int32_t visibleBottom = view->yOrigin + view->clientHeight;
        for (int32_t i = 0; i < view->hotspotCount; ++i) {
            const Hotspot& spot = view->hotspots[i];
            // Ends the search at the first hotspot below the view, which relies on the hotspots
            // being ordered by their top. With an origin of 1000 and a height of 400, one at 1400
            // ends it.
            if (spot.top >= visibleBottom) break;
            if (spot.bottom < view->yOrigin || !spot.url) continue;
            if (NameCompare(spot.url, doc->url) != 0) continue;
            // From document to window coordinates: with yOrigin 1000 a hotspot from 1200 to 1220
            // is redrawn at 200 to 220.
            RCT r{short(spot.top - view->yOrigin), short(spot.left - view->xOrigin),
                  short(spot.bottom - view->yOrigin), short(spot.right - view->xOrigin)};
            xvt_dwin_invalidate_rect(view->viewWindow, &r);
        }
    });
}

void WinRefreshLinksTo(Doc* doc) {
    ForEachPageView([&](WINDOW, PageView* view) { ViewRestyleLinksTo(view, doc); });
}

void WinReplaceStyleSheet(StyleSheet* sheet) {
    if (!sheet) return;
    ForEachPageView([&](WINDOW, PageView* shown) {
        ForEachHistoryView(shown, [&](PageView* view) {
            if (view->styleSheet != sheet) return;
            // Entries further back or forward get the default sheet too, so going to one later
            // does not bring the old sheet back. Only the shown view is laid out and painted now.
            view->styleSheet = StyleDefault;
            if (view == shown) {
                ViewLayout(view);
                ViewRepaint(view);
            }
        });
    });
}

void WinRefreshLinkLists() {
    ForEachPageView([](WINDOW, PageView* view) {
        PageWinTools* tools = view->tools;
        if (!tools) return;
        // The Link dialog goes first: while it is open, the image map editor's list is not filled.
        if (tools->linkDialog)
            ClipFillLinkList(xvt_win_get_ctl(tools->linkDialog, LINK_DIALOG_LIST));
        else if (tools->imageMapEditor)
            ClipFillLinkList(xvt_win_get_ctl(tools->imageMapEditor, MAP_EDITOR_LIST));
    });
}

void WinReleasePointer() {
    for (WINDOW win : g_pageWins) {
        PageView* view = PageWinViewOf(win);
        // Stops at the first view whose trap flag is set, since there is one pointer to release.
        // The flag is cleared first, so the view no longer believes it holds the mouse.
        if (!view || !(view->state & (VIEW_STATE_VIEW_TRAP | VIEW_STATE_FRAME_TRAP))) continue;
        if (view->state & VIEW_STATE_VIEW_TRAP)
            view->state &= uint16_t(~VIEW_STATE_VIEW_TRAP);
        else
            view->state &= uint16_t(~VIEW_STATE_FRAME_TRAP);
        xvt_win_release_pointer();
        return;
    }
}

void WinUpdateAllViews() {
    for (WINDOW win : g_pageWins)
        if (PageView* view = PageWinViewOf(win); view && view->viewWindow) xvt_dwin_update(view->viewWindow);
}

void WinSwitchMenuSet(bool shortMenus) {
    // One loaded bar serves every page window of the sweep, so it is freed once, after the last of
    // them.
    if (MENU_ITEM* bar = LoadBar(g_pageWins, shortMenus ? MENU_BAR_PAGE_SHORT : MENU_BAR_PAGE)) {
        ForEachPageView([&](WINDOW win, PageView* view) {
            xvt_menu_set_tree(win, bar);
            PageWinUpdateMenus(view, true);
            // Reset after the new bar is in place and before the selection is noted as changed, so
            // that old cached states are not taken for those of the new bar.
            if (view->tools) ResetMenuCache(view->tools);
            EditNoteSelChange(view);
            if (WINDOW button = xvtcm_get_ctl_window(win, SITEBOX_BUTTON))
                xvt_vobj_set_visible(button, shortMenus ? FALSE : TRUE);
        });
        xvt_res_free_menu_tree(bar);
    }
    if (MENU_ITEM* bar = LoadBar(g_siteboxWins, shortMenus ? MENU_BAR_SITEBOX_SHORT : MENU_BAR_SITEBOX)) {
        ForEachSiteboxWin([&](WINDOW win, SiteboxWin* record) {
            xvt_menu_set_tree(win, bar);
            SiteboxWinUpdateMenus(record);
        });
        xvt_res_free_menu_tree(bar);
    }
    WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
    // The task window is in neither list, so its bar is switched even when no page or Sitebox
    // window is open.
    if (task)
        if (MENU_ITEM* bar = xvt_res_get_menu(shortMenus ? MENU_BAR_TASK_SHORT : MENU_BAR_TASK)) {
            xvt_menu_set_tree(task, bar);
            xvt_res_free_menu_tree(bar);
        }
}

void WinHotlistAddLine(int index, const char* text) {
    WINDOW list = HotlistWindow ? xvt_win_get_ctl(HotlistWindow, HOTLIST_LIST) : NULL_WIN;
    // Nothing to do while the hot list window is closed. A line that is added also becomes the
    // selected one.
    if (!list || !text) return;
    xvt_list_add(list, index, text);
    xvt_list_set_sel(list, index, TRUE);
}

void WinHotlistRemoveLine(int index) {
    WINDOW list = HotlistWindow ? xvt_win_get_ctl(HotlistWindow, HOTLIST_LIST) : NULL_WIN;
    if (!list) return;
    xvt_list_rem(list, index);
    int count = xvt_list_count_all(list);
    if (count <= 0) return;
    // The line that moved up into the gap is selected, or the last one when the end was removed:
    // of five lines, removing index 1 selects the new 1, and removing index 4 selects 3.
    xvt_list_set_sel(list, index < count ? index : count - 1, TRUE);
}

void WinRunDeferredCloses() {
    ForEachPageView([](WINDOW win, PageView* view) {
        if (!(view->state & VIEW_STATE_DEFERRED_CLOSE)) return;
        // Cleared before the close, which may run events or set the flag again; clearing it
        // afterwards would lose such a new request.
        view->state &= uint16_t(~VIEW_STATE_DEFERRED_CLOSE);
        PageWinClose(win);
    });
    ForEachSiteboxWin([](WINDOW, SiteboxWin* record) {
        Sitebox* sitebox = record->sitebox;
        if (!sitebox) return;
        // One action is taken for each Sitebox per run, a close before either save. The record is
        // not touched after the call, as the close may have ended it.
        if (sitebox->flags & SITEBOX_CLOSE_DEFERRED) {
            sitebox->flags &= uint16_t(~SITEBOX_CLOSE_DEFERRED);
            SiteboxWinClose(record);
        } else if (sitebox->flags & SITEBOX_SAVE_AS_DEFERRED) {
            // Save As also settles a waiting plain save, so both flags go; otherwise the next run
            // would save a second time.
            sitebox->flags &= uint16_t(~(SITEBOX_SAVE_AS_DEFERRED | SITEBOX_SAVE_DEFERRED));
            SiteboxWinSaveAs(record);
        } else if (sitebox->flags & SITEBOX_SAVE_DEFERRED) {
            sitebox->flags &= uint16_t(~SITEBOX_SAVE_DEFERRED);
            SiteboxWinSave(record);
        }
    });
}

void WinTickWindows() {
    ForEachPageView([](WINDOW win, PageView* view) {
        // Null means there is no status to show, and then the throbber stands still too.
        if (const char* text = AppViewRequestStatus(view)) {
            WinSetStatusText(view, text);
            WinStepThrobber(view);
        }
        // The status text may have closed the window.
        if (!Holds(g_pageWins, win) || !(view->state & VIEW_STATE_SEL_CHANGED)) return;
        // Cleared before the update, so that a selection change made during it is kept for the
        // next tick.
        view->state &= uint16_t(~VIEW_STATE_SEL_CHANGED);
        EditUpdateForSel(view);
    });
    ForEachSiteboxWin([](WINDOW, SiteboxWin* record) {
        if (const char* text = AppViewRequestStatus(record)) {
            WinSetStatusText(record, text);
            WinStepThrobber(record);
        }
    });
}

void WinReloadDueDocs() {
    const int64_t now = GetTickCount() / 1000;
    ForEachPageView([&](WINDOW, PageView* view) {
        Doc* doc = view->doc;
        // A nextReload of 0 means no timed reload. The time must have passed, not just been
        // reached: one due at second 100 runs from 101 on.
        if (!doc || doc->nextReload == 0 || doc->nextReload >= now || !doc->url) return;
        // A reload now would replace what the user has changed or is typing.
        if ((doc->flags & (DOC_MODIFIED | DOC_LOCKED)) || (doc->flags2 & DOC2_TITLE_EDITING)) return;
        // Set before the load starts, so a second window on the same document finds it no longer
        // due. At second 101 with an interval of 30 the next one is due at 131.
        doc->nextReload = now + doc->refreshSeconds;
        LoadReloadURL(doc->url, view, nullptr);
    });
}

void WinInitRegistry() {
    g_colorsSet = false;
    WinLoadThrobber();
}

void WinFreeRegistry() {
    WinFreeThrobber();
    // Swapping with an empty vector gives the storage back, where clear would keep it. The windows
    // are not destroyed here, so that has to come first.
    std::vector<WINDOW>().swap(g_pageWins);
    std::vector<WINDOW>().swap(g_siteboxWins);
}

