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
// Drops decoded pictures no page window shows once they have aged.  For now
// 0: no entry of the image cache holds a decoded picture yet.
inline int WinTrimImageMemory() { return 0; }
