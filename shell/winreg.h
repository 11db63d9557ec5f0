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
