// The registry of the program's page and Sitebox windows.
#pragma once

// Releases a pointer grab that a page window holds, so that a message box or a
// dialog can take the mouse; nothing when none is held.
void WinReleasePointer();
// The number of page and Sitebox windows open.
int WinCount();
