#include "shell/winreg.h"

#include "kit/cursor.h"

// For now any trap the kit holds is released: no page window exists yet to
// say whose it is, and nothing else in the program traps the pointer.
void WinReleasePointer() { xvt_win_release_pointer(); }

// No page or Sitebox window is registered yet.
int WinCount() { return 0; }
