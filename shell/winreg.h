// The registry of the program's page and Sitebox windows.
#pragma once
#include "kit/types.h"

// The two lists of open windows, in the order of registration.  For now
// registering only adds the window to its list and unregistering takes it
// out: the window work of registration (colours, font, children, tools)
// comes with the page windows.
void WinRegisterPageWin(WINDOW win);
void WinRegisterSiteboxWin(WINDOW win);
void WinUnregisterPageWin(WINDOW win);
void WinUnregisterSiteboxWin(WINDOW win);
// True when the window is in either list.
bool WinIsRegistered(WINDOW win);
// The page and Sitebox windows open together.
int WinCount();
// The page windows in order, with their count; the array is the registry's
// and changes with the next registration.
WINDOW* WinGetPageWins(int* count);

// Releases a pointer grab that a page window holds, so that a message box or a
// dialog can take the mouse; nothing when none is held.
void WinReleasePointer();

// The page windows' tools and titles.  For now no window has tool dialogs to
// point at another view, hide or show, and a title is set as it is.
struct PageView;
inline void WinRetargetPageTools(PageView*) {}
inline void WinHideActiveTools() {}
inline void WinShowViewTools(PageView*) {}
void WinSetPageWinTitle(WINDOW win, const char* title);
// The record (PageView or SiteboxWin) of the registered window under the
// screen point, the given record's window first; null when none.
void* WinFindAtPoint(void* record, PNT screenPoint);

// The registry's life: made at start-up (the busy animation's pictures),
// freed at exit once every window is gone.  For now there are no pictures
// to load: the animation comes with the page windows' toolbars.
void WinInitRegistry();
void WinFreeRegistry();

// Operations over all windows.
// Aborts the loads of every page window's views (its whole history) and of
// every Sitebox window, sparing copies to files (AppAbortViewLoads mode 2).
void WinStopAllLoads();
// The first step of the shutdown: stops every load, closes every page
// window and then every Sitebox, each asking to save; 0 when the user kept
// something open.  For now no window can ask its save question yet, so a
// registered Doc that is modified keeps the program running (0): nothing
// may be lost unasked.
int WinCloseAll();
// Destroys the windows still registered: every page window, then every
// Sitebox window, the first each time, with the kit's pending events
// dispatched after each.
void WinDestroyAll();
// Switches every window between short menus (non-zero) and full ones: page
// windows get menu bar 1291 or 1012, Sitebox windows 1313 or 1031 and the
// task window 1239 or 1000; a bar that cannot be loaded leaves its windows
// as they are.  For now only the bars change: the menus' states and the
// Sitebox button come with the page windows.
void WinSwitchMenuSet(int shortMenus);
// Drops the decoded pictures that no page window shows once they have aged
// enough; 1 when one was dropped.  For now 0 and nothing dropped: the walk
// over the page windows' pictures comes with the page windows.
int WinTrimImageMemory();

// The tick's steps.
// Closes the windows and runs the Sitebox saves asked for during a pass.
// For now nothing: no close or save is deferred yet.
void WinRunDeferredCloses();
// Shows each window's request status in its status line.
void WinTickWindows();
// Reloads the pages whose refresh time has come.  For now nothing: no
// reload can be started yet.
void WinReloadDueDocs();
// Does nothing: the place where another system does its idle work.
inline void WinIdleHook() {}


// The page windows that show a Doc, or link to it, brought up to date after
// it changed; and the pending paints of every page window done at once.
// For now the links to the Doc are neither restyled nor repainted (the
// page's links are not restyled yet): WinRefreshDocViews lays out again and
// repaints each shown view of the Doc but the one left out, and the paints
// are those of the page windows' drawing areas.
struct Doc;
struct PageView;
inline void WinRefreshLinksTo(Doc*) {}
void WinRefreshDocViews(Doc* doc, PageView* except);
void WinUpdateAllViews();
