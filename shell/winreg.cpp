#include "shell/winreg.h"

// No page window exists yet, so none can hold the pointer.
void WinReleasePointer() {}

// No page or Sitebox window is registered yet.
int WinCount() { return 0; }
